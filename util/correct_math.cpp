// Correctly rounded atan2, sin, cos and hypot, computed only with IEEE double additions,
// multiplications, divisions and square roots (each correctly rounded, in SSE2 registers on x86, so
// the same on every build) and with integers. No C library function is called for them: every C
// library computes them its own way, and the 32-bit Windows runtime with the x87 instructions
// fpatan and fsincos, whose reduction by a 66-bit π is off in the last digits near multiples of π/2.
//
// How correctness is assured. Every result is the Double nearest the exact value:
// - A fast path evaluates the function in double-double arithmetic (Dekker's exact product with
//   Veltkamp splitting, Knuth's exact sum; no fused multiply-add, and this file is compiled with
//   -ffp-contract=off so that the compiler makes none) together with a proven bound on its error.
//   Sine and cosine reduce the argument by π/2 held to 160 bits (Cody–Waite with exact products) and
//   use sin and cos of j/256 from a table, atan2 uses atan of j/256; the remaining argument is below
//   2^-9, where short Taylor series are accurate to about 2^-69.6 of the result. The bound used is
//   2^-66 of the result, more than ten times the one worked out at each step below.
// - The rounding test: the Double nearest hi + lo - err and the one nearest hi + lo + err are both
//   computed with single correctly rounded additions; rounding is monotonic, so when they are equal
//   the exact value, which lies between, rounds to the same Double. Otherwise the fast answer is
//   not used.
// - The slow path decides with integers: sin and cos reduce the argument by Payne–Hanek with 2048
//   bits of 2/π (enough for the largest exponent and 1000 bits below the point) and sum their Taylor
//   series in fixed point; atan2 sums Euler's series of atan in fixed point from the two exact
//   integer significands. Every truncation is counted in an error bound, and the same rounding test
//   is made on [value - bound, value + bound] with exact integer comparisons; while it cannot decide,
//   the precision doubles. sin, cos and atan of a nonzero Double are transcendental and never lie on
//   a rounding boundary, so some precision always decides; the first attempt carries 160 bits, and
//   the tables allow doubling up to 896 bits (should that ever not decide, the nearest Double of the
//   896-bit value is returned; no argument in the tests has needed a second attempt).
// - Arguments outside the fast path's range: sin and cos of |x| < 2^-27 round to x and 1 (shown at
//   SinCosImpl), |x| >= 2^19 go straight to the exact path; atan2 of a ratio below 2^-62 is decided
//   from the quotient (shown at TinyQuotient) or is π/2 or π.
// - hypot can lie exactly on a boundary (3-4-5 triangles, midpoints), so it is always decided exactly:
//   a candidate from the square root of the scaled sum of squares moves to its neighbour while the
//   exact integer square of a midpoint says so.
// The table of hard cases (tests/math/cases.inc, worked out by tests/math/cases.py with mpmath and
// integers) and the random comparison with mpmath (tests/math/check.py) check all this.
#include "util/correct_math.h"

#include "util/correct_math_tables.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace quorrin {

namespace {

using detail::kAtanTable;
using detail::kHalfPi1;
using detail::kHalfPi2;
using detail::kHalfPi3;
using detail::kPiHi;
using detail::kPiLo;
using detail::kQuarterPi;
using detail::kQuarterPiWords;
using detail::kSinCosTable;
using detail::kThreeQuarterPi;
using detail::kTwoOverPi;
using detail::kTwoOverPiWords;

// ---------------------------------------------------------------------------------------------
// Bits of a Double.

constexpr uint64_t kSignMask = uint64_t{1} << 63;
constexpr uint64_t kInfBits = 0x7FF0000000000000;

uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }
double FromBits(uint64_t b) { return std::bit_cast<double>(b); }
double Abs(double x) { return FromBits(Bits(x) & ~kSignMask); }
bool Negative(double x) { return (Bits(x) >> 63) != 0; }
bool IsNan(double x) { return (Bits(x) & ~kSignMask) > kInfBits; }
bool IsInf(double x) { return (Bits(x) & ~kSignMask) == kInfBits; }
double WithSign(double magnitude, bool negative) { return negative ? -magnitude : magnitude; }
// 2^n for -1022 <= n <= 1023, exactly.
double Pow2(int n) { return FromBits(static_cast<uint64_t>(n + 1023) << 52); }

// m < 2^53 as a Double, from two 32-bit signed halves: a 32-bit x86 build would convert a 64-bit
// integer with the x87 unit (exactly, but outside SSE2).
double ExactDouble(uint64_t m) {
  return static_cast<double>(static_cast<int32_t>(m >> 26)) * 0x1p26 +
         static_cast<double>(static_cast<int32_t>(m & ((uint64_t{1} << 26) - 1)));
}

// A finite x >= 0 as m × 2^e with m < 2^53 (m below 2^52 only for subnormals and zero).
struct Parts {
  uint64_t m;
  int e;
};

Parts Decompose(double x) {
  const uint64_t b = Bits(x) & ~kSignMask;
  const int biased = static_cast<int>(b >> 52);
  const uint64_t fraction = b & ((uint64_t{1} << 52) - 1);
  if (biased == 0) return {fraction, -1074};
  return {fraction | (uint64_t{1} << 52), biased - 1075};
}

