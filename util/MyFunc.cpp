// Number conversions, text functions, geometry and colour packing of MyFunc. The file functions and
// the Esc key live in MyFuncSystem.cpp, so that code needing only these pure functions does not pull
// in the platform layer.
#include "util/MyFunc.h"
#include "util/correct_math.h"
#include "util/nearest_double.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace quorrin {

namespace {

// One table of character classes for the ASCII range; the only classes outside it are the
// half-width katakana block and the ideographic space, handled in CharClass.
enum : uint8_t {
  kBlank = 1 << 0,      // U+0020, the only blank the number grammars skip
  kDigit = 1 << 1,      // 0-9
  kHexDigit = 1 << 2,   // 0-9, A-F, a-f
  kHalfWidth = 1 << 3,  // U+0020..U+007E (and U+FF61..U+FF9F outside the table)
  kStripped = 1 << 4,   // removed by StripBlanks: U+0000..U+0020 (and U+3000 outside the table)
};

constexpr std::array<uint8_t, 128> MakeAsciiClasses() {
  std::array<uint8_t, 128> t{};
  for (int c = 0; c < 128; ++c) {
    uint8_t f = 0;
    if (c == 0x20) f |= kBlank;
    if (c >= '0' && c <= '9') f |= kDigit | kHexDigit;
    if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) f |= kHexDigit;
    if (c >= 0x20 && c <= 0x7E) f |= kHalfWidth;
    if (c <= 0x20) f |= kStripped;
    t[static_cast<std::size_t>(c)] = f;
  }
  return t;
}

constexpr std::array<uint8_t, 128> kAsciiClasses = MakeAsciiClasses();

constexpr uint8_t CharClass(char16_t c) {
  if (c < 128) return kAsciiClasses[c];
  if (c >= 0xFF61 && c <= 0xFF9F) return kHalfWidth;
  if (c == 0x3000) return kStripped;
  return 0;
}

constexpr bool Is(char16_t c, uint8_t flags) { return (CharClass(c) & flags) != 0; }

constexpr unsigned HexValue(char16_t c) {
  if (c <= '9') return static_cast<unsigned>(c - '0');
  if (c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return static_cast<unsigned>(c - 'a' + 10);
}

std::size_t SkipBlanks(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && Is(s[i], kBlank)) ++i;
  return i;
}

// Widens ASCII bytes into the output string in one append.
void AppendAscii(std::u16string& out, const char* text, std::size_t n) {
  char16_t wide[40];
  for (std::size_t i = 0; i < n; ++i) wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  out.append(wide, n);
}

// Exact powers of ten: every one up to 10^22 is a Double without rounding.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The 15 significant digits of a (positive, normal) correctly rounded, as the integer `digits` in
// [10^14, 10^15) and the decimal exponent of its first digit. Works for 10^-8 <= a < 10^15, where the
// scale 10^(14 - exponent) is an exact Double: the product a * scale is then rounded once, to a
// multiple of at most 1/8, so rounding it to an integer picks the same neighbour as rounding the
// exact product, except when it lands exactly half-way; fma then gives the exact remainder that
// decides. A true tie (the exact product ends in .5) is left to the caller. Returns false when it
// does not apply.
bool ScaledDigits15(double a, uint64_t& digits, int& exponent) {
  if (!(a >= 1e-8 && a < 1e15)) return false;
  const int binaryExponent = static_cast<int>((std::bit_cast<uint64_t>(a) >> 52) & 0x7FF) - 1023;
  // log10(2) = 0.30103 to the precision needed here; the guess is the decade or the one below.
  int e = (binaryExponent * 78913) >> 18;
  double scaled = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (e < -8 || e > 14) return false;
    scaled = a * kExactPow10[14 - e];
    if (scaled < 1e14) {
      --e;
    } else if (scaled >= 1e15) {
      ++e;
    } else {
      break;
    }
  }
  if (!(scaled >= 1e14 && scaled < 1e15)) return false;
  // Adding and taking away 2^52 rounds to an integer, half-way cases to even, without a libm call.
  constexpr double kRound = 4503599627370496.0;
  double whole = (scaled + kRound) - kRound;
  const double fraction = scaled - whole;  // exact: both within the same binade or adjacent
  if (fraction == 0.5 || fraction == -0.5) {
    const double remainder = std::fma(a, kExactPow10[14 - e], -scaled);
    if (remainder == 0) return false;
    if (fraction > 0 && remainder > 0) whole += 1;
    if (fraction < 0 && remainder < 0) whole -= 1;
  }
  if (whole >= 1e15) {  // 9.99...95 carried into the next decade
    whole = 1e14;
    ++e;
  }
  digits = static_cast<uint64_t>(whole);
  exponent = e;
  return true;
}

