// TextToFloat against an independent reference: std::from_chars on the same text, bit for bit, over
// random texts of the number grammar (short decimals that take the quick path and long or extreme
// ones that do not).
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "util/MyFunc.h"
#include "util/nearest_double.h"

namespace {

double Reference(const std::string& text) {
  const std::string body = !text.empty() && text[0] == '+' ? text.substr(1) : text;
  double v = 0;
  const auto r = std::from_chars(body.data(), body.data() + body.size(), v);
  if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return 0;
  return v;
}

std::string RandomNumberText(std::mt19937_64& rng) {
  auto below = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  auto digits = [&](unsigned count) {
    std::string s;
    for (unsigned i = 0; i < count; ++i) s += static_cast<char>('0' + below(10));
    return s;
  };
  std::string s;
  switch (below(3)) {
    case 1: s += '-'; break;
    case 2: s += '+'; break;
    default: break;
  }
  // Lengths around the 15 to 19 digits where the quick path ends, and leading zeros.
  const unsigned whole = below(4) == 0 ? below(24) : below(8);
  const unsigned fraction = below(4) == 0 ? below(24) : below(10);
  if (below(8) == 0) s += "000";
  s += digits(whole);
  if (fraction > 0 || below(4) == 0) s += '.' + digits(fraction);
  if (whole == 0 && fraction == 0) s += digits(1 + below(3));
  if (below(3) == 0) {
    s += below(2) ? 'e' : 'E';
    if (below(2)) s += below(2) ? '-' : '+';
    s += std::to_string(below(5) == 0 ? below(400) : below(30));
  }
  return s;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

TEST(TextToFloatReference, RandomNumberTextsMatchFromChars) {
  std::mt19937_64 rng(151226);
  for (int i = 0; i < 2000000; ++i) {
    const std::string text = RandomNumberText(rng);
    ASSERT_EQ(std::bit_cast<uint64_t>(quorrin::TextToFloat(Widen(text))), std::bit_cast<uint64_t>(Reference(text)))
        << text;
  }
}

TEST(TextToFloatReference, EdgesOfTheQuickPath) {
  // 2^53 and its neighbours, 10^22 and 10^23, 19 and 20 significant digits, negative zero, and a
  // power beyond 10^22 that an exact mantissa cannot carry into the quick path.
  for (const char* text : {"9007199254740992", "9007199254740993", "9007199254740991e1", "1e22", "1e23", "1e-22",
                           "1e-23", "9999999999999999999", "99999999999999999999", "1234567890123456789e-22",
                           "-0", "-0.0e-400", "0e99999", "3e-324", "2e-324", "1e308", "1e309", "0.1e23",
                           "4.35", "-17.000000000000001", "123456789012345678901234567890e-30"})
    EXPECT_EQ(std::bit_cast<uint64_t>(quorrin::TextToFloat(Widen(text))), std::bit_cast<uint64_t>(Reference(text)))
        << text;
}

namespace {

// The digits and power of ten of a number text of RandomNumberText's grammar, for NearestDouble.
void DigitsAndPower(const std::string& text, std::string& digits, int64_t& exp10) {
  digits.clear();
  exp10 = 0;
  bool fraction = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      fraction = true;
      continue;
    }
    if (fraction) --exp10;
    if (!digits.empty() || text[i] != '0') digits += text[i];
  }
  if (i < text.size()) exp10 += std::stoll(text.substr(i + 1));
}

double Step(double x, int64_t ulps) { return std::bit_cast<double>(std::bit_cast<uint64_t>(x) + ulps); }

}  // namespace

TEST(NearestDouble, FindsTheNearestFromACandidateSomeUnitsOff) {
  std::mt19937_64 rng(20261217);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string text = RandomNumberText(rng);
    const double exact = std::fabs(quorrin::TextToFloat(Widen(text)));
    if (exact == 0 || !std::isfinite(Step(exact, 3)) || std::bit_cast<uint64_t>(exact) < 4) continue;
    std::string digits;
    int64_t exp10 = 0;
    DigitsAndPower(text, digits, exp10);
    for (int64_t off : {-3, -1, 1, 3}) {
      ASSERT_EQ(std::bit_cast<uint64_t>(quorrin::detail::NearestDouble(digits, exp10, Step(exact, off))),
                std::bit_cast<uint64_t>(exact))
          << text << " from " << off << " units off";
    }
    ++checked;
  }
  EXPECT_GT(checked, 100000);
}

TEST(NearestDouble, HardTextsReadAsTheirNearestDouble) {
  // Bit patterns worked out with exact rational arithmetic, independently of any C++ library: texts
  // that 32-bit Windows' from_chars read one unit off, halfway cases that round to even, 800 and more
  // digits, the smallest subnormal and the largest Double.
  struct Row {
    const char* text;
    uint64_t bits;
  } rows[] = {
      {"60578.517450287E29", 5112336326256186641u},
      {"9007199254740993", 0x4340000000000000u},            // halfway, to even (down)
      {"9007199254740995", 0x4340000000000002u},            // halfway, to even (up)
      {"9007199254740993.000000000000000000001", 0x4340000000000001u},
      {"2.2250738585072011e-308", 0x000FFFFFFFFFFFFFu},     // the largest subnormal
      {"2.2250738585072012e-308", 0x0010000000000000u},     // the smallest normal
      {"4.9406564584124654e-324", 0x0000000000000001u},
      {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFFu},
      {"1.7976931348623158e308", 0x7FEFFFFFFFFFFFFFu},
      {"8.98846567431158e307", 0x7FE0000000000000u},
  };
  for (const Row& row : rows)
    EXPECT_EQ(std::bit_cast<uint64_t>(quorrin::TextToFloat(Widen(row.text))), row.bits) << row.text;
  // Past 800 digits only whether any further digit is non-zero counts: here it decides the halfway case.
  const std::string zeros(900, '0');
  EXPECT_EQ(std::bit_cast<uint64_t>(quorrin::TextToFloat(Widen("9007199254740993." + zeros + "1"))), 0x4340000000000001u);
  EXPECT_EQ(std::bit_cast<uint64_t>(quorrin::TextToFloat(Widen("9007199254740993" + zeros + "e-900"))), 0x4340000000000000u);
}