// The same with m brought into [2^52, 2^53) (x > 0), for subnormals too.
Parts Normalized(double x) {
  Parts p = Decompose(x);
  const int shift = std::countl_zero(p.m) - 11;
  p.m <<= shift;
  p.e -= shift;
  return p;
}

// ---------------------------------------------------------------------------------------------
// Double-double arithmetic. Every function here is exact as long as nothing overflows or underflows,
// which the fast paths ensure by the ranges they accept.

struct DD {
  double hi;
  double lo;
};

// a + b = hi + lo exactly (Knuth).
DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// Veltkamp's split of a (|a| < 2^995) into two halves of 26 bits each.
void Split(double a, double& high, double& low) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  high = c - (c - a);
  low = a - high;
}

// a × b = hi + lo exactly (Dekker).
DD TwoProd(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, e};
}

// (a.hi + a.lo) + b, renormalised; the error is at most 2^-104 of the larger of |a| and the result.
DD Add(DD a, double b) {
  const DD s = TwoSum(a.hi, b);
  return TwoSum(s.hi, s.lo + a.lo);
}

// An approximation hi + lo of a value, with |value - (hi + lo)| <= err.
struct Approx {
  double hi;
  double lo;
  double err;
};

// The rounding test. The bound is widened so that the two roundings of lo ± bound cannot undo it;
// then RN(hi + (lo - e)) <= RN(value) <= RN(hi + (lo + e)) by monotonicity, and equal ends decide.
bool Decide(const Approx& a, double& out) {
  const double e = a.err * (1 + 0x1p-49) + Abs(a.lo) * 0x1p-49;
  const double down = a.hi + (a.lo - e);
  const double up = a.hi + (a.lo + e);
  if (down != up) return false;
  out = down;
  return true;
}

// The fast paths' bound, relative to the result.
constexpr double kFastRelativeError = 0x1p-66;

// ---------------------------------------------------------------------------------------------
// Natural numbers for the exact paths, in 32-bit limbs, least significant first, without leading
// zero limbs.

class BigNat {
 public:
  BigNat() = default;
  explicit BigNat(uint64_t v) {
    while (v != 0) {
      limbs_.push_back(static_cast<uint32_t>(v));
      v >>= 32;
    }
  }
  // A table of words, most significant first.
  static BigNat FromWords(const uint32_t* words, std::size_t count) {
    BigNat n;
    n.limbs_.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) n.limbs_[count - 1 - i] = words[i];
    n.Trim();
    return n;
  }
  static BigNat PowerOfTwo(int n) {
    BigNat r(1);
    r.ShiftLeft(n);
    return r;
  }

  bool IsZero() const { return limbs_.empty(); }
  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(limbs_.size() * 32) - std::countl_zero(limbs_.back());
  }
  bool Bit(int i) const {
    const auto w = static_cast<std::size_t>(i / 32);
    return w < limbs_.size() && ((limbs_[w] >> (i % 32)) & 1) != 0;
  }
  // Some bit below position i is set.
  bool AnyBitBelow(int i) const {
    const auto whole = static_cast<std::size_t>(i / 32);
    for (std::size_t w = 0; w < whole && w < limbs_.size(); ++w)
      if (limbs_[w] != 0) return true;
    if (whole < limbs_.size() && i % 32 != 0) return (limbs_[whole] & ((uint32_t{1} << (i % 32)) - 1)) != 0;
    return false;
  }
  uint64_t Low64() const {
    uint64_t v = 0;
    if (!limbs_.empty()) v = limbs_[0];
    if (limbs_.size() > 1) v |= static_cast<uint64_t>(limbs_[1]) << 32;
    return v;
  }

  BigNat& ShiftLeft(int bits) {
    if (limbs_.empty() || bits <= 0) return *this;
    const auto whole = static_cast<std::size_t>(bits / 32);
    const auto part = static_cast<unsigned>(bits % 32);
    if (part != 0) {
      uint32_t carry = 0;
      for (uint32_t& limb : limbs_) {
        const uint32_t next = limb >> (32 - part);
        limb = (limb << part) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), whole, 0);
    return *this;
  }
  // Floor of the division by 2^bits.
  BigNat& ShiftRight(int bits) {
    if (bits <= 0) return *this;
    const auto whole = static_cast<std::size_t>(bits / 32);
    if (whole >= limbs_.size()) {
      limbs_.clear();
      return *this;
    }
    limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(whole));
    const auto part = static_cast<unsigned>(bits % 32);
    if (part != 0) {
      for (std::size_t i = 0; i < limbs_.size(); ++i) {
        const uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << (32 - part) : 0;
        limbs_[i] = (limbs_[i] >> part) | high;
      }
    }
    Trim();
    return *this;
  }
  // The value modulo 2^bits.
  BigNat& KeepLowBits(int bits) {
    const auto whole = static_cast<std::size_t>(bits / 32);
    if (whole >= limbs_.size()) return *this;
    limbs_.resize(whole + 1);
    limbs_[whole] &= (uint32_t{1} << (bits % 32)) - 1;
    Trim();
    return *this;
  }

  BigNat& Add(const BigNat& b) {
    if (limbs_.size() < b.limbs_.size()) limbs_.resize(b.limbs_.size(), 0);
    uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const uint64_t t = static_cast<uint64_t>(limbs_[i]) + (i < b.limbs_.size() ? b.limbs_[i] : 0) + carry;
      limbs_[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
    return *this;
  }
  // *this - b, which must not be negative.
  BigNat& Subtract(const BigNat& b) {
    int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      int64_t t = static_cast<int64_t>(limbs_[i]) - (i < b.limbs_.size() ? b.limbs_[i] : 0) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += int64_t{1} << 32;
      limbs_[i] = static_cast<uint32_t>(t);
    }
    Trim();
    return *this;
  }
  BigNat& MultiplySmall(uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint64_t t = static_cast<uint64_t>(limb) * factor + carry;
      limb = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
    Trim();
    return *this;
  }
  // Floor of the division by a small divisor.
  BigNat& DivideSmall(uint32_t divisor) {
    uint64_t rest = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const uint64_t t = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(t / divisor);
      rest = t % divisor;
    }
    Trim();
    return *this;
  }

  friend BigNat Multiply(const BigNat& a, const BigNat& b) {
    BigNat r;
    if (a.IsZero() || b.IsZero()) return r;
    r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        const uint64_t t = static_cast<uint64_t>(a.limbs_[i]) * b.limbs_[j] + r.limbs_[i + j] + carry;
        r.limbs_[i + j] = static_cast<uint32_t>(t);
        carry = t >> 32;
      }
      r.limbs_[i + b.limbs_.size()] = static_cast<uint32_t>(carry);
    }
    r.Trim();
    return r;
  }

  friend int Compare(const BigNat& a, const BigNat& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }

  // floor(a / b) for b > 0, by binary long division.
  friend BigNat Divide(const BigNat& a, const BigNat& b) {
    BigNat quotient;
    BigNat rest;
    for (int i = a.BitLength() - 1; i >= 0; --i) {
      rest.ShiftLeft(1);
      if (a.Bit(i)) {
        if (rest.limbs_.empty()) rest.limbs_.push_back(0);
        rest.limbs_[0] |= 1;
      }
      if (Compare(rest, b) >= 0) {
        rest.Subtract(b);
        quotient.SetBit(i);
      }
    }
    return quotient;
  }

 private:
  void SetBit(int i) {
    const auto w = static_cast<std::size_t>(i / 32);
    if (limbs_.size() <= w) limbs_.resize(w + 1, 0);
    limbs_[w] |= uint32_t{1} << (i % 32);
  }
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<uint32_t> limbs_;
};

