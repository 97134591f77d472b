// FloatToText against an independent reference: the C library's "%.14e" (15 correctly rounded
// significant digits) laid out by the general-format rules, over values of every shape.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/system.h"
#include "util/MyFunc.h"

namespace {

std::string Reference(double x) {
  if (x == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", x);
  std::string s(buf);
  std::string sign;
  if (s[0] == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  const auto e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (exponent < -4 || exponent >= 15) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "E" + std::to_string(exponent);
  }
  if (exponent < 0) return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  std::string whole = digits.substr(0, std::min<std::size_t>(digits.size(), static_cast<std::size_t>(exponent) + 1));
  whole.append(static_cast<std::size_t>(exponent) + 1 - whole.size(), '0');
  const std::string fraction = digits.size() > static_cast<std::size_t>(exponent) + 1 ? digits.substr(exponent + 1) : "";
  return sign + whole + (fraction.empty() ? "" : "." + fraction);
}

void ExpectSame(double x) {
  ASSERT_EQ(quorrin::platform::ToUtf8(quorrin::FloatToText(x)), Reference(x)) << std::hexfloat << x;
}

}  // namespace

TEST(FloatToTextReference, ValuesOfEveryShape) {
  std::mt19937_64 rng(20261215);
  for (int i = 0; i < 100000; ++i) {
    // Any finite bit pattern: mostly 17 significant digits, every exponent.
    double x;
    do x = std::bit_cast<double>(rng()); while (!std::isfinite(x));
    ExpectSame(x);
    // Values as drawings hold them: a few decimals, integers, scaled across the notation switches.
    const double decimal = static_cast<double>(static_cast<int64_t>(rng() % 2000000001) - 1000000000) /
                           std::pow(10.0, static_cast<double>(rng() % 8));
    ExpectSame(decimal);
    ExpectSame(decimal * 1e-9);
    ExpectSame(decimal * 1e9);
    std::uniform_real_distribution<double> wide(-100000, 100000);
    ExpectSame(wide(rng));
  }
  // Where rounding to 15 digits changes the notation or carries into a new digit.
  for (double x : {999999999999999.5, 999999999999999.4, 1e15, 1e15 - 0.125, 0.0001, 0.0001 * (1 - 1e-16),
                   0.000099999999999999995, 9.99999999999999e-5, 0.1, 0.3, 2.0 / 3, 1e-300, 5e-324, 1.7976931348623157e308,
                   123456789012345.0, 1234567890123456.0, -0.5, -1e-5})
    ExpectSame(x);
}