constexpr std::array<char16_t, 200> MakeDigitPairs() {
  std::array<char16_t, 200> t{};
  for (int v = 0; v < 100; ++v) {
    t[static_cast<std::size_t>(2 * v)] = static_cast<char16_t>(u'0' + v / 10);
    t[static_cast<std::size_t>(2 * v + 1)] = static_cast<char16_t>(u'0' + v % 10);
  }
  return t;
}

constexpr std::array<char16_t, 200> kDigitPairs = MakeDigitPairs();

// Writes the two decimal digits of v (0..99) to out[0] and out[1].
void PutTwoDigits(char16_t* out, uint32_t v) { std::memcpy(out, &kDigitPairs[2 * v], 2 * sizeof(char16_t)); }

// The same digits for every other finite non-zero x, from to_chars: writes the significant digits
// (15 at most, possibly with trailing zeros) to digits, their decimal exponent to exponent, and
// returns their count.
int SlowDigits15(double x, char* digits, int& exponent) {
  // The shortest digits that read back as x come first: when there are 15 or fewer they are also
  // x correctly rounded to 15 digits (a normal x lies within half an ulp of them, far inside half a
  // unit of the 15th digit), and the shortest conversion is several times faster than the fixed-precision one.
  // Only 16 and 17 digits need rounding: to_chars rounds exactly, and its exponent is already the
  // one after rounding (9.9...95e14 gives 1.00000000000000e+15), which decides the notation below.
  char sci[40];
  auto res = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific);
  const char* mantissa = sci + (x < 0 ? 1 : 0);  // "d" or "d.ddd"
  const char* mantissaEnd = mantissa;
  while (*mantissaEnd != 'e') ++mantissaEnd;
  const std::ptrdiff_t shortest = (mantissaEnd - mantissa) - (mantissaEnd - mantissa > 1 ? 1 : 0);
  // Below the normal range a double carries fewer bits, so its shortest form may be too short.
  if (shortest > 15 || std::fabs(x) < std::numeric_limits<double>::min())
    res = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific, 14);
  const char* p = mantissa;
  int count = 0;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[count++] = *p;
  std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, res.ptr, exponent);
  return count;
}

