// quorrin-flip's run: reads the exchange file, hands it to the job (flip/job.h) with what the options
// ask for, and reports what came of it in one line; Main puts it together with the arguments.
#pragma once

#include <string>
#include <vector>

#include "cli/arguments.h"

namespace quorrin::cli {

// Exit statuses: 0 success, 1 a file could not be read or written, 2 a usage error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// With --host: the selection holds mirrored texts, which the host cannot take back; it was told so.
inline constexpr int kExitMirrored = 3;
// Memory ran out while the file was read or the answer made: nothing was written.
inline constexpr int kExitNoMemory = 4;

// Runs the whole job for parsed options and returns the exit status; reports go to stderr. With
// --host the target also ends with the host's notice, or holds only its error line when the job
// cannot be done.
int RunFlip(const FlipOptions& options);

// Parses, handles --help and --version, runs; what main calls.
int Main(const std::vector<std::u16string>& args);

}  // namespace quorrin::cli
