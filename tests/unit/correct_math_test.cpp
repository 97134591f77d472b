// The correctly rounded functions against a table of hard cases whose expected bits were worked out
// with mpmath and Python's integers (tests/math/cases.py, which wrote tests/math/cases.inc): multiples
// of π/2 and π/4, tiny, subnormal and huge arguments, the largest Double, values within 10^-6 of a
// unit in the last place from a rounding boundary, atan2 on every sign and axis, exact and halfway
// hypotenuses. The random comparison with mpmath is tests/math/check.py.
#include "util/correct_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "util/MyFunc.h"

namespace quorrin {
namespace {

enum class Fn { kSin, kCos, kAtan2, kHypot };

struct Case {
  Fn fn;
  uint64_t a;
  uint64_t b;
  uint64_t want;
  const char* what;
};

constexpr Case kCases[] = {
#include "math/cases.inc"
};

std::string Hex(uint64_t bits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a (0x%016llX)", std::bit_cast<double>(bits), static_cast<unsigned long long>(bits));
  return buf;
}

// The same bits, or both NaN.
::testing::AssertionResult SameDouble(double got, uint64_t want) {
  const double w = std::bit_cast<double>(want);
  if (std::bit_cast<uint64_t>(got) == want || (std::isnan(got) && std::isnan(w))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << Hex(std::bit_cast<uint64_t>(got)) << ", want " << Hex(want);
}

TEST(CorrectMath, HardCasesGiveTheNearestDouble) {
  for (const Case& c : kCases) {
    const double a = std::bit_cast<double>(c.a);
    const double b = std::bit_cast<double>(c.b);
    SCOPED_TRACE(std::string(c.what) + ": arguments " + Hex(c.a) + ", " + Hex(c.b));
    switch (c.fn) {
      case Fn::kSin: {
        EXPECT_TRUE(SameDouble(CrSin(a), c.want));
        double s = 0, co = 0;
        CrSinCos(a, s, co);
        EXPECT_TRUE(SameDouble(s, c.want)) << "CrSinCos";
        break;
      }
      case Fn::kCos: {
        EXPECT_TRUE(SameDouble(CrCos(a), c.want));
        double s = 0, co = 0;
        CrSinCos(a, s, co);
        EXPECT_TRUE(SameDouble(co, c.want)) << "CrSinCos";
        break;
      }
      case Fn::kAtan2:
        EXPECT_TRUE(SameDouble(CrAtan2(a, b), c.want));
        break;
      case Fn::kHypot:
        EXPECT_TRUE(SameDouble(CrHypot(a, b), c.want));
        EXPECT_TRUE(SameDouble(CrHypot(b, -a), c.want)) << "arguments swapped, one negated";
        break;
    }
  }
}

// The exact path alone gives the same answers: it is what decides whenever the fast path cannot.
TEST(CorrectMath, ExactPathAloneGivesTheNearestDouble) {
  for (const Case& c : kCases) {
    const double a = std::bit_cast<double>(c.a);
    const double b = std::bit_cast<double>(c.b);
    SCOPED_TRACE(std::string(c.what) + ": arguments " + Hex(c.a) + ", " + Hex(c.b));
    if (c.fn == Fn::kSin) EXPECT_TRUE(SameDouble(detail::CrSinSlow(a), c.want));
    if (c.fn == Fn::kCos) EXPECT_TRUE(SameDouble(detail::CrCosSlow(a), c.want));
    if (c.fn == Fn::kAtan2) EXPECT_TRUE(SameDouble(detail::CrAtan2Slow(a, b), c.want));
  }
}

// The text of the report: pointing straight up, flipped left-right, its base point moves by the
// cosine of the Double nearest π/2 times its span. The x87 unit's fsincos gives 6.123031769111886e-17.
TEST(CorrectMath, TextPointingUpTurnsByTheExactCosine) {
  const double angle = VectorAngle(0, 1);
  EXPECT_EQ(std::bit_cast<uint64_t>(angle), 0x3FF921FB54442D18u);
  double rx = 0, ry = 0;
  RotatePoint(2, 0, 0, 0, angle, rx, ry);
  EXPECT_EQ(rx, 2 * 6.123233995736766e-17);
  EXPECT_EQ(ry, 2.0);
}

}  // namespace
}  // namespace quorrin