// The sign of a × 2^ea - b × 2^eb.
int CompareScaled(BigNat a, int ea, BigNat b, int eb) {
  if (ea > eb) {
    a.ShiftLeft(ea - eb);
  } else {
    b.ShiftLeft(eb - ea);
  }
  return Compare(a, b);
}

// The Double nearest v × 2^e (v > 0), ties to even, subnormals and overflow included.
double NearestOf(const BigNat& v, int e) {
  const int length = v.BitLength();
  const int top = length - 1 + e;  // v × 2^e lies in [2^top, 2^(top+1))
  if (top > 1023) return std::numeric_limits<double>::infinity();
  // Bits below 2^lowest are rounded off: 53 significant bits, or down to 2^-1074 for subnormals.
  const int lowest = top >= -1022 ? top - 52 : -1074;
  const int shift = lowest - e;
  uint64_t m;
  if (shift <= 0) {
    m = v.Low64() << -shift;
  } else {
    BigNat high = v;
    high.ShiftRight(shift);
    m = high.Low64();
    const bool half = v.Bit(shift - 1);
    if (half && (v.AnyBitBelow(shift - 1) || (m & 1) != 0)) ++m;
  }
  // m × 2^lowest with m <= 2^53.
  if (m == 0) return 0;
  if (lowest == -1074 && m <= (uint64_t{1} << 52)) return FromBits(m);  // subnormal, or the smallest normal
  int exponent = lowest;
  if (m == (uint64_t{1} << 53)) {
    m >>= 1;
    ++exponent;
  }
  const int biased = exponent + 1075;
  if (biased >= 2047) return std::numeric_limits<double>::infinity();
  return FromBits((static_cast<uint64_t>(biased) << 52) | (m & ((uint64_t{1} << 52) - 1)));
}

// The rounding test of the exact paths: the value lies in [(v - err) × 2^e, (v + err) × 2^e].
bool DecideBig(const BigNat& v, int e, uint64_t err, double& out) {
  const BigNat bound(err);
  if (Compare(v, bound) <= 0) return false;
  BigNat low = v;
  low.Subtract(bound);
  BigNat high = v;
  high.Add(bound);
  const double a = NearestOf(low, e);
  if (a != NearestOf(high, e)) return false;
  out = a;
  return true;
}

