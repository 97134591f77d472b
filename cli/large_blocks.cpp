// quorrin-flip holds a whole selection in memory at once: the records, the command buffer and the
// encoded file, hundreds of megabytes for a large drawing. Touched 4 KiB at a time, every page costs
// the kernel a fault, and on some machines the faults take as long as the work. This program's own
// operator new therefore asks for huge pages for every block of several megabytes; where the system
// offers them on request, a 1,000,000-entity file takes a tenth of the faults. The blocks still come
// from malloc and go back with free, so nothing else changes. Sanitizer builds keep their own.
#include <cstdlib>
#include <new>

#include "platform/system.h"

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