// Lays out the 15 correctly rounded significant digits of x in the general format. Returns the
// number of units written to buf (at most 22: sign, "0.000", 15 digits; or sign, 15 digits, ".",
// "E-324").
std::size_t FormatGeneral15(double x, char16_t* buf) {
  if (!std::isfinite(x) || x == 0) {  // zero of either sign; nothing else non-finite reaches output
    buf[0] = u'0';
    return 1;
  }
  std::size_t n = 0;
  if (x < 0) buf[n++] = u'-';
  const double magnitude = std::fabs(x);
  // Whole numbers below 10^15 are exact in 15 digits and always in fixed notation.
  if (magnitude < 1e15 && static_cast<double>(static_cast<int64_t>(magnitude)) == magnitude) {
    char16_t reversed[16];
    int count = 0;
    for (auto whole = static_cast<uint64_t>(magnitude); whole != 0; whole /= 10)
      reversed[count++] = static_cast<char16_t>(u'0' + whole % 10);
    while (count > 0) buf[n++] = reversed[--count];
    return n;
  }
  char16_t digits[24];
  int count = 15;
  int exponent = 0;
  uint64_t scaledDigits = 0;
  if (ScaledDigits15(magnitude, scaledDigits, exponent)) {
    // Two 32-bit halves, two digits at a time: the divisions by constants stay cheap.
    auto high = static_cast<uint32_t>(scaledDigits / 100000000);
    auto low = static_cast<uint32_t>(scaledDigits % 100000000);
    for (int i = 13; i >= 7; i -= 2, low /= 100) PutTwoDigits(digits + i, low % 100);
    for (int i = 5; i >= 1; i -= 2, high /= 100) PutTwoDigits(digits + i, high % 100);
    digits[0] = static_cast<char16_t>(u'0' + high);
  } else {
    char narrow[24];
    count = SlowDigits15(x, narrow, exponent);
    for (int i = 0; i < count; ++i) digits[i] = static_cast<char16_t>(narrow[i]);
    for (int i = count; i < 15; ++i) digits[i] = u'0';
  }
  // All 15 digits are in place, zeros included, whatever count becomes below.
  while (count > 1 && digits[count - 1] == u'0') --count;

  if (exponent < -4 || exponent >= 15) {
    buf[n++] = digits[0];
    if (count > 1) {
      buf[n++] = u'.';
      for (int i = 1; i < count; ++i) buf[n++] = digits[i];
    }
    buf[n++] = u'E';
    if (exponent < 0) buf[n++] = u'-';
    char narrow[4];
    const auto e = std::to_chars(narrow, narrow + sizeof narrow, exponent < 0 ? -exponent : exponent);
    for (const char* q = narrow; q < e.ptr; ++q) buf[n++] = static_cast<char16_t>(*q);
    return n;
  }
  if (exponent < 0) {
    buf[n++] = u'0';
    buf[n++] = u'.';
    for (int i = exponent + 1; i < 0; ++i) buf[n++] = u'0';
    for (int i = 0; i < count; ++i) buf[n++] = digits[i];
    return n;
  }
  const auto wholeDigits = static_cast<std::size_t>(exponent + 1);
  std::memcpy(buf + n, digits, wholeDigits * sizeof(char16_t));
  n += wholeDigits;
  if (count > exponent + 1) {
    buf[n++] = u'.';
    const auto fractionDigits = static_cast<std::size_t>(count) - wholeDigits;
    std::memcpy(buf + n, digits + wholeDigits, fractionDigits * sizeof(char16_t));
    n += fractionDigits;
  }
  return n;
}

// Checks the real-number grammar on the text after the leading blanks and copies it, without a
// leading "+", into out (which has room for t.size() chars). Returns the number copied, 0 when the
// text is not a number.
std::size_t CopyRealToken(std::u16string_view t, char* out) {
  std::size_t i = 0;
  std::size_t n = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
    if (t[i] == u'-') out[n++] = '-';
    ++i;
  }
  std::size_t mantissa_digits = 0;
  while (i < t.size() && Is(t[i], kDigit)) {
    out[n++] = static_cast<char>(t[i++]);
    ++mantissa_digits;
  }
  if (i < t.size() && t[i] == u'.') {
    out[n++] = '.';
    ++i;
    while (i < t.size() && Is(t[i], kDigit)) {
      out[n++] = static_cast<char>(t[i++]);
      ++mantissa_digits;
    }
  }
  if (mantissa_digits == 0) return 0;
  if (i < t.size() && (t[i] == u'E' || t[i] == u'e')) {
    out[n++] = 'e';
    ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) out[n++] = static_cast<char>(t[i++]);
    std::size_t exponent_digits = 0;
    while (i < t.size() && Is(t[i], kDigit)) {
      out[n++] = static_cast<char>(t[i++]);
      ++exponent_digits;
    }
    if (exponent_digits == 0) return 0;
  }
  return i == t.size() ? n : 0;
}

// The text CopyRealToken made ("-", digits, ".", digits, "e", sign, digits) as significant digits and
// a power of ten, and from_chars' value for it made exact (detail::NearestDouble): not every C++
// library's from_chars is correctly rounded, and every build must read the same Double.
double CheckedNearest(char* buf, std::size_t n, double value) {
  const char* p = buf;
  const char* const end = buf + n;
  const bool negative = *p == '-';
  if (negative) ++p;
  // The digits are packed in place over the text already read; the leading zeros are dropped.
  char* digits = buf;
  std::size_t count = 0;
  int64_t exp10 = 0;
  bool fraction = false;
  for (; p != end && *p != 'e'; ++p) {
    if (*p == '.') {
      fraction = true;
      continue;
    }
    if (fraction) --exp10;
    if (count == 0 && *p == '0') continue;
    digits[count++] = *p;
  }
  if (p != end) {
    ++p;
    const bool negativeExponent = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t exponent = 0;
    // from_chars gave a finite Double other than 0, so the exponent is far below this cap.
    for (; p != end; ++p)
      if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
    exp10 += negativeExponent ? -exponent : exponent;
  }
  const double magnitude = detail::NearestDouble(std::string_view(digits, count), exp10, std::fabs(value));
  if (!std::isfinite(magnitude)) return 0;
  return negative ? -magnitude : magnitude;
}