// err × 2^-bits + 1, an error bound of `bits` fewer bits than v, as an integer (bits >= 8).
uint64_t RelativeBound(const BigNat& v, int bits) {
  BigNat b = v;
  b.ShiftRight(bits);
  if (b.BitLength() > 62) return uint64_t{1} << 62;  // not reached: v holds far fewer bits
  return b.Low64() + 1;
}

// The exact paths start with this precision, in bits, and double it while undecided, up to the most
// that the tables of 2/π and π/4 support.
constexpr int kFirstPrecision = 160;
constexpr int kMaxPrecision = 896;

// floor(π/4 × 2^bits), bits <= 1280, below by less than one unit.
BigNat QuarterPi(int bits) {
  BigNat q = BigNat::FromWords(kQuarterPiWords, 40);
  q.ShiftRight(1280 - bits);
  return q;
}

// ---------------------------------------------------------------------------------------------
// Sine and cosine.

// sin(ax) and cos(ax) for 2^-27 <= ax < 2^19 in double-double, with error bounds. Each step's error is
// stated relative to |r| <= 2^-9 + 2^-50 (r the argument left after the table) and the result.
void FastSinCos(double ax, Approx& sine, Approx& cosine) {
  // k = nearest integer to ax × 2/π (below 2^19); t = ax - kπ/2 in double-double.
  double kd = ax * kTwoOverPi;
  kd = (kd + 0x1.8p52) - 0x1.8p52;
  const auto k = static_cast<int32_t>(kd);
  double th = ax;
  double tl = 0;
  double reductionError = 0;
  if (k != 0) {
    // kπ/2 = k·P1 + k·P2 + k·P3 within k·2^-160; the first two products are exact, the third is
    // rounded by less than 2^-141. Each Add errs by at most 2^-104 of |t| + 2^-32, which bounds
    // every partial sum (the parts subtracted after ax - k·P1 are below 2^-33 each).
    const DD p1 = TwoProd(kd, kHalfPi1);
    const DD p2 = TwoProd(kd, kHalfPi2);
    const double p3 = kd * kHalfPi3;
    DD t = TwoSum(ax, -p1.hi);
    t = Add(t, -p1.lo);
    t = Add(t, -p2.hi);
    t = Add(t, -p2.lo);
    t = Add(t, -p3);
    th = t.hi;
    tl = t.lo;
    reductionError = 0x1p-100 * Abs(th) + 0x1p-130;
  }
  const bool negativeT = th < 0;
  if (negativeT) {
    th = -th;
    tl = -tl;
  }
  // t = j/256 + r with |r| <= 1/512 + 2^-50; j <= 202 since t <= π/4 + 2^-50.
  const int j = static_cast<int>(th * 256 + 0.5);
  const DD rs = TwoSum(th, -j * (1.0 / 256));
  const DD r = TwoSum(rs.hi, rs.lo + tl);
  const double rh = r.hi;
  const double rl = r.lo;
  const double r2 = rh * rh;
  // sin r = rh + rl + r³·Ps(r²): the series to r^11 leaves less than 2^-130 |r|; the cubic part, below
  // 2^-20.6 |r|, is computed in double with a relative error below 6·2^-53, so sin r errs by less than
  // 2^-70.6 |r|. The term -r²·rl/2 carries the low part of r into the cube.
  const double ps = -1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 + r2 * (-1.0 / 39916800))));
  const double sinLow = rl + (rh * r2 * ps - 0.5 * r2 * rl);
  // cos r = 1 + cc, cc = -r²/2 + r⁴·Pc(r²): r² exactly from the split product, the quartic part (below
  // 2^-40.5) in double; to r^10 the series leaves less than 2^-130, and cc errs by less than 2^-90.
  const double pc = 1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800)));
  const DD square = TwoProd(rh, rh);
  const double ccHigh = -0.5 * square.hi;
  const double ccLow = -0.5 * square.lo - rh * rl + r2 * r2 * pc;
  // sin t = sa + sa·cc + ca·sin r, cos t = ca + ca·cc - sa·sin r, with sa, ca the table's
  // sin(j/256), cos(j/256) (within 2^-106). The products of the leading parts are exact, the rest are
  // below 2^-19 and rounded to within 2^-82; the sums of the low parts are below 2^-50 of the result.
  const double* tab = kSinCosTable[j];
  const double sah = tab[0], sal = tab[1], cah = tab[2], cal = tab[3];
  const DD saCc = TwoProd(sah, ccHigh);
  const double saCcLow = saCc.lo + sah * ccLow + sal * ccHigh;
  const DD caSr = TwoProd(cah, rh);
  const double caSrLow = caSr.lo + cah * sinLow + cal * rh;
  const DD caCc = TwoProd(cah, ccHigh);
  const double caCcLow = caCc.lo + cah * ccLow + cal * ccHigh;
  const DD saSr = TwoProd(sah, rh);
  const double saSrLow = saSr.lo + sah * sinLow + sal * rh;

  const DD s1 = TwoSum(sah, caSr.hi);
  const DD s2 = TwoSum(s1.hi, saCc.hi);
  double sinHi = s2.hi;
  double sinLo = sal + s1.lo + s2.lo + caSrLow + saCcLow;
  const DD c1 = TwoSum(cah, -saSr.hi);
  const DD c2 = TwoSum(c1.hi, caCc.hi);
  const double cosHi = c2.hi;
  const double cosLo = cal + c1.lo + c2.lo - saSrLow + caCcLow;
  // For j = 0 the sine is sin r (error 2^-70.6 of it); for j >= 1 it is above 2^-8.1 and errs by less
  // than 2^-79, the cosine is above 0.7 and errs by less than 2^-79. Both: below 2^-70 of the result,
  // plus the reduction's error, as |sin'| and |cos'| are at most 1.
  if (negativeT) {
    sinHi = -sinHi;
    sinLo = -sinLo;
  }
  const Approx s{sinHi, sinLo, kFastRelativeError * Abs(sinHi) + reductionError};
  const Approx c{cosHi, cosLo, kFastRelativeError * Abs(cosHi) + reductionError};
  const auto negate = [](Approx a) { return Approx{-a.hi, -a.lo, a.err}; };
  switch (k & 3) {
    case 0:
      sine = s;
      cosine = c;
      break;
    case 1:
      sine = c;
      cosine = negate(s);
      break;
    case 2:
      sine = negate(s);
      cosine = negate(c);
      break;
    default:
      sine = negate(c);
      cosine = s;
      break;
  }
}

