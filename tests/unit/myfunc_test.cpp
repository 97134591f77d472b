#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "platform/system.h"
#include "util/MyFunc.h"

using namespace quorrin;

namespace {

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

double ParseC(const std::string& s) {
  double v = std::numeric_limits<double>::quiet_NaN();
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << s;
  return v;
}

}  // namespace

// ---- integers -------------------------------------------------------------------------------

TEST(MyFuncTextToInt, AcceptsOnlyTheWholeTextGrammar) {
  struct Row {
    std::u16string_view in;
    int32_t expected;
  };
  const Row rows[] = {
      {u"", 0},           {u"0", 0},           {u"12", 12},         {u" 12", 12},
      {u"   -7", -7},     {u"+5", 5},          {u"-0", 0},          {u"00012", 12},
      {u"12 ", 0},        {u"1.0", 0},         {u"1 2", 0},         {u"\t5", 0},
      {u"-", 0},          {u"+", 0},           {u"+-5", 0},         {u"12a", 0},
      {u"\uFF11", 0},     {u" ", 0},           {u"- 5", 0},
      // decimal range
      {u"2147483647", 2147483647},   {u"2147483648", 0},
      {u"-2147483648", INT32_MIN},   {u"-2147483649", 0},
      {u"99999999999999999999999", 0},
      // hexadecimal prefixes, either case of digits
      {u"$F", 15},        {u"$f", 15},         {u"x10", 16},        {u"X10", 16},
      {u"0x1f", 31},      {u"0X1F", 31},       {u"-$F", -15},       {u"+$a", 10},
      {u" $A", 10},       {u"$", 0},           {u"0x", 0},          {u"x", 0},
      {u"$g", 0},         {u"0x-1", 0},        {u"$ 1", 0},         {u"$1 ", 0},
      {u"00x1", 0},       {u"$$1", 0},
      // 32-bit patterns
      {u"$FFFFFFFF", -1}, {u"$80000000", INT32_MIN},  {u"-$80000000", INT32_MIN},
      {u"-$FFFFFFFF", 1}, {u"$7FFFFFFF", INT32_MAX},  {u"$100000000", 0},
      {u"$0000000FF", 255}, {u"0xFFFFFFFFFFFFFFFFFF", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(TextToInt(r.in), r.expected) << Narrow(std::u16string(r.in));
}

TEST(MyFuncIntToText, WritesPlainDecimal) {
  struct Row {
    int32_t in;
    std::u16string_view expected;
  };
  const Row rows[] = {{0, u"0"}, {7, u"7"}, {-1, u"-1"}, {1000, u"1000"},
                      {INT32_MAX, u"2147483647"}, {INT32_MIN, u"-2147483648"}};
  for (const auto& r : rows) {
    EXPECT_EQ(IntToText(r.in), r.expected);
    std::u16string line = u"lg";
    AppendIntText(line, r.in);
    EXPECT_EQ(line, u"lg" + std::u16string(r.expected));
    EXPECT_EQ(TextToInt(IntToText(r.in)), r.in);
  }
}

// ---- reals: reading -------------------------------------------------------------------------

TEST(MyFuncTextToFloat, AcceptsOnlyTheWholeTextGrammar) {
  struct Row {
    std::u16string_view in;
    double expected;
  };
  const Row rows[] = {
      {u"", 0},            {u"1.5", 1.5},       {u"2e3", 2000},      {u"-2.25", -2.25},
      {u"+1.5", 1.5},      {u".5", 0.5},        {u"5.", 5},          {u"-.5", -0.5},
      {u" 7", 7},          {u"   7.25", 7.25},  {u"1E2", 100},       {u"1e+2", 100},
      {u"1e-2", 0.01},     {u"0.1", 0.1},       {u"1.5E-10", 1.5e-10}, {u"5.e1", 50},
      {u".5e1", 5},        {u"007", 7},         {u"-0", 0},
      // not numbers
      {u".", 0},           {u"1e", 0},          {u"1e+", 0},         {u"1,5", 0},
      {u"7 ", 0},          {u"\t7", 0},         {u"+", 0},           {u"-", 0},
      {u"e5", 0},          {u".e5", 0},         {u"+-1", 0},         {u"1.2.3", 0},
      {u"0x10", 0},        {u"$10", 0},         {u"inf", 0},         {u"nan", 0},
      {u"-inf", 0},        {u"infinity", 0},    {u"1e5.5", 0},       {u"1 e5", 0},
      {u"\uFF11", 0},      {u"1d5", 0},         {u"1ee5", 0},        {u" ", 0},
      // beyond a Double: overflow reads 0, underflow the nearest Double
      {u"1e400", 0},       {u"-1e400", 0},      {u"1.7976931348623159e308", 0},
      {u"1e-400", 0},      {u"-1e-400", 0},
      {u"4.9e-324", 4.9406564584124654e-324},
      {u"3e-324", 4.9406564584124654e-324},
      {u"1.7976931348623157e308", 1.7976931348623157e308},
      {u"1e99999999999999999999", 0},
      {u"1e-99999999999999999999", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(TextToFloat(r.in), r.expected) << Narrow(std::u16string(r.in));
}

TEST(MyFuncTextToFloat, LongTokensAreReadWhole) {
  // Longer than any stack buffer a reader would use for a number.
  const std::u16string zeros(5000, u'0');
  EXPECT_EQ(TextToFloat(u"0." + zeros + u"15e5001"), 1.5);
  EXPECT_EQ(TextToFloat(zeros + u"2.5"), 2.5);
  EXPECT_EQ(TextToFloat(u"1" + zeros + u"e-5000"), 1.0);
  EXPECT_EQ(TextToFloat(zeros + u"2.5x"), 0.0);
  EXPECT_EQ(TextToFloat(u"1" + zeros), 0.0);  // 1e5000 overflows
}

// ---- reals: writing -------------------------------------------------------------------------

TEST(MyFuncFloatToText, GeneralFormatWithFifteenDigits) {
  struct Row {
    double in;
    std::u16string_view expected;
  };
  const Row rows[] = {
      {1.5, u"1.5"},
      {100, u"100"},
      {-2.25, u"-2.25"},
      {0.0001, u"0.0001"},
      {0.00005, u"5E-5"},
      {-0.00005, u"-5E-5"},
      {1e15, u"1E15"},
      {1.0 / 3.0, u"0.333333333333333"},
      {2.0 / 3.0, u"0.666666666666667"},
      {0.1, u"0.1"},
      {0.1 + 0.2, u"0.3"},
      {123.456, u"123.456"},
      {123456789012345, u"123456789012345"},
      {1234567890123456, u"1.23456789012346E15"},
      {1e14, u"100000000000000"},
      {999999999999999, u"999999999999999"},
      {0, u"0"},
      {-0.0, u"0"},
      {1, u"1"},
      {-1, u"-1"},
      {10, u"10"},
      {0.5, u"0.5"},
      {0.00012, u"0.00012"},
      {0.000123456789012345678, u"0.000123456789012346"},
      {1.5e-10, u"1.5E-10"},
      {1e100, u"1E100"},
      {-1.25e-100, u"-1.25E-100"},
      {9007199254740992.0, u"9.00719925474099E15"},
      {std::numeric_limits<double>::max(), u"1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), u"4.94065645841247E-324"},
      {std::numeric_limits<double>::min(), u"2.2250738585072E-308"},
      // Rounding to 15 digits carries into a new power of ten; the notation follows the carried
      // exponent.
      {9.999999999999999e14, u"1E15"},
      {999999999999999.4, u"999999999999999"},
      {9.9999999999999995e-5, u"0.0001"},
      {9.99999999999994e-5, u"9.99999999999994E-5"},
      {0.9999999999999999, u"1"},
      {9.999999999999998, u"10"},
      {-9.9999999999999995e-5, u"-0.0001"},
      // Nothing non-finite is read, but it must not produce a text the host cannot read.
      {std::numeric_limits<double>::quiet_NaN(), u"0"},
      {std::numeric_limits<double>::infinity(), u"0"},
      {-std::numeric_limits<double>::infinity(), u"0"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(FloatToText(r.in), r.expected) << "%.17g: " << r.in;
    std::u16string line = u"ci ";
    AppendFloatText(line, r.in);
    EXPECT_EQ(line, u"ci " + std::u16string(r.expected));
  }
}

// Short decimals, the values a drawing is made of, come back exactly as they were typed.
TEST(MyFuncFloatToText, ShortDecimalsRoundTripAsTyped) {
  std::mt19937_64 rng(20240611);
  for (int iter = 0; iter < 100000; ++iter) {
    const int digits = 1 + static_cast<int>(rng() % 15);
    uint64_t n = rng() % 1000000000000000ull;
    uint64_t limit = 1;
    for (int k = 0; k < digits; ++k) limit *= 10;
    n %= limit;
    if (n == 0) continue;
    while (n % 10 == 0) n /= 10;
    std::string d = std::to_string(n);
    // Place the decimal point so that the value stays within fixed notation: [1e-4, 1e15).
    const int int_digits = static_cast<int>(rng() % 19) - 3;  // -3 .. 15 digits before the point
    std::string expected;
    if (rng() % 2) expected = "-";
    if (int_digits <= 0) {
      expected += "0." + std::string(static_cast<std::size_t>(-int_digits), '0') + d;
    } else if (static_cast<std::size_t>(int_digits) >= d.size()) {
      expected += d + std::string(static_cast<std::size_t>(int_digits) - d.size(), '0');
    } else {
      expected += d.substr(0, static_cast<std::size_t>(int_digits)) + "." +
                  d.substr(static_cast<std::size_t>(int_digits));
    }
    const double x = ParseC(expected);
    ASSERT_EQ(Narrow(FloatToText(x)), expected);
    ASSERT_EQ(TextToFloat(Widen(expected)), x);
  }
}

// Independent reference: C's "%.14e" gives the correctly rounded 15 significant digits; our text
// must read back as that same value, in the right notation, without trailing zeros.
TEST(MyFuncFloatToText, MatchesTheCLibraryOnRandomDoubles) {
  std::mt19937_64 rng(0x51A7E);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int iter = 0; iter < 300000; ++iter) {
    double x;
    if (iter % 2 == 0) {
      uint64_t bits = rng();
      std::memcpy(&x, &bits, sizeof x);
      if (!std::isfinite(x)) continue;
    } else {
      // Magnitudes around the notation boundaries and typical drawing sizes.
      x = unit(rng) * std::pow(10.0, static_cast<int>(rng() % 40) - 20);
    }
    char ref[64];
    std::snprintf(ref, sizeof ref, "%.14e", x);
    const double rounded = ParseC(ref);
    const int exponent = std::atoi(std::strchr(ref, 'e') + 1);

    const std::string ours = Narrow(FloatToText(x));
    if (rounded == 0) {
      ASSERT_EQ(ours, "0");
      continue;
    }
    ASSERT_EQ(ParseC(ours), rounded) << ours << " vs " << ref;
    ASSERT_EQ(ours.find('e'), std::string::npos);
    ASSERT_EQ(ours.find('+'), std::string::npos);
    const auto e_at = ours.find('E');
    ASSERT_EQ(e_at != std::string::npos, exponent < -4 || exponent >= 15) << ours;
    const std::string mantissa = ours.substr(0, e_at);
    if (mantissa.find('.') != std::string::npos) ASSERT_NE(mantissa.back(), '0') << ours;
    if (e_at != std::string::npos) {
      ASSERT_NE(ours[e_at + 1], '0') << ours;
      ASSERT_EQ(std::atoi(ours.c_str() + e_at + 1), exponent) << ours;
    }
    std::size_t significant = 0;
    for (char c : mantissa) significant += (c >= '0' && c <= '9');
    if (e_at == std::string::npos && exponent < 0) significant -= static_cast<std::size_t>(-exponent);
    ASSERT_LE(significant, 15u) << ours;
    ASSERT_EQ(TextToFloat(Widen(ours)), rounded);
  }
}

// ---- geometry -------------------------------------------------------------------------------

TEST(MyFuncGeometry, VectorAngle) {
  struct Row {
    double dx, dy, expected;
  };
  const double pi = std::acos(-1.0);
  const Row rows[] = {
      {0, 0, 0},
      {1e-15, -1e-15, 0},
      {-1e-15, 1e-15, 0},
      {1, 0, 0},
      {0, 1, pi / 2},
      {-1, 0, pi},
      {1, -1e-12, 0},                                  // tiny negative angle is 0
      {0, -1, -pi / 2 + 6.28318530717958},             // the host's constant, not 2π
      {-1, -1, -3 * pi / 4 + 6.28318530717958},
      {1e-14, 0, 0},                                   // not below the threshold: atan2 decides
      {0, 1e-14, pi / 2},
  };
  for (const auto& r : rows) EXPECT_EQ(VectorAngle(r.dx, r.dy), r.expected) << r.dx << "," << r.dy;
  EXPECT_EQ(FloatToText(VectorAngle(0, -1)), u"4.71238898038468");
  EXPECT_LT(VectorAngle(0, -1), 3 * pi / 2);
}

TEST(MyFuncGeometry, RotateAndDistance) {
  const double pi = std::acos(-1.0);
  double x = 0, y = 0;
  RotatePoint(2, 1, 1, 1, pi / 2, x, y);
  EXPECT_NEAR(x, 1, 1e-15);
  EXPECT_NEAR(y, 2, 1e-15);
  RotatePoint(3, 5, 1, 1, pi, x, y);
  EXPECT_NEAR(x, -1, 1e-14);
  EXPECT_NEAR(y, -3, 1e-14);
  RotatePoint(3, 5, 1, 1, 0, x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(PointDistance(0, 0, 3, 4), 5);
  EXPECT_EQ(PointDistance(1, 1, -2, -3), 5);
  EXPECT_EQ(PointDistance(7, 7, 7, 7), 0);
}

TEST(MyFuncGeometry, SameFloat) {
  EXPECT_TRUE(SameFloat(1, 1));
  EXPECT_TRUE(SameFloat(1, 1 + 0.5e-10));
  EXPECT_FALSE(SameFloat(1, 1 + 2e-10));
  EXPECT_TRUE(SameFloat(0, -1e-10));
  EXPECT_FALSE(SameFloat(0, std::numeric_limits<double>::quiet_NaN()));
}

TEST(MyFuncGeometry, TextSpan) {
  struct Row {
    std::u16string_view s;
    double w, d, expected;
  };
  const Row rows[] = {
      {u"", 3, 1, 0},
      {u"abc", 4, 1, 7},                         // 3 * 2 + 2 * 0.5
      {u"\u6F22\u5B57", 3, 0.5, 6.5},            // two kanji
      {u"\u6F22", 3, 0.5, 3},                    // one kanji: no gap after the last
      {u"\U00020BB7", 3, 0, 3},                  // surrogate pair: one character
      {u"\U00020BB7", 3, 1, 3},                  // its gap would follow the low surrogate: none
      {u"\U00020BB7a", 4, 1, 7},                 // pair 4 + gap 1, then a: 2
      {u"a\u6F22", 4, 1, 6.5},                   // a: 2 + 0.5, kanji 4
      {u"\uFF71\uFF72", 4, 1, 4.5},              // half-width katakana count half
      {u"\t", 4, 1, 2},                          // control characters are one byte: the host counts a tab half
      {u"\xD842", 3, 1, 3},                      // unpaired high surrogate
      {u"\xD842x", 3, 1, 5.5},                   // high surrogate then a letter: not a pair
      {u"\xDFB7\xD842", 3, 1, 7},                // low before high: two full-width units
      {u"~\u007F", 2, 2, 3},                     // U+007F is one byte too
  };
  for (const auto& r : rows) EXPECT_EQ(TextSpan(r.s, r.w, r.d), r.expected) << Narrow(std::u16string(r.s));
}

// The host's count of its special-character sequences (util/MyFunc.cpp has the rule; the host's own
// dumps in tests/data/host_special check it on 1,384 texts), one row for each part of the rule, at
// width 3 and gap 0 (half-width units of 1.5) and at width 6, gap 0.5 where the last gap matters.
TEST(MyFuncGeometry, TextSpanCountsAsTheHostDoes) {
  struct Row {
    std::u16string_view s;
    double w, d, expected;
  };
  const Row rows[] = {
      {u"AB12", 3, 0, 6},
      {u"m^u2 area", 6, 0.5, 22.5},       // measured: m², the sequence left out
      {u"H^d2O water", 6, 0.5, 29},       // H₂O
      {u"^c1 circled", 6, 0.5, 29},
      {u"AB^mCD", 6, 0.5, 19.25},         // ^m counts only at the end
      {u"X^^Y", 6, 0.5, 12.75},           // ^^: the first counts, the second is read anew
      {u"^w10abc", 6, 0.5, 22.5},         // ^w first: as written
      {u"AB^!12", 3, 0, 6},               // ^! ^# ^% ^& ^* ^- ^/ ^\ ^_ count 0 anywhere
      {u"^_AB12", 3, 0, 6},
      {u"AB12^\\", 3, 0, 6},
      {u"AB^c12", 3, 0, 6},               // ^c and its character: 1
      {u"^c全", 3, 0, 1.5},           // even when that character is full-width
      {u"AB12^c", 3, 0, 9},               // ^c last: as written
      {u"AB^b12", 3, 0, 4.5},             // ^b ^n ^o ^B ^O take the next character with them
      {u"^bAB12", 3, 0, 9},               // but not first
      {u"AB^$12", 3, 0, 4.5},             // ^$ takes a digit
      {u"AB^$CD", 3, 0, 9},
      {u"AB^w12", 3, 0, 3},               // ^w takes two one-byte items
      {u"AB^w1CD", 3, 0, 4.5},
      {u"全角^w文字", 3, 0, 15},  // but not a full-width one
      {u"AB12^m", 3, 0, 6},               // a final ^m counts 0
      {u"AB12^1", 3, 0, 4.5},             // a final ^N counts 0 and takes N units back
      {u"AB12^2", 3, 0, 3},
      {u"AB12^3", 3, 0, 6},               // unless fewer than N + 2 bytes stand before it
      {u"AB12^0", 3, 0, 9},
      {u"^1", 3, 0, 3},
      {u"A^1^m", 3, 0, 1.5},
      {u"^!", 3, 0, 0},                   // nothing left
      {u"全^c1角", 6, 0.5, 16},     // 5 units; the 5th byte is "1": half a gap off
      {u"全角文字^2", 6, 0.5, 19},  // 6 units; the 6th byte ends a character: a gap off
      {u"AB\t12", 3, 0, 7.5},            // a tab counts half
  };
  for (const auto& r : rows) EXPECT_EQ(TextSpan(r.s, r.w, r.d), r.expected) << Narrow(std::u16string(r.s));
}

// ---- text functions -------------------------------------------------------------------------

TEST(MyFuncText, LengthCharAtAndPos) {
  EXPECT_EQ(TextLen(u""), 0);
  EXPECT_EQ(TextLen(u"ab\u6F22"), 3);
  EXPECT_EQ(TextLen(u"\U00020BB7"), 2);
  EXPECT_EQ(CharAt(u"abc", 0), u"a");
  EXPECT_EQ(CharAt(u"abc", 2), u"c");
  EXPECT_EQ(CharAt(u"\U00020BB7", 1), u"\xDFB7");
  // Out of range is the caller's fault, but must not read outside the text.
  EXPECT_EQ(CharAt(u"abc", 3), u"");
  EXPECT_EQ(CharAt(u"abc", -1), u"");
  EXPECT_EQ(CharAt(u"", 0), u"");

  struct Row {
    std::u16string_view sub, s;
    int32_t expected;
  };
  const Row rows[] = {
      {u"b", u"abcb", 1}, {u"cb", u"abcb", 2}, {u"a", u"abc", 0},  {u"x", u"abc", -1},
      {u"", u"abc", -1},  {u"a", u"", -1},     {u"", u"", -1},     {u"B", u"abc", -1},
      {u"abcd", u"abc", -1}, {u"\"", u"ch 1 2 1 0 \"t", 11},
  };
  for (const auto& r : rows) EXPECT_EQ(TextPos(r.sub, r.s), r.expected) << Narrow(std::u16string(r.sub));
}

TEST(MyFuncText, FromAndMidClamp) {
  struct FromRow {
    int32_t i;
    std::u16string_view expected;
  };
  const FromRow from_rows[] = {{0, u"abcd"}, {2, u"cd"}, {3, u"d"}, {4, u""}, {99, u""},
                               {-1, u"abcd"}, {INT32_MIN, u"abcd"}};
  for (const auto& r : from_rows) EXPECT_EQ(TextFrom(u"abcd", r.i), r.expected) << r.i;
  EXPECT_EQ(TextFrom(u"", 0), u"");

  struct MidRow {
    int32_t i, n;
    std::u16string_view expected;
  };
  const MidRow mid_rows[] = {
      {0, 2, u"ab"}, {1, 2, u"bc"},   {2, 99, u"cd"}, {3, 1, u"d"},     {4, 1, u""},
      {9, 1, u""},   {1, 0, u""},     {1, -1, u""},   {-1, 2, u"ab"},   {-5, 3, u"abc"},
      {0, INT32_MAX, u"abcd"},        {INT32_MIN, 1, u"a"},             {INT32_MAX, 5, u""},
  };
  for (const auto& r : mid_rows) EXPECT_EQ(TextMid(u"abcd", r.i, r.n), r.expected) << r.i << "," << r.n;
}

TEST(MyFuncText, StripBlanks) {
  struct Row {
    std::u16string_view in, expected;
  };
  const Row rows[] = {
      {u"", u""},
      {u" \u3000\t \u3000\r\n", u""},
      {u" a b\u3000c\t", u"abc"},
      {u"\x01\x1F!", u"!"},
      {u"\u6F22 \u5B57", u"\u6F22\u5B57"},
      {u"\x7F\u00A0\uFF61", u"\x7F\u00A0\uFF61"},   // only blanks, U+3000 and controls below U+0020
      {u"\U00020BB7 ", u"\U00020BB7"},
  };
  for (const auto& r : rows) EXPECT_EQ(StripBlanks(r.in), r.expected) << Narrow(std::u16string(r.in));
}

TEST(MyFuncText, HalfWidthAndSurrogateClasses) {
  struct Row {
    std::u16string_view c;
    bool half;
    int32_t surrogate;
  };
  const Row rows[] = {
      {u"", false, 0},         {u"\x1F", false, 0},     {u" ", true, 0},
      {u"A", true, 0},         {u"~", true, 0},         {u"\x7F", false, 0},
      {u"\u00E9", false, 0},   {u"\u3042", false, 0},   {u"\uFF60", false, 0},
      {u"\uFF61", true, 0},    {u"\uFF71", true, 0},    {u"\uFF9F", true, 0},
      {u"\uFFA0", false, 0},   {u"\uFF21", false, 0},   {u"\xD7FF", false, 0},
      {u"\xD800", false, 1},   {u"\xDBFF", false, 1},   {u"\xDC00", false, 2},
      {u"\xDFFF", false, 2},   {u"\xE000", false, 0},   {u"\U00020BB7", false, 1},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(IsHalfWidth(r.c), r.half) << Narrow(std::u16string(r.c));
    EXPECT_EQ(SurrogateKind(r.c), r.surrogate) << Narrow(std::u16string(r.c));
  }
}

TEST(MyFuncColour, MakeRGBPacksWithoutMasking) {
  struct Row {
    int32_t r, g, b, expected;
  };
  const Row rows[] = {
      {0, 0, 0, 0},
      {255, 0, 0, 0x0000FF},
      {0, 255, 0, 0x00FF00},
      {0, 0, 255, 0xFF0000},
      {1, 2, 3, 0x030201},
      {255, 255, 255, 0xFFFFFF},
      {256, 0, 0, 0x000100},       // carries into green
      {0, 0, 256, 0x1000000},
      {-1, 0, 0, -1},
      {0, 0, 32768, INT32_MIN},    // wraps in 32 bits, without undefined behaviour
      {INT32_MAX, INT32_MAX, INT32_MAX, static_cast<int32_t>(0x7FFFFFFFu + 0x7FFFFFFFu * 256u + 0x7FFFFFFFu * 65536u)},
  };
  for (const auto& r : rows) EXPECT_EQ(MakeRGB(r.r, r.g, r.b), r.expected) << r.r << "," << r.g << "," << r.b;
}

// ---- files and the Esc key ------------------------------------------------------------------

class MyFuncFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("quorrin_myfunc_") + info->name() + "_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::u16string Path(const std::string& leaf) const { return (dir_ / leaf).u16string(); }
  std::u16string MakeFile(const std::string& leaf) const {
    std::ofstream(dir_ / leaf) << "hq\r\n";
    return Path(leaf);
  }
  std::filesystem::path dir_;
};

TEST_F(MyFuncFiles, FileThereSeesOnlyFiles) {
  const std::u16string file = MakeFile("JWC_TEMP.TXT");
  std::filesystem::create_directory(dir_ / "folder");
  EXPECT_TRUE(FileThere(file));
  EXPECT_FALSE(FileThere(Path("folder")));
  EXPECT_FALSE(FileThere(Path("missing.txt")));
  EXPECT_FALSE(FileThere(u""));
  const std::u16string japanese = MakeFile("\xE5\x9B\xB3\xE9\x9D\xA2.txt");  // 図面.txt
  EXPECT_TRUE(FileThere(japanese));
}

TEST_F(MyFuncFiles, DeleteFileQuietReportsWhetherItDeleted) {
  const std::u16string file = MakeFile("JWC_TEMP.TXT");
  EXPECT_TRUE(DeleteFileQuiet(file));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "JWC_TEMP.TXT"));
  EXPECT_FALSE(DeleteFileQuiet(file));  // already gone
  EXPECT_FALSE(DeleteFileQuiet(u""));
  EXPECT_FALSE(DeleteFileQuiet(Path("no/such/folder/file.txt")));
  std::filesystem::create_directory(dir_ / "folder");
  EXPECT_FALSE(DeleteFileQuiet(Path("folder")));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
}

TEST(MyFuncKeys, EscPressedFollowsTheKeyProbe) {
  platform::SetEscProbe([] { return true; });
  EXPECT_TRUE(EscPressed());
  platform::SetEscProbe([] { return false; });
  EXPECT_FALSE(EscPressed());
  platform::SetEscProbe(nullptr);
}
