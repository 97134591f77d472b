// Prints arguments and results of the correctly rounded functions for tests/math/check.py, which
// compares them with mpmath. One line per call: the argument(s), our result and the C library's, as
// 16 hex digits of their bits.
//
//   math_sample FUNCTION COUNT SEED [all|differ]
//
// FUNCTION: sin, cos, atan2, hypot, or sin-slow, cos-slow, atan2-slow (the exact path alone).
// "all" prints every call; "differ" only those where ours and the C library's differ, and at the end
// a line "# N calls, M differ".
#include "util/correct_math.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

std::mt19937_64 rng;

double Uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(rng() >> 11) * 0x1p-53); }

// A finite Double from random bits: every exponent equally likely.
double AnyFinite() {
  for (;;) {
    const double x = std::bit_cast<double>(rng());
    if (std::isfinite(x)) return x;
  }
}

double Nudge(double x, int units) { return std::bit_cast<double>(std::bit_cast<uint64_t>(x) + static_cast<int64_t>(units)); }

// Arguments for sin and cos: the angles a drawing has, every exponent, and near multiples of π/2.
double AngleArgument() {
  const auto kind = rng() % 10;
  if (kind < 4) return Uniform(-8, 8);
  if (kind < 5) return Uniform(-1e6, 1e6);
  if (kind < 8) return AnyFinite();
  if (kind < 9) {
    const double k = static_cast<double>(rng() % (uint64_t{1} << (rng() % 40)));
    return Nudge(k * 1.5707963267948966, static_cast<int>(rng() % 9) - 4);
  }
  return Uniform(-1, 1) * std::ldexp(1.0, -static_cast<int>(rng() % 40));
}

// Pairs for atan2 and hypot: the coordinates of a drawing, every exponent, and near-equal or very
// unequal magnitudes.
void PairArguments(double& y, double& x) {
  const auto kind = rng() % 10;
  if (kind < 5) {
    y = Uniform(-20000, 20000);
    x = Uniform(-20000, 20000);
  } else if (kind < 8) {
    y = AnyFinite();
    x = AnyFinite();
  } else if (kind < 9) {
    x = Uniform(-10, 10);
    y = Nudge(x, static_cast<int>(rng() % 9) - 4) * ((rng() & 1) ? -1 : 1);
  } else {
    x = Uniform(-10, 10);
    y = Uniform(-10, 10) * std::ldexp(1.0, -static_cast<int>(rng() % 80));
  }
}

uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: math_sample FUNCTION COUNT SEED [all|differ]\n");
    return 2;
  }
  const std::string function = argv[1];
  const long long count = std::atoll(argv[2]);
  rng.seed(std::strtoull(argv[3], nullptr, 10));
  const bool onlyDiffer = argc > 4 && std::strcmp(argv[4], "differ") == 0;
  const bool pair = function.rfind("atan2", 0) == 0 || function == "hypot";
  long long differ = 0;
  for (long long i = 0; i < count; ++i) {
    double x = 0;
    double y = 0;
    double ours = 0;
    double libc = 0;
    if (pair) {
      PairArguments(y, x);
      if (function == "atan2") {
        ours = quorrin::CrAtan2(y, x);
        libc = std::atan2(y, x);
      } else if (function == "atan2-slow") {
        ours = quorrin::detail::CrAtan2Slow(y, x);
        libc = std::atan2(y, x);
      } else {
        ours = quorrin::CrHypot(y, x);
        libc = std::hypot(y, x);
      }
    } else {
      x = AngleArgument();
      if (function == "sin") {
        ours = quorrin::CrSin(x);
        libc = std::sin(x);
      } else if (function == "cos") {
        ours = quorrin::CrCos(x);
        libc = std::cos(x);
      } else if (function == "sin-slow") {
        ours = quorrin::detail::CrSinSlow(x);
        libc = std::sin(x);
      } else if (function == "cos-slow") {
        ours = quorrin::detail::CrCosSlow(x);
        libc = std::cos(x);
      } else {
        std::fprintf(stderr, "unknown function %s\n", function.c_str());
        return 2;
      }
    }
    const bool differs = Bits(ours) != Bits(libc) && !(std::isnan(ours) && std::isnan(libc));
    if (differs) ++differ;
    if (onlyDiffer && !differs) continue;
    if (pair) {
      std::printf("%016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", Bits(y), Bits(x), Bits(ours), Bits(libc));
    } else {
      std::printf("%016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", Bits(x), Bits(ours), Bits(libc));
    }
  }
  if (onlyDiffer) std::printf("# %lld calls, %lld differ\n", count, differ);
  return 0;
}