// Fixed-point Taylor series Σ (-u)^n / ((2n + offset)! / offset!), u = U × 2^-bits < 1, in units of
// 2^-bits: offset 0 gives cos t, offset 1 gives sin(t)/t for u = t². Each term is truncated twice,
// so the sum errs by at most 2 units a term plus the first omitted term (below one unit).
BigNat AlternatingSeries(const BigNat& u, int bits, uint32_t offset) {
  BigNat positive = BigNat::PowerOfTwo(bits);
  BigNat negative;
  BigNat term = positive;
  for (uint32_t n = 1;; ++n) {
    term = Multiply(term, u);
    term.ShiftRight(bits);
    term.DivideSmall((2 * n - 1 + offset) * (2 * n + offset));
    if (term.IsZero()) break;
    (n % 2 != 0 ? negative : positive).Add(term);
  }
  positive.Subtract(negative);
  return positive;
}

// sin(ax) (or cos(ax) when wantCosine) for a finite ax >= 2^-27, decided with integers.
double SlowSinCos(double ax, bool wantCosine) {
  const Parts x = Decompose(ax);
  const BigNat twoOverPi = BigNat::FromWords(kTwoOverPiWords, 64);
  const BigNat scaled = Multiply(BigNat(x.m), twoOverPi);  // ax × 2/π × 2^(2048 - x.e), less by < 2^(53 + x.e - 2048) of ax·2/π
  double best = 0;
  for (int precision = kFirstPrecision; precision <= kMaxPrecision; precision *= 2) {
    // Q fractional bits of ax × 2/π and its two lowest integer bits (the quadrant). The truncated
    // table errs by less than 2^(53 + e - 2048 + Q) <= 2^-2 units of 2^-Q; with the floor, the true
    // value lies in [F, F + 2) units. Q <= 992 and e <= 971 keep that exponent negative.
    const int q = precision + 96;
    BigNat f = scaled;
    f.ShiftRight(2048 - x.e - q);
    f.KeepLowBits(q + 2);
    BigNat fraction = f;
    fraction.KeepLowBits(q);
    f.ShiftRight(q);
    uint32_t quadrant = static_cast<uint32_t>(f.Low64());
    // t = ±g × 2^-Q × π/2, |t| <= π/4: g counts from the nearer multiple of π/2, within 2 units.
    bool negativeT = false;
    BigNat g = fraction;
    if (fraction.Bit(q - 1)) {
      g = BigNat::PowerOfTwo(q);
      g.Subtract(fraction);
      negativeT = true;
      ++quadrant;
    }
    quadrant &= 3;
    // A Double lies at least about 2^-62 from every multiple of π/2 (in units of the quarter turn),
    // so g has at least Q - 64 bits; fewer would leave too few for the precision sought.
    if (g.BitLength() < precision + 24) continue;
    // t = T × 2^(1 - Q - K) with T = g × floor(π/4 × 2^K): relative error below 2/g + 2^(1-K) <=
    // 2^-(precision + 20).
    const int kBits = precision + 32;
    const BigNat tBig = Multiply(g, QuarterPi(kBits));
    const int tExponent = 1 - q - kBits;
    // u = t² in fixed point with W fractional bits; its error (below 2^-(precision + 18) + 2^-W)
    // moves cos by at most half of it and sin(t)/t by a sixth.
    const int w = precision + 32;
    BigNat u = Multiply(tBig, tBig);
    u.ShiftRight(-2 * tExponent - w);
    const bool useCosine = wantCosine == ((quadrant & 1) == 0);
    // sin(ax) = [sin t, cos t, -sin t, -cos t][quadrant]; cos(ax) = [cos t, -sin t, -cos t, sin t].
    bool negative = quadrant >= 2;
    if (wantCosine && !useCosine) negative = !negative;
    if (!useCosine && negativeT) negative = !negative;
    BigNat v;
    int exponent;
    if (useCosine) {
      // cos t > 0.7: the errors above stay below 2^-(precision + 12) of it.
      v = AlternatingSeries(u, w, 0);
      exponent = -w;
    } else {
      // sin t = t × S with S = sin(t)/t > 0.9: relative errors add, below 2^-(precision + 11).
      v = Multiply(tBig, AlternatingSeries(u, w, 1));
      exponent = tExponent - w;
    }
    double magnitude;
    if (DecideBig(v, exponent, RelativeBound(v, precision + 8), magnitude)) return WithSign(magnitude, negative);
    best = WithSign(NearestOf(v, exponent), negative);
  }
  return best;  // not reached for any Double
}

