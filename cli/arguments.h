// quorrin-flip's arguments: what the command line asks for, how it is read, and the help that
// describes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flip/host_lines.h"

namespace quorrin::cli {

// What the command line asked for.
struct FlipOptions {
  int32_t type = -1;        // a FlipType (kFlipLeftRight, kFlipUpDown, kFlipBoth); -1 when --set is given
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

// A usage error: empty message when the arguments are good.
struct ArgumentError {
  std::string message;  // one line, without the program's name
  JobFault fault = JobFault::None;
  std::u16string value;  // the value that could not be read (BasePoint, FlipType, Pick)
};

// Parses the arguments after the program name. On an error the rest are still read, so input,
// output, host and targetKnown are filled in whatever the error; the first error is returned.
ArgumentError ParseArguments(const std::vector<std::u16string>& args, FlipOptions& options);

// The arguments after the program's name in a Windows command line (GetCommandLineW), split as
// CommandLineToArgvW splits them, for the lines where that is plain: the line starts with the
// program's name, which ends at a blank or, quoted, at its closing quote and a blank; and after it
// come only blanks (spaces and tabs) and characters other than double quotes and control characters.
// False for any other line (args then hold nothing of use).
bool SplitPlainCommandLine(std::u16string_view line, std::vector<std::u16string>& args);

// The usage text printed by --help.
std::string UsageText();

}  // namespace quorrin::cli
