// Correctly rounded atan2, sin, cos and hypot: each returns the Double nearest the exact value (ties
// to the even significand) for every finite argument, and what C's functions return for zeros,
// infinities and NaN. They give the same bits on every build, whatever C library it links, so a text
// turned by the flip is written with the same digits on Linux and on 32-bit Windows.
#pragma once

namespace quorrin {

// The angle of (x, y) from the positive x axis, in [-π, π].
double CrAtan2(double y, double x);
// Sine of x radians.
double CrSin(double x);
// Cosine of x radians.
double CrCos(double x);
// Sine and cosine of x radians, sharing the work of both.
void CrSinCos(double x, double& sine, double& cosine);
// sqrt(x² + y²) without intermediate overflow or underflow.
double CrHypot(double x, double y);

namespace detail {
// The same functions with every argument that reaches the fast path sent to the multi-precision
// path instead, so that tests can check that path on its own.
double CrSinSlow(double x);
double CrCosSlow(double x);
double CrAtan2Slow(double y, double x);
}  // namespace detail

}  // namespace quorrin