// sin and cos of x into the non-null targets; slowOnly skips the fast path.
void SinCosImpl(double x, double* sine, double* cosine, bool slowOnly) {
  if (IsNan(x) || IsInf(x)) {
    const double nan = IsNan(x) ? x + x : x - x;
    if (sine != nullptr) *sine = nan;
    if (cosine != nullptr) *cosine = nan;
    return;
  }
  const double ax = Abs(x);
  const bool negative = Negative(x);
  if (ax < 0x1p-27) {
    // 0 < x - sin x < x³/6, less than half the gap below x (2^(e-54) for x in [2^e, 2^(e+1)), e <= -28,
    // and less than half a subnormal step for subnormals): sin x rounds to x. 1 - cos x < x²/2 < 2^-55,
    // a quarter of the gap below 1: cos x rounds to 1. Both hold for ±0 exactly.
    if (sine != nullptr) *sine = x;
    if (cosine != nullptr) *cosine = 1;
    return;
  }
  bool needSine = sine != nullptr;
  bool needCosine = cosine != nullptr;
  if (!slowOnly && ax < 0x1p19) {
    Approx s, c;
    FastSinCos(ax, s, c);
    double v;
    if (needSine && Decide(s, v)) {
      *sine = WithSign(v, negative);
      needSine = false;
    }
    if (needCosine && Decide(c, v)) {
      *cosine = v;
      needCosine = false;
    }
  }
  if (needSine) *sine = negative ? -SlowSinCos(ax, false) : SlowSinCos(ax, false);
  if (needCosine) *cosine = SlowSinCos(ax, true);
}

// ---------------------------------------------------------------------------------------------
// atan2.

// atan(num / den) for 2^-63 < num / den <= 1, both in [2^-10, 2^53], with an error bound.
Approx FastAtan(double num, double den) {
  // q = num/den in double-double: num - p.hi is exact (Sterbenz), q errs by about 2^-105 of itself.
  const double qh = num / den;
  const DD p = TwoProd(qh, den);
  const double ql = ((num - p.hi) - p.lo) / den;
  // atan q = atan c + atan u, c = j/256, u = (q - c) / (1 + qc), |u| <= 2^-9 (1 + 2^-40).
  const int j = static_cast<int>(qh * 256 + 0.5);
  const double c = j * (1.0 / 256);
  DD n = TwoSum(qh, -c);
  n = TwoSum(n.hi, n.lo + ql);
  const DD qc = TwoProd(qh, c);
  DD d = TwoSum(1.0, qc.hi);
  d = TwoSum(d.hi, d.lo + qc.lo + ql * c);
  // u in double-double (errs by about 2^-100 of u): nh - pu.hi is exact (Sterbenz).
  const double uh = n.hi / d.hi;
  const DD pu = TwoProd(uh, d.hi);
  const double ul = (((n.hi - pu.hi) - pu.lo) + n.lo - uh * d.lo) / d.hi;
  // atan u = u + u³·Pa(u²): to u^13 the series leaves less than 2^-130 |u|; the cubic part, below
  // 2^-19.6 |u|, is computed with a relative error below 8·2^-53, so atan u errs by less than 2^-69.6 |u|.
  const double u2 = uh * uh;
  const double pa =
      -1.0 / 3 + u2 * (1.0 / 5 + u2 * (-1.0 / 7 + u2 * (1.0 / 9 + u2 * (-1.0 / 11 + u2 * (1.0 / 13)))));
  const double cubic = uh * u2 * pa - u2 * ul;
  const DD s = TwoSum(kAtanTable[j][0], uh);
  const double lo = kAtanTable[j][1] + s.lo + ul + cubic;
  // For j = 0 the error is below 2^-69.5 of the result; for j >= 1 the result exceeds 2^-8.1 and the
  // error stays below 2^-78.
  return {s.hi, lo, kFastRelativeError * Abs(s.hi)};
}

// The Double nearest atan(num/den) for num/den < 2^-61 (num, den > 0). atan q lies below q by less
// than q³/3 < 2^-122 q. A quotient of two 53-bit integers times a power of two that is not itself a
// point halfway between Doubles lies at least 2^-108 of itself from every such point, so atan q
// rounds as q does, and the division gives that. Halfway points can only be hit in the subnormal
// range (a dyadic quotient has at most 53 significant bits); atan q then rounds to the one below.
double TinyQuotient(double num, double den) {
  const double r = num / den;
  if (r >= 0x1p-1022 || r == 0) return r;
  const uint64_t rBits = Bits(r);  // r = rBits × 2^-1074
  const Parts n = Decompose(num);
  const Parts d = Decompose(den);
  // Was q the point (2·rBits - 1) × 2^-1075, rounded up to even?
  if (CompareScaled(BigNat(n.m), n.e, Multiply(BigNat(2 * rBits - 1), BigNat(d.m)), d.e - 1075) == 0)
    return FromBits(rBits - 1);
  return r;
}

