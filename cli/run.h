// quorrin-flip's run: read the exchange file, flip or set the base points, write the selection
// back, and report in one line; Main puts it together with the arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "exchange/JwwGaibu.h"
#include "platform/system.h"

namespace quorrin::cli {

// Exit statuses: 0 success, 1 a file could not be read or written, 2 a usage error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// With --host: the selection holds mirrored texts, which the host cannot take back; it was told so.
inline constexpr int kExitMirrored = 3;

// Number of entities among the output lines: a dimension's three lines count once; "hd", "bz",
// polyline brackets and attribute lines do not count.
int32_t CountEntityLines(const TJGdata& jg);

// What writing the selection found out.
struct FlipOutput {
  int32_t entities = 0;          // counted only when asked for
  bool unrepresentable = false;  // a character had no representation in the ANSI code page
};

// Re-emits the selection once its texts are flipped or set ("hd", then S_EntAll with no overrides,
// as EmitFlippedSelection does) and hands its bytes to put piece by piece as they are made, exactly
// as SaveTempFile would write the whole command buffer ("hq" when empty; UTF-8 with its mark when
// the input was UTF-8, else the ANSI code page; CR LF after every line). False when put fails or a
// character cannot be represented in the ANSI code page; result tells which, and counts the entities
// written when countEntities is set. A non-empty lastLine (the host's notice) follows the selection.
bool WriteFlippedSelection(TJGdata& jg, const platform::PieceWriter& put, bool countEntities, FlipOutput& result,
                           std::u16string_view lastLine = {});

// Runs the whole job for parsed options and returns the exit status; reports go to stderr. With
// --host the target also ends with the host's notice, or holds only its error line when the job
// cannot be done.
int RunFlip(const FlipOptions& options);

// Parses, handles --help and --version, runs; what main calls.
int Main(const std::vector<std::u16string>& args);

}  // namespace quorrin::cli