double ParseRealToken(std::u16string_view t, char* buf) {
  const std::size_t n = CopyRealToken(t, buf);
  if (n == 0) return 0;
  double value = 0;
  const auto res = std::from_chars(buf, buf + n, value, std::chars_format::general);
  // from_chars reports out of range only when the nearest Double is zero (underflow) or the value
  // is beyond the largest finite one (overflow); both read as 0, as a non-finite value must never
  // come back out in the file.
  if (res.ec != std::errc() || res.ptr != buf + n) return 0;
  if (value == 0) return value;
  return CheckedNearest(buf, n, value);
}

struct FastReal {
  enum Kind { kInvalid, kExact, kSlow } kind;
  double value;
};

// Sixteen to nineteen significant digits (drawings hold many), where the mantissa is too wide for a
// Double. The x87 extended format holds any 64-bit integer and every power of ten up to 10^27
// exactly, so one operation rounds the exact value once, to 64 bits; rounding that again to 53 bits
// gives the correctly rounded Double unless the 11 bits dropped lie within one unit of half-way,
// which is left to from_chars. Only where long double is that format and its precision is known to
// be the full 64 bits (not on Windows, whose runtimes may lower it).
FastReal WideDecimal(uint64_t mantissa, int scale, bool negative) {
#if defined(__x86_64__) && !defined(_WIN32) && !defined(__FAST_MATH__)
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    // The arithmetic must really carry 64 bits: emulators (valgrind) and a lowered x87 precision
    // round long doubles like Doubles, and then only from_chars is right.
    static const bool fullPrecision = [] {
      volatile long double one = 1;
      volatile long double tiny = 0x1p-60L;
      return one + tiny != one;
    }();
    if (!fullPrecision) return {FastReal::kSlow, 0};
    static constexpr long double kPow10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                             1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
                                             1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L};
    const auto m = static_cast<long double>(mantissa);
    const long double wide = scale < 0 ? m / kPow10[-scale] : m * kPow10[scale];
    uint64_t significand;
    std::memcpy(&significand, &wide, sizeof significand);  // the explicit 64-bit significand
    const uint64_t dropped = significand & 0x7FF;
    if (dropped < 0x3FF || dropped > 0x401) {
      const auto value = static_cast<double>(wide);
      return {FastReal::kExact, negative ? -value : value};
    }
  }
#else
  (void)mantissa;
  (void)scale;
  (void)negative;
#endif
  return {FastReal::kSlow, 0};
}