// atan2(ay, x) for finite positive ay and finite nonzero x whose ratio is within 2^±62, decided with
// integers: θ = atan(b/a) with b <= a the exact integers of the two magnitudes at a common exponent,
// by Euler's series atan(b/a) = ab/(a²+b²) × Σ (2n)!!/(2n+1)!! wⁿ, w = b²/(a²+b²) <= 1/2.
double SlowAtan2(double ay, double x) {
  const bool negativeX = Negative(x);
  const double ax = Abs(x);
  const Parts py = Decompose(ay);
  const Parts px = Decompose(ax);
  const int common = py.e < px.e ? py.e : px.e;
  BigNat a(px.m);
  a.ShiftLeft(px.e - common);
  BigNat b(py.m);
  b.ShiftLeft(py.e - common);
  const bool swapped = Compare(b, a) > 0;  // then θ = π/2 - atan(a/b)
  if (swapped) std::swap(a, b);
  const BigNat bb = Multiply(b, b);
  BigNat den = Multiply(a, a);
  den.Add(bb);
  const BigNat num = Multiply(a, b);
  double best = 0;
  for (int precision = kFirstPrecision; precision <= kMaxPrecision; precision *= 2) {
    const int w = precision + 32;
    BigNat shiftedBb = bb;
    shiftedBb.ShiftLeft(w);
    const BigNat wFixed = Divide(shiftedBb, den);  // w within one unit of 2^-W
    // Each term is truncated twice (2 units); the error of w moves the sum by at most
    // Σ n (2n)!!/(2n+1)!! 2^-(n-1) < 4 units; with wn <= 1/2 the terms fall below a unit after W.
    BigNat sum = BigNat::PowerOfTwo(w);
    BigNat term = sum;
    for (uint32_t n = 1;; ++n) {
      term = Multiply(term, wFixed);
      term.ShiftRight(w);
      term.MultiplySmall(2 * n);
      term.DivideSmall(2 * n + 1);
      if (term.IsZero()) break;
      sum.Add(term);
    }
    // ab/(a²+b²) with at least W + 2 bits, within one unit.
    const int s = w + 2 + den.BitLength() - num.BitLength() + 1;
    BigNat shiftedNum = num;
    shiftedNum.ShiftLeft(s);
    const BigNat ratio = Divide(shiftedNum, den);
    // θ0 = ratio × sum × 2^-(s + W), relative error below (2 terms + 9) 2^-W < 2^-(precision + 20).
    const BigNat v = Multiply(ratio, sum);
    const int e = -s - w;
    BigNat z;
    uint64_t err;
    if (!swapped && !negativeX) {
      z = v;
      err = RelativeBound(v, precision + 16);
    } else {
      // π/2 - θ0, π - θ0 or π/2 + θ0 in fixed point with W bits; θ0 <= π/4, the result >= π/4.
      BigNat theta = v;
      theta.ShiftRight(s);
      const uint64_t thetaErr = (uint64_t{1} << 14) + 2;  // 2^-(precision + 20) of θ0 < 1 plus the shift
      BigNat piPart = QuarterPi(w);
      piPart.ShiftLeft(swapped ? 1 : 2);  // π/2 or π, within 2 or 4 units
      if (swapped && negativeX) {
        z = piPart;
        z.Add(theta);
      } else {
        z = piPart;
        z.Subtract(theta);
      }
      err = thetaErr + 4;
    }
    const int zExponent = (!swapped && !negativeX) ? e : -w;
    double result;
    if (DecideBig(z, zExponent, err, result)) return result;
    best = NearestOf(z, zExponent);
  }
  return best;  // not reached for any Double
}

