// quorrin-flip holds a whole selection in memory at once: hundreds of megabytes of records for a
// large drawing. Touched 4 KiB at a time, every page costs the kernel a fault, and on some machines
// the faults take as long as the work. This program's own operator new therefore asks for huge pages
// for every block of a huge page (2 MiB) or more; where the system offers them on request, a
// 1,000,000-entity file takes about a fourteenth of the faults. The blocks still come from the C
// library's allocator and go back with free, so nothing else changes. Sanitizer builds keep their own.
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/system.h"

namespace {

// Blocks of a mebibyte and more get mappings of their own, which go back to the system as soon as
// they are freed. Left to itself, glibc raises its threshold to the size of every such block that is
// freed, and the next ones come from the heap, where a block freed below the top stays resident: the
// entity arrays, each moved into a larger block as it grows, left about 10 MB of such holes at
// 1,000,000 entities.
[[maybe_unused]] const bool g_ownMappings = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;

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