// Checks the real-number grammar on the text after the leading blanks and, in the same pass, reads
// the digits into an integer. When that integer and its power of ten are both exact Doubles
// (below 2^53, at most 10^22), one multiplication or division rounds exactly once, so it gives the
// correctly rounded value that from_chars would; everything else is left to from_chars (kSlow).
FastReal ParseShortDecimal(std::u16string_view t) {
  const char16_t* p = t.data();
  const char16_t* const end = p + t.size();
  const auto digitAt = [&end](const char16_t* q) { return q != end && static_cast<unsigned>(*q - u'0') <= 9; };
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  // Up to 19 digits cannot overflow 64 bits; with more the integer wraps and is not used.
  uint64_t mantissa = 0;
  const char16_t* const wholeStart = p;
  for (; digitAt(p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - u'0');
  std::ptrdiff_t digits = p - wholeStart;
  int scale = 0;  // power of ten of mantissa's last digit
  if (p != end && *p == u'.') {
    const char16_t* const fractionStart = ++p;
    for (; digitAt(p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - u'0');
    digits += p - fractionStart;
    if (p - fractionStart > 400) return {FastReal::kSlow, 0};  // keeps scale far from overflow
    scale = -static_cast<int>(p - fractionStart);
  }
  if (digits == 0) return {FastReal::kInvalid, 0};
  if (p != end && (*p == u'E' || *p == u'e')) {
    ++p;
    bool negativeExponent = false;
    if (p != end && (*p == u'+' || *p == u'-')) negativeExponent = *p++ == u'-';
    if (!digitAt(p)) return {FastReal::kInvalid, 0};
    int exponent = 0;
    for (; digitAt(p); ++p)
      if (exponent < 100000) exponent = exponent * 10 + (*p - u'0');
    scale += negativeExponent ? -exponent : exponent;
  }
  if (p != end) return {FastReal::kInvalid, 0};
  if (digits > 19 || scale < -22 || scale > 22) return {FastReal::kSlow, 0};
  if (mantissa > (uint64_t{1} << 53)) return WideDecimal(mantissa, scale, negative);
  double value = static_cast<double>(mantissa);
  value = scale < 0 ? value / kExactPow10[-scale] : value * kExactPow10[scale];
  return {FastReal::kExact, negative ? -value : value};
}

}  // namespace

int32_t TextToInt(std::u16string_view s) {
  std::size_t i = SkipBlanks(s);
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  const std::u16string_view rest = s.substr(i);
  if (rest.empty()) return 0;

  std::size_t hex_start = 0;
  if (rest[0] == u'$' || rest[0] == u'x' || rest[0] == u'X') {
    hex_start = 1;
  } else if (rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
    hex_start = 2;
  }

  if (hex_start != 0) {
    if (hex_start == rest.size()) return 0;
    uint64_t value = 0;
    for (std::size_t k = hex_start; k < rest.size(); ++k) {
      if (!Is(rest[k], kHexDigit)) return 0;
      value = value * 16 + HexValue(rest[k]);
      if (value > 0xFFFFFFFFu) return 0;
    }
    // A full 32-bit value is a bit pattern; negating it in unsigned arithmetic also covers
    // 80000000, whose signed negation would overflow.
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
  }

  int64_t magnitude = 0;
  for (char16_t c : rest) {
    if (!Is(c, kDigit)) return 0;
    magnitude = magnitude * 10 + (c - u'0');
    if (magnitude > 2147483648LL) return 0;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > 2147483647LL) return 0;
  return static_cast<int32_t>(value);
}

void AppendIntText(std::u16string& out, int32_t n) {
  char buf[12];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  AppendAscii(out, buf, static_cast<std::size_t>(res.ptr - buf));
}

std::u16string IntToText(int32_t n) {
  std::u16string out;
  AppendIntText(out, n);
  return out;
}

double TextToFloat(std::u16string_view s) {
  const std::u16string_view token = s.substr(SkipBlanks(s));
  if (token.empty()) return 0;
  const FastReal fast = ParseShortDecimal(token);
  if (fast.kind == FastReal::kInvalid) return 0;
  if (fast.kind == FastReal::kExact) return fast.value;
  // Numbers in the exchange file are short; only a freak token pays for a heap buffer.
  char small[128];
  if (token.size() <= sizeof small) return ParseRealToken(token, small);
  try {
    std::string large(token.size(), '\0');
    return ParseRealToken(token, large.data());
  } catch (...) {
    return 0;
  }
}

void AppendFloatText(std::u16string& out, double x) {
  char16_t buf[32];
  out.append(buf, FormatGeneral15(x, buf));
}

std::u16string FloatToText(double x) {
  std::u16string out;
  AppendFloatText(out, x);
  return out;
}

void RotatePoint(double px, double py, double cx, double cy, double ang, double& rx, double& ry) {
  double s = 0;
  double c = 0;
  CrSinCos(ang, s, c);
  RotatePoint(px, py, cx, cy, s, c, rx, ry);
}

void RotatePoint(double px, double py, double cx, double cy, double sine, double cosine, double& rx, double& ry) {
  rx = cx + cosine * (px - cx) - sine * (py - cy);
  ry = cy + sine * (px - cx) + cosine * (py - cy);
}

double VectorAngle(double dx, double dy) {
  if (std::fabs(dx) < 1e-14 && std::fabs(dy) < 1e-14) return 0;
  double a = CrAtan2(dy, dx);
  // Tiny negative angles are 0, not just under a full turn.
  if (SameFloat(a, 0)) return 0;
  // The host's full turn is this 15-digit constant, not 2π; angles must match it to the last bit.
  if (a < 0) a += 6.28318530717958;
  return a;
}

double PointDistance(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

namespace {

// Whether the host's code page (CP932) writes c in one byte: ASCII, control characters included
// (the host counts a tab as half-width), and the half-width katakana.
bool OneByteInHostCodePage(char16_t c) { return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F); }

// One character as the host counts it: its first code unit and its bytes in the host's code page
// (a surrogate pair is one character of two).
struct HostChar {
  char16_t c;
  int32_t bytes;
};

bool IsOneOf(char16_t c, std::u16string_view set) { return set.find(c) != std::u16string_view::npos; }

// The host's count of chars[0, end) in half-width units, before the rules for the end of the text.
int32_t ScanHostUnits(const std::vector<HostChar>& chars, std::size_t end) {
  int32_t n = 0;
  std::size_t i = 0;
  while (i < end) {
    if (chars[i].c == u'^' && i + 1 < end) {
      const char16_t x = chars[i + 1].c;
      const bool hasAfter = i + 2 < end;
      const char16_t after = hasAfter ? chars[i + 2].c : u'\0';
      if (IsOneOf(x, u"!#%&*-/\\_")) {
        i += 2;
        continue;
      }
      if (IsOneOf(x, u"cdu") && hasAfter) {
        n += 1;
        i += 3;
        continue;
      }
      if (i > 0 && IsOneOf(x, u"bnoBO") && hasAfter && after != u'^') {
        i += 3;
        continue;
      }
      if (i > 0 && x == u'$' && hasAfter && after >= u'0' && after <= u'9') {
        i += 3;
        continue;
      }
      if (i > 0 && x == u'w' && hasAfter && after == u'^' && i + 3 == end) {
        i += 3;
        continue;
      }
      if (i > 0 && x == u'w' && hasAfter && after != u'^' && chars[i + 2].bytes == 1) {
        std::size_t j = i + 2;
        for (int items = 0; j < end && items < 2 && chars[j].bytes == 1; ++items)
          j += (chars[j].c == u'^' && j + 2 < end && IsOneOf(chars[j + 1].c, u"cdu")) ? 3 : 1;
        i = j;
        continue;
      }
    }
    n += chars[i].bytes;
    ++i;
  }
  return n;
}

// The host's count of a text holding "^", in half-width units, with the rules for its end.
int32_t HostUnits(const std::vector<HostChar>& chars) {
  std::size_t end = chars.size();
  if (end >= 3 && chars[end - 2].c == u'^' && chars[end - 1].c == u'm') end -= 2;
  if (end >= 3 && chars[end - 2].c == u'^' && chars[end - 1].c >= u'1' && chars[end - 1].c <= u'9') {
    const std::size_t rest = end - 2;
    const int32_t back = chars[end - 1].c - u'0';
    const int32_t n = ScanHostUnits(chars, rest);
    int32_t restBytes = 0;
    for (std::size_t k = 0; k < rest; ++k) restBytes += chars[k].bytes;
    return restBytes - back >= 2 ? std::max(0, n - back) : n;
  }
  return ScanHostUnits(chars, end);
}

// The fixed-pitch span: every character as written.
double FixedPitchSpan(std::u16string_view s, double w, double d) {
  double sum = 0;
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (OneByteInHostCodePage(s[i])) {
      sum += w / 2;
      if (i + 1 < n) sum += d / 2;
      continue;
    }
    if (SurrogateKind(s.substr(i, 1)) == 1 && i + 1 < n && SurrogateKind(s.substr(i + 1, 1)) == 2) ++i;
    sum += w;
    if (i + 1 < n) sum += d;
  }
  return sum;
}

}  // namespace