double Atan2Impl(double y, double x, bool slowOnly) {
  if (IsNan(x) || IsNan(y)) return x + y;
  const bool negativeY = Negative(y);
  const bool negativeX = Negative(x);
  const double ay = Abs(y);
  const double ax = Abs(x);
  if (ay == 0) return WithSign(negativeX ? kPiHi : 0.0, negativeY);
  if (ax == 0) return WithSign(kHalfPi1, negativeY);
  if (IsInf(ay)) return WithSign(IsInf(ax) ? (negativeX ? kThreeQuarterPi : kQuarterPi) : kHalfPi1, negativeY);
  if (IsInf(ax)) return WithSign(negativeX ? kPiHi : 0.0, negativeY);

  const bool swapped = ay > ax;
  const double num = swapped ? ax : ay;
  const double den = swapped ? ay : ax;
  const Parts pn = Normalized(num);
  const Parts pd = Normalized(den);
  if (pd.e - pn.e > 62) {
    // q < 2^-62: π/2 ± q and π - q lie within 2^-62 of π/2 and π, which are 0.22 units in the last
    // place from the nearest halfway point: they round as π/2 and π do.
    if (swapped) return WithSign(kHalfPi1, negativeY);
    if (negativeX) return WithSign(kPiHi, negativeY);
    return WithSign(TinyQuotient(num, den), negativeY);
  }
  if (!slowOnly) {
    // Scaled to den in [2^52, 2^53): the ratio is unchanged and nothing underflows.
    const double n = ExactDouble(pn.m) * Pow2(pn.e - pd.e);
    const double d = ExactDouble(pd.m);
    Approx a = FastAtan(n, d);
    if (swapped) {
      const DD t = TwoSum(kHalfPi1, -a.hi);
      a = {t.hi, t.lo + kHalfPi2 - a.lo, a.err + 0x1p-104};
    }
    if (negativeX) {
      const DD t = TwoSum(kPiHi, -a.hi);
      a = {t.hi, t.lo + kPiLo - a.lo, a.err + 0x1p-103};
    }
    double v;
    if (Decide(a, v)) return WithSign(v, negativeY);
  }
  return WithSign(SlowAtan2(ay, x), negativeY);
}

// ---------------------------------------------------------------------------------------------
// hypot.

// The square of the point halfway between c = m × 2^e and its neighbour above (or below), as an
// integer and a power of two.
void HalfwaySquared(const Parts& c, bool above, BigNat& square, int& exponent) {
  uint64_t odd;
  int e;
  if (above) {
    odd = 2 * c.m + 1;
    e = c.e - 1;
  } else if (c.m == (uint64_t{1} << 52) && c.e > -1074) {
    odd = (uint64_t{1} << 54) - 1;  // the gap below a power of two is half as wide
    e = c.e - 2;
  } else {
    odd = 2 * c.m - 1;
    e = c.e - 1;
  }
  square = Multiply(BigNat(odd), BigNat(odd));
  exponent = 2 * e;
}

double NextUp(double x) { return FromBits(Bits(x) + 1); }
double NextDown(double x) { return FromBits(Bits(x) - 1); }

}  // namespace

double CrSin(double x) {
  double s;
  SinCosImpl(x, &s, nullptr, false);
  return s;
}

double CrCos(double x) {
  double c;
  SinCosImpl(x, nullptr, &c, false);
  return c;
}

void CrSinCos(double x, double& sine, double& cosine) { SinCosImpl(x, &sine, &cosine, false); }

double CrAtan2(double y, double x) { return Atan2Impl(y, x, false); }

double CrHypot(double x, double y) {
  if (IsInf(x) || IsInf(y)) return std::numeric_limits<double>::infinity();
  if (IsNan(x) || IsNan(y)) return x + y;
  double a = Abs(x);
  double b = Abs(y);
  if (a < b) std::swap(a, b);
  if (b == 0) return a;
  const Parts pa = Normalized(a);
  const Parts pb = Normalized(b);
  // b < 2^-60 a: a < hypot < a (1 + 2^-121), within half a unit above a.
  if (pa.e - pb.e > 60) return a;
  // The exact square: (A² + B²) × 2^(2·common) with A, B the significands at a common exponent.
  const int common = pb.e;
  BigNat bigA(pa.m);
  bigA.ShiftLeft(pa.e - common);
  const BigNat bigB(pb.m);
  BigNat sum = Multiply(bigA, bigA);
  sum.Add(Multiply(bigB, bigB));
  const int sumExponent = 2 * common;
  // A candidate within a few units: the scaled square root, brought back by two exact or once-rounded
  // multiplications by powers of two.
  const int scale = pa.e + 52;  // a × 2^-scale in [1, 2)
  const double as = ExactDouble(pa.m) * 0x1p-52;
  const double bs = ExactDouble(pb.m) * Pow2(pb.e - scale);
  double c = std::sqrt(as * as + bs * bs);
  const int half = scale / 2;
  c = c * Pow2(half) * Pow2(scale - half);
  if (IsInf(c)) c = std::numeric_limits<double>::max();
  for (;;) {
    BigNat mid;
    int midExponent;
    const Parts pc = Decompose(c);
    HalfwaySquared(pc, true, mid, midExponent);
    const int above = CompareScaled(sum, sumExponent, mid, midExponent);
    if (above > 0 || (above == 0 && (pc.m & 1) != 0)) {
      if (c == std::numeric_limits<double>::max()) return std::numeric_limits<double>::infinity();
      c = NextUp(c);
      continue;
    }
    HalfwaySquared(pc, false, mid, midExponent);
    const int below = CompareScaled(sum, sumExponent, mid, midExponent);
    if (below < 0 || (below == 0 && (pc.m & 1) != 0)) {
      c = NextDown(c);
      continue;
    }
    return c;
  }
}

namespace detail {
double CrSinSlow(double x) {
  double s;
  SinCosImpl(x, &s, nullptr, true);
  return s;
}
double CrCosSlow(double x) {
  double c;
  SinCosImpl(x, nullptr, &c, true);
  return c;
}
double CrAtan2Slow(double y, double x) { return Atan2Impl(y, x, true); }
}  // namespace detail

}  // namespace quorrin
