// Shared by the platform's source files; not part of the public interface. Conversions that write
// into caller-owned storage so that the text-file paths can reuse one buffer for a whole file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorrin::platform::detail {

// Decodes UTF-8 from [p, end) into out, which has room for (end - p) units (no byte yields more than
// one unit). Each maximal ill-formed subsequence (stray continuation byte, truncated, overlong or
// surrogate encoding, value above U+10FFFF) becomes one U+FFFD; with `generalised`, the three-byte
// form of a surrogate (ED A0..BF xx) is taken as that unit. Returns the end of the output.
char16_t* DecodeUtf8(const unsigned char* p, const unsigned char* end, char16_t* out, bool generalised = false);

// Encodes UTF-16 from p up to `stop` into out and advances p; a high surrogate just before `stop`
// may take its low half with it, so p can end at stop + 1 (never past `end`). out needs 3 bytes per
// unit plus 1. A lone surrogate is written as U+FFFD, or with `generalised` in the three-byte form
// that UTF-8 would give it were it a character (so that text stored that way reads back exactly).
// Returns the end of the output.
char* EncodeUtf8(const char16_t*& p, const char16_t* stop, const char16_t* end, char* out, bool generalised = false);

// Appends bytes of the ANSI code page decoded into UTF-16; bytes that are not a valid character
// there become U+FFFD. Realised per platform.
void AppendAnsiAsUtf16(std::string_view bytes, std::u16string& out);

// Appends s encoded in the ANSI code page. False, with out unspecified, when a character has no
// exact representation (one that would not read back as the same character). Realised per platform.
bool AppendUtf16AsAnsi(std::u16string_view s, std::string& out);

// True when every byte is below 0x80; every ANSI code page we meet is an ASCII superset, so such
// text converts unit for byte without asking the platform.
bool IsAscii(std::string_view bytes);
bool IsAscii(std::u16string_view units);

// Appends ASCII bytes as units and ASCII units as bytes (callers checked IsAscii first).
void AppendWidened(std::string_view ascii, std::u16string& out);
void AppendNarrowed(std::u16string_view ascii, std::string& out);

}  // namespace quorrin::platform::detail