// The host's length of a text, as its own files carry it (a text's direction vector is its end
// point minus its start point), measured in Jw_cad 7.11 on 1,717 texts without an exception.
//
// The host counts a text in half-width units: a character its code page (CP932) writes in one byte
// counts 1 (ASCII, control characters and the half-width katakana), any other 2. Some sequences
// of "^" and the character after it are drawn in the host's own way and counted so. "^" followed
// by:
//   ! # % & * - / \ _      counts 0, anywhere;
//   c d u                  with a character after it: that character counts 1 whatever its width
//                          (drawn small: centred, superscript, subscript, as m^u2 is m²), and the
//                          two marks 0;
//   b n o B O              not first, with a character after it that is not "^": the marks and
//                          that character count 0;
//   $                      not first, with a digit after it: the marks and the digit count 0;
//   w                      not first, with a one-byte character after it that is not "^": the
//                          marks and up to two following one-byte items count 0 (an item is a
//                          character, or ^c, ^d or ^u with its character); "^w^" ending the text
//                          counts 0 too;
// any other "^" counts 1 and the character after it is read anew ("^^u2" is "^" and "^u2").
// At the end of a text, after at least one character: "^m" counts 0; then "^1" to "^9" counts 0,
// and when the bytes before it number N + 2 or more, N more units come off the count of the rest.
//
// n units then measure n (w + d) / 2 less the gap after the last one: d when the n-th byte of the
// text as written (marks included) ends a two-byte character, else d / 2; 0 when n is 0. A text
// without such a sequence is every character as written: full-width characters w + d, one-byte
// ones half that, less the gap after the last. The sizes count with their signs.
double TextSpan(std::u16string_view s, double w, double d) {
  if (s.find(u'^') == std::u16string_view::npos) return FixedPitchSpan(s, w, d);
  std::vector<HostChar> chars;
  chars.reserve(s.size());
  int32_t bytes = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool pair = SurrogateKind(s.substr(i, 1)) == 1 && i + 1 < s.size() && SurrogateKind(s.substr(i + 1, 1)) == 2;
    chars.push_back({s[i], OneByteInHostCodePage(s[i]) ? 1 : 2});
    bytes += chars.back().bytes;
    if (pair) ++i;
  }
  const int32_t units = HostUnits(chars);
  // Every character counted as written: the same sum, rounded the same way, as a text without "^".
  if (units == bytes) return FixedPitchSpan(s, w, d);
  if (units == 0) return 0;
  // Whether the units-th byte is the second of a two-byte character.
  bool trail = false;
  int32_t at = 0;
  for (const HostChar& c : chars) {
    at += c.bytes;
    if (at >= units) {
      trail = c.bytes == 2 && at == units;
      break;
    }
  }
  return units * (w + d) / 2 - (trail ? d : d / 2);
}

