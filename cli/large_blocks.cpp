// quorrin-flip's allocator settings, beside the huge-page operator new it shares with the library
// (platform/large_blocks/): unlike the library, the program owns its process, so it also tunes malloc.
#include <malloc.h>

namespace {

// Blocks of a mebibyte and more get mappings of their own, which go back to the system as soon as
// they are freed. Left to itself, glibc raises its threshold to the size of every such block that is
// freed, and the next ones come from the heap, where a block freed below the top stays resident: the
// entity arrays, each moved into a larger block as it grows, left about 10 MB of such holes at
// 1,000,000 entities.
[[maybe_unused]] const bool g_ownMappings = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;

}  // namespace
