// TextToFloat against an independent reference: std::from_chars on the same text, bit for bit, over
// random texts of the number grammar (short decimals that take the quick path and long or extreme
// ones that do not).
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include "util/MyFunc.h"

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
