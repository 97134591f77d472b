// Our stand-ins for the operating system: files, paths, the ANSI code page, the running executable
// and the Esc key. Portable header; the realisations live in system_win32.cpp and system_posix.cpp.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorrin::platform {

// UTF-16 <-> UTF-8 (lone surrogates become U+FFFD on the way out; malformed bytes U+FFFD on the way in).
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);

// Decodes bytes of the ANSI code page (Windows: the system's; elsewhere CP932) into UTF-16; invalid
// bytes become U+FFFD.
std::u16string AnsiToUtf16(std::string_view bytes);
// Encodes UTF-16 into the ANSI code page; false when a character has no representation there.
bool Utf16ToAnsi(std::u16string_view s, std::string& out);

// A regular file (links followed) exists at path.
bool IsRegularFile(const std::u16string& path);
// Removes a file; true when it is gone because of this call.
bool RemoveFile(const std::u16string& path);
// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::u16string& path, std::string& bytes);
// Reads a file from start to end in pieces of at most 256 KiB, handing each to onPiece in order
// (the view is valid only during the call). False when the file cannot be opened or a read fails;
// pieces handed out before a failed read stay handed out. Running out of memory is not a failed read:
// std::bad_alloc, from onPiece or from the read's own buffer, reaches the caller.
bool ReadFileInPieces(const std::u16string& path, const std::function<void(std::string_view piece)>& onPiece);
// Writes bytes to a temporary file in the target's folder, flushes it and renames it over the
// target. On failure no temporary file remains, the target is untouched, and the result is false.
// On failure errno (POSIX) or GetLastError (Windows) still tells the cause.
bool WriteFileAtomically(const std::u16string& path, std::string_view bytes);
// The same for content made piece by piece: produce calls put with each piece in order (put returns
// false once writing has failed) and returns false to abandon the file.
using PieceWriter = std::function<bool(std::string_view piece)>;
bool WriteFileAtomically(const std::u16string& path, const std::function<bool(const PieceWriter& put)>& produce);
// Observes WriteFileAtomically's temporary file: called with its path just before the file is created
// and with an empty path once it has been renamed or removed, so that an interrupt handler can remove
// a temporary file the process would leave behind. nullptr stops observing.
using TempFileObserver = void (*)(const std::u16string& path);
void SetTempFileObserver(TempFileObserver observer);

// Full path of the running executable.
std::u16string ExecutablePath();
// The folder part of a path, trailing separator included ("" when there is none).
std::u16string ExtractFilePath(const std::u16string& path);
// The path with its extension replaced by ext (ext includes the full stop); appended when it has none.
std::u16string ChangeFileExt(const std::u16string& path, const std::u16string& ext);

// Physical state of the Esc key right now; false where the platform has no key to poll.
bool EscKeyDown();
// Tests replace the Esc probe (nullptr restores the real one).
using EscProbe = bool (*)();
void SetEscProbe(EscProbe probe);

// Asks the system to back a large block of memory with huge pages where it offers them on request, so
// that touching it costs a fault per 2 MiB rather than per 4 KiB. Only the whole huge pages inside the
// block are concerned; nothing happens elsewhere, for blocks smaller than one, or when the system
// declines.
void AdviseLargePages(void* block, std::size_t size) noexcept;

// Tests make the next writes fail after `bytes` bytes (simulating a full disk); -1 turns it off.
void SetWriteLimitForTesting(long long bytes);
// Tests make reads fail after `bytes` bytes of a file (simulating a failing disk); -1 turns it off.
void SetReadLimitForTesting(long long bytes);

}  // namespace quorrin::platform
