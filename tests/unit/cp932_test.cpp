// The CP932 tables against the C library's iconv, which they were made from: every byte, every pair
// after a non-ASCII byte, every unit of UTF-16 and many random mixtures must convert to exactly what
// iconv gives, called the way the library called it before it had tables (whole runs of bytes or
// units beyond ASCII, U+FFFD and the lead-byte rule for bytes iconv refuses, and only forms that
// read back as the same character), and the five single bytes Windows' CP932 maps beyond iconv's
// as Windows maps them. Windows converts through the system and has no iconv.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/system.h"

namespace {

using quorrin::platform::AnsiToUtf16;
using quorrin::platform::Utf16ToAnsi;

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Windows' CP932 reads 0x80 as U+0080 and 0xA0, 0xFD, 0xFE, 0xFF as U+F8F0 to U+F8F3, and writes
// those characters back as the same bytes; iconv's CP932 has none of them. 0 for any other.
char16_t WindowsOnlyUnit(unsigned char b) {
  switch (b) {
    case 0x80: return u'\u0080';
    case 0xA0: return u'\uF8F0';
    case 0xFD: return u'\uF8F1';
    case 0xFE: return u'\uF8F2';
    case 0xFF: return u'\uF8F3';
    default: return 0;
  }
}
int WindowsOnlyByte(char16_t c) {
  for (int b = 0x80; b < 0x100; ++b)
    if (WindowsOnlyUnit(static_cast<unsigned char>(b)) == c && c != 0) return b;
  return -1;
}

class Cp932AgainstIconv : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* utf16 = std::endian::native == std::endian::big ? "UTF-16BE" : "UTF-16LE";
    reader_ = iconv_open(utf16, "CP932");
    writer_ = iconv_open("CP932", utf16);
    if (reader_ == kNone || writer_ == kNone) GTEST_SKIP() << "this C library has no CP932 conversion";
  }
  void TearDown() override {
    if (reader_ != kNone) iconv_close(reader_);
    if (writer_ != kNone) iconv_close(writer_);
  }

  // A run of bytes beyond ASCII through iconv; refused bytes become U+FFFD, a lead byte taking a
  // non-ASCII byte after it along.
  std::u16string ReadRun(std::string_view run) {
    std::u16string out(run.size(), u'\0');
    char* in = const_cast<char*>(run.data());
    std::size_t inLeft = run.size();
    char* o = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = 2 * out.size();
    while (inLeft > 0) {
      iconv(reader_, nullptr, nullptr, nullptr, nullptr);
      if (iconv(reader_, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1)) break;
      const auto first = static_cast<unsigned char>(in[0]);
      const std::size_t skip = IsLead(first) && inLeft >= 2 && static_cast<unsigned char>(in[1]) >= 0x80 ? 2 : 1;
      *reinterpret_cast<char16_t*>(o) = WindowsOnlyUnit(first) != 0 ? WindowsOnlyUnit(first) : char16_t(0xFFFD);
      o += 2;
      outLeft -= 2;
      in += skip;
      inLeft -= skip;
    }
    out.resize(static_cast<std::size_t>(o - reinterpret_cast<char*>(out.data())) / 2);
    return out;
  }

  std::u16string Read(std::string_view bytes) {
    std::u16string out;
    for (std::size_t i = 0; i < bytes.size();) {
      if (static_cast<unsigned char>(bytes[i]) < 0x80) {
        out += static_cast<char16_t>(bytes[i++]);
        continue;
      }
      std::size_t j = i;
      while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x80)
        j += IsLead(static_cast<unsigned char>(bytes[j])) ? 2 : 1;
      j = std::min(j, bytes.size());
      out += ReadRun(bytes.substr(i, j - i));
      i = j;
    }
    return out;
  }

  // False when iconv refuses a character or writes one that reads back as another.
  bool Write(std::u16string_view s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
      if (s[i] < 0x80) {
        out += static_cast<char>(s[i++]);
        continue;
      }
      if (const int b = WindowsOnlyByte(s[i]); b >= 0) {
        out += static_cast<char>(b);
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < s.size() && s[j] >= 0x80 && WindowsOnlyByte(s[j]) < 0) ++j;
      std::string bytes(2 * (j - i), '\0');
      char* in = reinterpret_cast<char*>(const_cast<char16_t*>(s.data() + i));
      std::size_t inLeft = 2 * (j - i);
      char* o = bytes.data();
      std::size_t outLeft = bytes.size();
      iconv(writer_, nullptr, nullptr, nullptr, nullptr);
      if (iconv(writer_, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
      bytes.resize(static_cast<std::size_t>(o - bytes.data()));
      if (ReadRun(bytes) != s.substr(i, j - i)) return false;
      out += bytes;
      i = j;
    }
    return true;
  }

  void ExpectRead(const std::string& bytes) {
    const std::u16string expected = Read(bytes);
    ASSERT_EQ(AnsiToUtf16(bytes), expected) << ::testing::PrintToString(bytes);
  }
  void ExpectWritten(const std::u16string& text) {
    std::string expected, got = "junk";
    const bool ok = Write(text, expected);
    ASSERT_EQ(Utf16ToAnsi(text, got), ok) << ::testing::PrintToString(text);
    if (ok) ASSERT_EQ(got, expected) << ::testing::PrintToString(text);
  }

  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  iconv_t reader_ = kNone;
  iconv_t writer_ = kNone;
};

