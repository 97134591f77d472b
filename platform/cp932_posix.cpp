// The ANSI code page outside Windows: CP932, the code page of the host's users and texts, from
// tables that the build takes from the C library's iconv (platform/tools/make_cp932_table.cpp).
// Reading and writing give exactly what iconv gave, character for character and failure for
// failure, without loading iconv's conversion modules in every run.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/codec.h"
#include "platform/system.h"

namespace quorrin::platform {

namespace {

#include "platform/cp932_table.inc"

constexpr std::uint16_t kNoUnit = 0xFFFF;

bool IsCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Decodes a run of CP932 bytes into o, which has room for one unit per byte; returns the end of the
// output. Bytes that start no valid character become U+FFFD.
char16_t* DecodeCp932Run(std::string_view run, char16_t* o) {
  const auto* b = reinterpret_cast<const unsigned char*>(run.data());
  const std::size_t n = run.size();
  if (!kCp932Available) {
    // Built without the conversion: nothing beyond ASCII can be read.
    return std::fill_n(o, n, u'\uFFFD');
  }
  for (std::size_t k = 0; k < n;) {
    const unsigned char first = b[k];
    if (kSingleByte[first] != kNoUnit) {
      *o++ = static_cast<char16_t>(kSingleByte[first]);
      ++k;
      continue;
    }
    if (kLeadRow[first] != 0 && k + 1 < n) {
      const std::uint16_t unit = kPair[(kLeadRow[first] - 1u) * 256u + b[k + 1]];
      if (unit != kNoUnit) {
        *o++ = static_cast<char16_t>(unit);
        k += 2;
        continue;
      }
    }
    // The byte starts no valid character. A lead byte swallows a non-ASCII byte after it (together
    // they were meant as one character); an ASCII byte after it is read on its own, as web browsers
    // do, so a stray lead byte never eats a blank, a quote or a break.
    *o++ = 0xFFFD;
    k += IsCp932Lead(first) && k + 1 < n && b[k + 1] >= 0x80 ? 2 : 1;
  }
  return o;
}

}  // namespace

namespace detail {

// Only the runs of characters beyond ASCII need the tables: ASCII reads the same in CP932, and
// exchange files are mostly digits and blanks. A run ends where a character begins with an ASCII
// byte; second bytes of pairs may be ASCII ('c' in 0x90 0x63), so the walk follows the lead bytes.
void AppendAnsiAsUtf16(std::string_view bytes, std::u16string& out) {
  if (IsAscii(bytes)) {
    AppendWidened(bytes, out);
    return;
  }
  const std::size_t old = out.size();
  // CP932 gives at most one unit per byte: one for a single byte, one for a pair, one U+FFFD for a
  // bad byte.
  out.resize(old + bytes.size());
  char16_t* o = out.data() + old;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    while (i < n && b[i] < 0x80) *o++ = b[i++];
    if (i == n) break;
    std::size_t j = i;
    while (j < n && b[j] >= 0x80) j += IsCp932Lead(b[j]) ? 2 : 1;
    j = std::min(j, n);
    o = DecodeCp932Run(bytes.substr(i, j - i), o);
    i = j;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

// A character is written only in a form that reads back as itself: iconv's CP932 also takes
// characters that merely resemble one of its own (U+00A5 as 0x5C, U+301C as 0x8160), which the host
// would read back as other characters, and the table leaves those out. Halves of surrogate pairs
// have no form: CP932 holds nothing beyond the Basic Multilingual Plane.
bool AppendUtf16AsAnsi(std::u16string_view s, std::string& out) {
  const std::size_t old = out.size();
  out.resize(old + 2 * s.size());  // at most two bytes per unit in CP932
  char* o = out.data() + old;
  for (const char16_t c : s) {
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      continue;
    }
    const unsigned row = kEncodeRow[c >> 8];
    const std::uint16_t code = row == 0 ? 0 : kEncode[(row - 1) * 256u + (c & 0xFFu)];
    if (code == 0) return false;
    if (code > 0xFF) *o++ = static_cast<char>(code >> 8);
    *o++ = static_cast<char>(code & 0xFF);
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return true;
}

}  // namespace detail

}  // namespace quorrin::platform
