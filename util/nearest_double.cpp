// Why this exists: std::from_chars is correctly rounded where the C++ library uses its own exact
// algorithm, but the 32-bit Windows build's library falls back to a C runtime routine that is off
// by one unit in the last place on some texts with many digits or a large exponent (seen for
// "60578.517450287E29"). A drawing read there would then be written back with other digits than
// on Linux. Its result is only a candidate here; integers decide.
#include "util/nearest_double.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace quorrin::detail {

namespace {

// A natural number in 32-bit limbs, least significant first, without leading zero limbs.
class BigNat {
 public:
  explicit BigNat(uint64_t v) {
    while (v != 0) {
      limbs_.push_back(static_cast<uint32_t>(v));
      v >>= 32;
    }
  }

  void MultiplyAdd(uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (uint32_t& limb : limbs_) {
      const uint64_t t = static_cast<uint64_t>(limb) * factor + carry;
      limb = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }

  void MultiplyPow5(int64_t n) {
    constexpr uint32_t kPow5_13 = 1220703125;  // the largest power of 5 below 2^32
    for (; n >= 13; n -= 13) MultiplyAdd(kPow5_13, 0);
    uint32_t rest = 1;
    for (; n > 0; --n) rest *= 5;
    if (rest != 1) MultiplyAdd(rest, 0);
  }

  void ShiftLeft(int64_t bits) {
    if (limbs_.empty() || bits <= 0) return;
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
  }

  friend int Compare(const BigNat& a, const BigNat& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }

 private:
  std::vector<uint32_t> limbs_;
};

// x = significand × 2^exponent for a finite x ≥ 0, the significand an integer below 2^53.
struct Decomposed {
  uint64_t significand;
  int64_t exponent;
};

Decomposed Decompose(double x) {
  const auto bits = std::bit_cast<uint64_t>(x);
  const auto biased = static_cast<int64_t>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) return {fraction, -1074};  // zero and the subnormals
  return {fraction | (uint64_t{1} << 52), biased - 1075};
}

// The sign of digits × 10^exp10 minus the point halfway between x and the next Double up,
// (2·significand + 1) × 2^(exponent − 1).
int CompareWithHalfwayAbove(const BigNat& digits, int64_t exp10, double x) {
  const Decomposed d = Decompose(x);
  BigNat value = digits;
  BigNat halfway(2 * d.significand + 1);
  // digits × 5^exp10 × 2^exp10 against halfway × 2^(exponent − 1): the powers of 5 go to the side
  // where they multiply, then both sides are brought to the same power of 2.
  if (exp10 >= 0) {
    value.MultiplyPow5(exp10);
  } else {
    halfway.MultiplyPow5(-exp10);
  }
  const int64_t shift = exp10 - (d.exponent - 1);
  if (shift > 0) {
    value.ShiftLeft(shift);
  } else {
    halfway.ShiftLeft(-shift);
  }
  return Compare(value, halfway);
}

double NextUp(double x) { return std::bit_cast<double>(std::bit_cast<uint64_t>(x) + 1); }
double NextDown(double x) { return std::bit_cast<double>(std::bit_cast<uint64_t>(x) - 1); }
bool EvenSignificand(double x) { return (Decompose(x).significand & 1) == 0; }

}  // namespace

double NearestDouble(std::string_view digits, int64_t exp10, double candidate) {
  // Every point halfway between two Doubles has at most 767 significant digits; 800 digits and a
  // final 1 standing for any non-zero digits dropped decide every comparison as all of them would.
  constexpr std::size_t kKept = 800;
  std::string_view kept = digits;
  bool droppedNonZero = false;
  if (digits.size() > kKept) {
    kept = digits.substr(0, kKept);
    droppedNonZero = digits.find_first_not_of('0', kKept) != std::string_view::npos;
    exp10 += static_cast<int64_t>(digits.size() - kKept);
  }
  BigNat value(0);
  for (char c : kept) value.MultiplyAdd(10, static_cast<uint32_t>(c - '0'));
  if (droppedNonZero) {
    value.MultiplyAdd(10, 1);
    exp10 -= 1;
  }

  double x = candidate;
  while (std::isfinite(x)) {
    const int above = CompareWithHalfwayAbove(value, exp10, x);
    if (above > 0 || (above == 0 && !EvenSignificand(x))) {
      x = NextUp(x);
      continue;
    }
    if (x > 0) {
      const double below = NextDown(x);
      const int under = CompareWithHalfwayAbove(value, exp10, below);
      if (under < 0 || (under == 0 && EvenSignificand(below))) {
        x = below;
        continue;
      }
    }
    break;
  }
  return x;
}

}  // namespace quorrin::detail
