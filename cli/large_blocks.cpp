// quorrin-flip holds a whole selection in memory at once: hundreds of megabytes of records for a
// large drawing. Touched 4 KiB at a time, every page costs the kernel a fault, and on some machines
// the faults take as long as the work. This program's own operator new therefore asks for huge pages
// for every block of several megabytes; where the system offers them on request, a 1,000,000-entity
// file takes a tenth of the faults. The blocks still come from malloc and go back with free, so
// nothing else changes. Sanitizer builds keep their own.
#include <malloc.h>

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

}  // namespace

void* operator new(std::size_t size) {
  for (;;) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
      quorrin::platform::AdviseLargePages(block, size);
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
