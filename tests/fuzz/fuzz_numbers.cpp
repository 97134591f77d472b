// The number conversions of the exchange file checked against an independent reference: the C
// library's printf and strtod/strtoull, and the grammars written out as regular expressions.
//
// One input drives four checks:
//  - its first 8 bytes as the bits of a Double: FloatToText must give exactly the text built from
//    printf's correctly rounded 15 significant digits, and reading that text back must give a Double
//    that formats to the same text again (the two agree to 15 significant digits). The one exception
//    is the sliver just below the largest Double whose 15-digit rounding lies beyond it: that text
//    overflows, and an overflow reads as 0.
//  - its first 4 bytes as an Integer: IntToText must give printf's "%d" and TextToInt must read it back.
//  - the whole input as text, one byte per code unit, and (for an even size) as UTF-16LE code units:
//    TextToFloat and TextToInt must give what the grammar and the C library give, 0 for a text
//    outside the grammar or beyond the range.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "number_reference.h"
#include "util/MyFunc.h"

namespace {

using quorrin::FloatToText;
using quorrin::IntToText;
using quorrin::TextToFloat;
using quorrin::TextToInt;
using quorrin::fuzzref::ExpectedInt;
using quorrin::fuzzref::ExpectedReal;
using quorrin::fuzzref::Narrow;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "numbers: %s\n", what);
    std::abort();
  }
}

// The general format built from printf's digits: 15 significant digits, trailing zeros dropped,
// scientific notation below 1e-4 and from 1e15 on, exponent without "+" or leading zeros.
std::string ExpectedFloatText(double x) {
  if (x == 0) return "0";
  char sci[64];
  std::snprintf(sci, sizeof sci, "%.14e", x);
  std::string s(sci);
  std::string sign;
  if (s[0] == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  const std::size_t e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (exponent < -4 || exponent >= 15) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "E" + std::to_string(exponent);
  }
  if (exponent < 0) return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
  return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

void CheckDouble(double x) {
  const std::u16string text = FloatToText(x);
  if (!std::isfinite(x)) {
    Require(text == u"0", "a non-finite value must be written as 0");
    return;
  }
  const std::string narrow = Narrow(text);
  Require(narrow == ExpectedFloatText(x), "FloatToText differs from printf's 15 digits");
  const double back = TextToFloat(text);
  errno = 0;
  const double reference = std::strtod(narrow.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(reference)) {
    // Only values within half a 15-digit unit of the largest Double round beyond it.
    Require(std::fabs(x) > 1.797693134862315e308, "a text of a finite value overflowed");
    Require(back == 0, "an overflowing text must read as 0");
    return;
  }
  Require(back == reference, "TextToFloat differs from strtod on a written number");
  Require(FloatToText(back) == text, "read-back does not agree to 15 significant digits");
}

void CheckInteger(int32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(n));
  const std::u16string text = IntToText(n);
  Require(Narrow(text) == buf, "IntToText differs from printf");
  Require(TextToInt(text) == n, "TextToInt(IntToText(n)) != n");
}

void CheckText(std::u16string_view text) {
  const std::string narrow = Narrow(text);
  const double real = TextToFloat(text);
  const double expected_real = ExpectedReal(narrow);
  Require(real == expected_real || (std::isnan(real) && std::isnan(expected_real)), "TextToFloat differs from strtod");
  Require(std::isfinite(real), "TextToFloat gave a non-finite value");
  Require(TextToInt(text) == ExpectedInt(narrow), "TextToInt differs from the reference");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size >= sizeof(double)) {
    double x;
    std::memcpy(&x, data, sizeof x);
    CheckDouble(x);
  }
  if (size >= sizeof(int32_t)) {
    int32_t n;
    std::memcpy(&n, data, sizeof n);
    CheckInteger(n);
  }
  std::u16string bytes(data, data + size);
  CheckText(bytes);
  if (size % 2 == 0) {
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    CheckText(units);
  }
  return 0;
}