bool SameFloat(double a, double b) { return std::fabs(a - b) <= 1e-10; }

int32_t TextLen(std::u16string_view s) { return static_cast<int32_t>(s.size()); }

std::u16string CharAt(std::u16string_view s, int32_t i) {
  if (i < 0 || static_cast<std::size_t>(i) >= s.size()) return std::u16string();
  return std::u16string(1, s[static_cast<std::size_t>(i)]);
}

int32_t TextPos(std::u16string_view sub, std::u16string_view s) {
  if (sub.empty() || s.empty()) return -1;
  const std::size_t at = s.find(sub);
  return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
}

std::u16string TextFrom(std::u16string_view s, int32_t i) {
  if (i < 0) return std::u16string(s);
  if (static_cast<std::size_t>(i) >= s.size()) return std::u16string();
  return std::u16string(s.substr(static_cast<std::size_t>(i)));
}

std::u16string TextMid(std::u16string_view s, int32_t i, int32_t n) {
  if (n < 0) return std::u16string();
  std::size_t start = 0;
  if (i > 0) start = static_cast<std::size_t>(i) < s.size() ? static_cast<std::size_t>(i) : s.size();
  return std::u16string(s.substr(start, static_cast<std::size_t>(n)));
}

std::u16string StripBlanks(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char16_t c : s)
    if (!Is(c, kStripped)) out.push_back(c);
  return out;
}

bool IsHalfWidth(std::u16string_view c) {
  // An ordinal comparison with the one-unit texts " ", "~", "｡" and "ﾟ": a longer text that starts
  // with an upper bound sorts after it.
  if (c.empty() || !Is(c[0], kHalfWidth)) return false;
  return c.size() == 1 || (c[0] != u'~' && c[0] != u'\uFF9F');
}

int32_t SurrogateKind(std::u16string_view c) {
  if (c.empty()) return 0;
  if (c[0] >= 0xD800 && c[0] <= 0xDBFF) return 1;
  if (c[0] >= 0xDC00 && c[0] <= 0xDFFF) return 2;
  return 0;
}

int32_t MakeRGB(int32_t r, int32_t g, int32_t b) {
  // Wrap-around arithmetic, as the components are not masked; unsigned keeps it well defined.
  const uint32_t v = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                     static_cast<uint32_t>(b) * 65536u;
  return static_cast<int32_t>(v);
}

}  // namespace quorrin
