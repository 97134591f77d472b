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

TEST(FloatToTextReference, HalfWayAndDecadeEdges) {
  // Sixteen-digit decimals ending in 5 land within rounding error of half-way between two 15-digit
  // results; powers of two below 1 include exact ties; powers of ten and their neighbours sit on the
  // switch from one decade (and notation) to the next.
  std::mt19937_64 rng(5151);
  for (int i = 0; i < 200000; ++i) {
    const double sixteen = static_cast<double>((100000000000000 + rng() % 900000000000000) * 10 + 5);
    const double x = sixteen / std::pow(10.0, static_cast<double>(rng() % 31));
    ExpectSame(x);
    ExpectSame(std::nextafter(x, 0.0));
    ExpectSame(-std::nextafter(x, 1e300));
  }
  for (int n = -60; n <= 60; ++n) {
    const double power = std::ldexp(1.0, n);
    for (double x : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300), 3 * power, 5 * power})
      ExpectSame(x);
  }
  for (int e = -12; e <= 17; ++e) {
    double x = std::pow(10.0, static_cast<double>(e));
    for (int step = 0; step < 4; ++step) x = std::nextafter(x, 0.0);
    for (int step = 0; step < 8; ++step, x = std::nextafter(x, 1e300)) {
      ExpectSame(x);
      ExpectSame(x * (1 - 5e-16));
      ExpectSame(x * (1 + 5e-16));
    }
  }
}
