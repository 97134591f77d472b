// Large blocks on huge pages (Linux): the operator new of quorrin-flip and of libquorrin.so, each of
// which holds a whole selection in memory at once, hundreds of megabytes of records for a large
// drawing. Touched 4 KiB at a time, every page costs the kernel a fault, and on some machines the
// faults take as long as the work (a quarter of a read's time from Python). Every block of a huge page
// (2 MiB) or more is therefore asked for on huge pages; where the system offers them on request, a
// 1,000,000-entity file takes about a fourteenth of the faults. The blocks still come from the C
// library's allocator and go back with free, so nothing else changes. Only the targets that want it
// compile this file (the platform library's sources leave this folder out); sanitizer builds keep
// their own allocator. In the shared library the C++ runtime is linked in and its symbols stay inside
// (capi/quorrin.map), so this operator new serves the library's allocations, never the program that
// loads it.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/system.h"

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A block of a huge page or more starts on a huge-page boundary and takes whole huge pages, so that
// all of it can be backed by them: a block placed anywhere keeps 4 KiB pages at both ends, and the
// entity arrays, moved into a new block at each step of their growth, faulted in about 12,000 such
// pages at 1,000,000 entities.
void* Allocate(std::size_t size) {
  if (size < kHugePage) return std::malloc(size == 0 ? 1 : size);
  if (size > SIZE_MAX - kHugePage) return nullptr;
  const std::size_t whole = (size + kHugePage - 1) & ~(kHugePage - 1);
  void* block = std::aligned_alloc(kHugePage, whole);
  quorrin::platform::AdviseLargePages(block, whole);
  return block;
}

}  // namespace

void* operator new(std::size_t size) {
  for (;;) {
    if (void* block = Allocate(size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
