// What quorrin-flip needs from the operating system beyond the library's platform layer: its
// arguments as UTF-16, reasons for failures in the system's words, the standard streams in binary,
// and clean-up of a half-written temporary file when the user interrupts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace quorrin::cli::os {

// The arguments after the program's name (Windows: from the wide command line; elsewhere UTF-8).
std::vector<std::u16string> Arguments(int argc, char** argv);

// Opens the file for reading and reads its first byte; false, with the system's reason, when it
// cannot (missing, a folder, no permission).
bool CheckReadable(const std::u16string& path, std::string& reason);

// Reads all of standard input as bytes.
bool ReadStandardInput(std::string& bytes, std::string& reason);

// Writes bytes to standard output unchanged and flushes them.
bool WriteStandardOutput(std::string_view bytes, std::string& reason);

// Replaces the file atomically with what produce hands to put piece by piece (produce returns false
// to abandon the file); on failure the file is as it was, no temporary file remains, and reason holds
// the system's words.
bool SaveReplacing(const std::u16string& path, const std::function<bool(const platform::PieceWriter& put)>& produce,
                   std::string& reason);

// Records the temporary file of a replacement in progress (the platform's atomic writer reports it
// here); an empty path means there is none any more.
void NoteTempFile(const std::u16string& path);

// From now on an interrupt (Ctrl+C, SIGTERM, closing the console) removes the temporary file of a
// replacement in progress before the process ends.
void InstallInterruptCleanup();

// Writes one line (a line break is added) to standard error in the console's encoding.
void PrintError(const std::u16string& line);

// Writes text to standard output in the console's encoding (the help, which names base points in
// Japanese); false when it could not be written.
bool PrintOutput(const std::u16string& text);
}  // namespace quorrin::cli::os
