// quorrin-flip's logic, apart from the process entry: arguments, the read-flip-write job and its
// one-line reports. Kept in a library so the unit tests can drive it without a process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "platform/system.h"
#include "platform/textfile.h"

namespace quorrin::cli {

// Exit statuses: 0 success, 1 a file could not be read or written, 2 a usage error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// What the command line asked for.
struct FlipOptions {
  int32_t type = -1;        // 0 left-right, 1 up-down, 2 both; -1 when --set is given instead
  int32_t setCode = -1;     // --set: the base point every text gets, 0..8; -1 when flipping
  std::u16string input;     // the exchange file; "-" is standard input
  std::u16string output;    // where the result goes; empty means back into input; "-" is standard output
  bool verbose = false;
  bool help = false;
  bool version = false;
  bool host = false;        // --host: the run is one of the host's external transforms
  bool targetKnown = false;  // FILE, and OUT when -o is given, were each named once: set even when
                             // the arguments are wrong, so the host's error line has a place to go
};

// Where the result goes: OUT when given, else FILE; "-" is standard output.
std::u16string TargetOf(const FlipOptions& options);

// What a usage error is about, and with it what the host is told; the run's own failures follow.
enum class JobFault {
  None,
  BasePoint,        // a value of --set
  FlipType,         // a value of --type
  Pick,             // the number given to --pick
  Arguments,        // any other usage error
  Unreadable,       // FILE cannot be read
  NoText,           // the selection holds no text
  Unrepresentable,  // a character of the drawing has no form in the ANSI code page
};

// A usage error: empty message when the arguments are good.
struct ArgumentError {
  std::string message;  // one line, without the program's name
  JobFault fault = JobFault::None;
  std::u16string value;  // the value that could not be read (BasePoint, FlipType, Pick)
};

// Parses the arguments after the program name. On an error the rest are still read, so input,
// output, host and targetKnown are filled in whatever the error; the first error is returned.
ArgumentError ParseArguments(const std::vector<std::u16string>& args, FlipOptions& options);

// The host's notice after a job done (the text after "h#"): type as FlipOptions::type when setCode
// is -1, else the base point 0..8 that --set gave; changed and kept count the texts, protectedTexts
// those on a protected layer group or layer, which are left as they are.
std::u16string HostNotice(int32_t type, int32_t setCode, int32_t changed, int32_t kept, int32_t protectedTexts = 0);

// The host's error message (the text after "he") for a fault other than None; detail is the value
// that could not be read, or for Unreadable the file's name.
std::u16string HostErrorMessage(JobFault fault, std::u16string_view detail = {});

// The whole file the host reads for an error: "he" + message and CR LF, in enc. In the ANSI code
// page a character it cannot hold becomes "?", so that the message still arrives.
std::string HostErrorBytes(std::u16string_view message, platform::SaveEncoding enc);

// The arguments after the program's name in a Windows command line (GetCommandLineW), split as
// CommandLineToArgvW splits them, for the lines where that is plain: the line starts with the
// program's name, which ends at a blank or, quoted, at its closing quote and a blank; and after it
// come only blanks (spaces and tabs) and characters other than double quotes and control characters.
// False for any other line (args then hold nothing of use).
bool SplitPlainCommandLine(std::u16string_view line, std::vector<std::u16string>& args);

// The usage text printed by --help.
std::string UsageText();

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
