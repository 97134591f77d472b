// UTF-8 <-> UTF-16 for file contents and paths, and the ASCII shortcuts shared by the code-page paths.
#include <cstdint>
#include <cstring>

#include "platform/codec.h"
#include "platform/system.h"
#include "platform/textfile.h"

namespace quorrin::platform {

namespace detail {

namespace {
constexpr char16_t kReplacement = 0xFFFD;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kHighUnits = 0xFF80FF80FF80FF80ull;  // any of four UTF-16 units above U+007F

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
}  // namespace

char16_t* DecodeUtf8(const unsigned char* p, const unsigned char* end, char16_t* out, bool generalised) {
  while (p < end) {
    // Exchange files are mostly digits and blanks: take eight ASCII bytes per test while we can.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (word & kHighBits) break;
      for (int k = 0; k < 8; ++k) out[k] = p[k];
      p += 8;
      out += 8;
    }
    if (p == end) break;
    const unsigned lead = *p;
    if (lead < 0x80) {
      *out++ = static_cast<char16_t>(lead);
      ++p;
      continue;
    }
    // The allowed range of the second byte excludes overlong forms (E0, F0), UTF-16 surrogates (ED)
    // and values beyond U+10FFFF (F4); later bytes are plain continuation bytes.
    int trailing;
    unsigned low = 0x80, high = 0xBF;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2;
      cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED && !generalised) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3;
      cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      *out++ = kReplacement;
      ++p;
      continue;
    }
    ++p;
    bool complete = true;
    for (int k = 0; k < trailing; ++k) {
      if (p == end || *p < low || *p > high) {
        complete = false;  // the offending byte starts the next character
        break;
      }
      cp = (cp << 6) | (*p & 0x3F);
      ++p;
      low = 0x80;
      high = 0xBF;
    }
    if (!complete) {
      *out++ = kReplacement;
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(cp);
    }
  }
  return out;
}

bool Utf8Check::Take(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (!failed_ && p < end) {
    if (need_ > 0) {
      if (*p < low_ || *p > high_) {
        failed_ = true;
        break;
      }
      ++p;
      --need_;
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    // Between characters: eight ASCII bytes per test while they last, as in DecodeUtf8.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (word & kHighBits) break;
      p += 8;
    }
    if (p == end) break;
    const unsigned lead = *p++;
    if (lead < 0x80) continue;
    // The same ranges as DecodeUtf8's: no overlong form, no surrogate, nothing beyond U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      need_ = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need_ = 2;
      if (lead == 0xE0) low_ = 0xA0;
      if (lead == 0xED) high_ = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need_ = 3;
      if (lead == 0xF0) low_ = 0x90;
      if (lead == 0xF4) high_ = 0x8F;
    } else {
      failed_ = true;
    }
  }
  return !failed_;
}

char* EncodeUtf8(const char16_t*& p, const char16_t* stop, const char16_t* end, char* out, bool generalised) {
  const char16_t* q = p;
  while (q < stop) {
    // Four ASCII units per test while they last.
    while (stop - q >= 4) {
      std::uint64_t word;
      std::memcpy(&word, q, sizeof word);
      if (word & kHighUnits) break;
      for (int k = 0; k < 4; ++k) out[k] = static_cast<char>(q[k]);
      q += 4;
      out += 4;
    }
    if (q == stop) break;
    char32_t c = *q++;
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (IsHighSurrogate(c) && q < end && IsLowSurrogate(*q)) {
      c = 0x10000 + ((c - 0xD800) << 10) + (*q++ - 0xDC00);
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // A lone surrogate has no UTF-8 form; the replacement character keeps the rest of the text
      // intact instead of failing the whole file over one unpaired unit.
      if (!generalised && (IsHighSurrogate(c) || IsLowSurrogate(c))) c = kReplacement;
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  p = q;
  return out;
}

bool IsAscii(std::string_view bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  std::uint64_t any = 0;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    any |= word;
  }
  for (; p < end; ++p) any |= static_cast<unsigned char>(*p);
  return (any & kHighBits) == 0;
}

bool IsAscii(std::u16string_view units) {
  char16_t any = 0;
  for (char16_t c : units) any |= c;
  return any < 0x80;
}

void AppendWidened(std::string_view ascii, std::u16string& out) {
  const std::size_t old = out.size();
  out.resize(old + ascii.size());
  char16_t* o = out.data() + old;
  for (char c : ascii) *o++ = static_cast<char16_t>(c);
}

void AppendNarrowed(std::u16string_view ascii, std::string& out) {
  const std::size_t old = out.size();
  out.resize(old + ascii.size());
  char* o = out.data() + old;
  for (char16_t c : ascii) *o++ = static_cast<char>(c);
}

}  // namespace detail

// The ANSI code page's conversions are realised per platform (detail::AppendAnsiAsUtf16 and
// AppendUtf16AsAnsi); these wrappers are the same everywhere.
std::u16string AnsiToUtf16(std::string_view bytes) {
  std::u16string out;
  detail::AppendAnsiAsUtf16(bytes, out);
  return out;
}

bool Utf16ToAnsi(std::u16string_view s, std::string& out) {
  out.clear();
  return detail::AppendUtf16AsAnsi(s, out);
}

std::string ToUtf8(std::u16string_view s) {
  std::string out(3 * s.size() + 1, '\0');
  const char16_t* p = s.data();
  const char* end = detail::EncodeUtf8(p, p + s.size(), p + s.size(), out.data());
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

std::u16string FromUtf8(std::string_view s) {
  std::u16string out(s.size(), u'\0');
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const char16_t* end = detail::DecodeUtf8(p, p + s.size(), out.data());
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

}  // namespace quorrin::platform