TEST_F(Cp932AgainstIconv, EveryByteAndPairReadsAsIconvReadsIt) {
  for (int b = 0; b < 256; ++b) {
    ExpectRead(std::string(1, static_cast<char>(b)));
    for (int t = 0; t < 256; ++t) {
      if (b < 0x80) continue;
      ExpectRead({static_cast<char>(b), static_cast<char>(t)});
      // A refused pair followed by more text: what the lead byte takes along, and what comes after.
      ExpectRead({static_cast<char>(b), static_cast<char>(t), '\x82', '\xA0', 'x'});
    }
  }
}

TEST_F(Cp932AgainstIconv, RandomBytesReadAsIconvReadsThem) {
  // Bytes chosen to meet every case often: ASCII (blanks, quotes, breaks), lead bytes, bytes that are
  // trail bytes only, half-width katakana, bytes CP932 never uses, and the user-defined area.
  const std::string pool = "a \"\r\n@c~\x7F\x80\x81\x82\x87\x88\x89\x9F\xA0\xA1\xDF\xE0\xEA\xED\xEE\xEF"
                           "\xF0\xF9\xFA\xFC\xFD\xFE\xFF\x9E";
  std::mt19937 rng(932);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1), len(1, 24), any(0, 255);
  for (int k = 0; k < 100000; ++k) {
    std::string bytes;
    for (std::size_t n = len(rng); n > 0; --n)
      bytes += k % 4 == 0 ? static_cast<char>(any(rng)) : pool[pick(rng)];
    ExpectRead(bytes);
  }
}

TEST_F(Cp932AgainstIconv, EveryUnitIsWrittenAsIconvWritesIt) {
  for (unsigned c = 0; c < 0x10000; ++c) {
    ExpectWritten(std::u16string(1, static_cast<char16_t>(c)));
    // Inside a run, between characters CP932 has.
    ExpectWritten(std::u16string{u'\u3042', static_cast<char16_t>(c), u'\uFF76', u'z'});
  }
  // Beyond the Basic Multilingual Plane, and halves that lost their partner.
  for (const std::u16string& text : {std::u16string(u"\U0001F600"), std::u16string(u"\u3042\U00020B9F"),
                                     std::u16string{char16_t(0xD842), u'a'}, std::u16string{u'a', char16_t(0xDFB7)}}) {
    ExpectWritten(text);
  }
}

TEST_F(Cp932AgainstIconv, RandomTextIsWrittenAsIconvWritesIt) {
  // Mostly characters CP932 has, now and then one it lacks or only resembles, so that both the
  // bytes and the refusals are compared.
  std::u16string pool = u"a \"~\\\u3042\u901A\u82AF\uFF76\uFF9F\u2460\u2252\u2261\u222B\u2235\uFF5E\u2225"
                        u"\uFFE2\u7E8A\u9ED1\uE000\uE757\u00A7\u00A5\u203E\u301C\u2016\u00E9";
  pool += {char16_t(0xD83D), char16_t(0xDE00)};  // a pair, which random order mostly breaks
  std::mt19937 rng(1932);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1), len(1, 12);
  for (int k = 0; k < 50000; ++k) {
    std::u16string text;
    for (std::size_t n = len(rng); n > 0; --n) text += pool[pick(rng)];
    ExpectWritten(text);
  }
}

}  // namespace

#endif  // _WIN32
