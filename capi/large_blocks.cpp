// Large blocks of the library's own allocations on huge pages (Linux), as quorrin-flip does: a
// 1,000,000-entity selection holds hundreds of megabytes of records, and touched 4 KiB at a time
// every page costs the kernel a fault (a quarter of a read's time from Python). The library's C++
// runtime is linked in and its symbols stay inside it (quorrin.map), so this operator new serves the
// library's allocations only, never the program that loads it; unlike quorrin-flip's, it leaves the
// process's malloc settings alone.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/system.h"

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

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
