#!/usr/bin/python3
"""Writes tests/math/cases.inc, the table of hard cases for tests/unit/correct_math_test.cpp: every
expected bit pattern is worked out here with mpmath and Python's integers (reference.py), outside the
code under test.

    /usr/bin/python3 tests/math/cases.py > tests/math/cases.inc
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference as ref  # noqa: E402
from reference import bits, from_bits  # noqa: E402

import mpmath  # noqa: E402
from mpmath import mp  # noqa: E402

MAX = ref.MAX_DOUBLE
TRUE_MIN = from_bits(1)
MIN_NORMAL = from_bits(1 << 52)
INF = math.inf
NAN = math.nan


def up(x, n=1):
    return from_bits(bits(x) + n)


def nearest_multiple(k, of_quarter_turns):
    """The Double nearest k × π/2 (or k × π/4)."""
    with mp.workprec(400):
        return float(k * mp.pi / (2 if of_quarter_turns else 4))


rows = []
H = float.fromhex


def add(function, args, note):
    f = {"sin": ref.sin, "cos": ref.cos, "atan2": ref.atan2, "hypot": ref.hypot}[function]
    want = f(*args)
    a = list(args) + [0.0] * (2 - len(args))
    rows.append((function, a[0], a[1], want, note))


def distance_note(function, args):
    """How near a halfway point the exact value lies, in units in the last place."""
    with mp.workprec(400):
        if function == "sin":
            v = mpmath.sin(mpmath.mpf(args[0]))
        elif function == "cos":
            v = mpmath.cos(mpmath.mpf(args[0]))
        else:
            v = mpmath.atan2(mpmath.mpf(args[0]), mpmath.mpf(args[1]))
        sign, man, exp, bc = v._mpf_
        _, d = ref.nearest(int(man), -exp) if exp < 0 else ref.nearest(int(man) << exp)
    return f"{d:.3g} ulp from a halfway point"


# sin and cos: zeros, infinities, NaN; tiny arguments on both sides of 2^-27; subnormals.
for x in (0.0, -0.0, INF, -INF, NAN, TRUE_MIN, -TRUE_MIN, MIN_NORMAL, from_bits((1 << 52) - 1), 2.0 ** -27,
          up(2.0 ** -27, -1), 2.0 ** -26, -(2.0 ** -26), 1e-8, 2.0 ** -30 * 3):
    add("sin", [x], "zero, infinity, NaN, tiny or subnormal")
    add("cos", [x], "zero, infinity, NaN, tiny or subnormal")
# Multiples of π/2 and π/4 as Doubles, and their neighbours: the reduction's hardest work.
for k in (1, 2, 3, 4, 5, 6, 7, 8, 100, 1000, 12345, 1 << 20, 1 << 30, 1 << 40):
    for quarter in (True, False):
        x = nearest_multiple(k, quarter)
        for y in (x, up(x), up(x, -1), -x):
            add("sin", [y], f"near {k} x pi/{2 if quarter else 4}")
            add("cos", [y], f"near {k} x pi/{2 if quarter else 4}")
# Huge arguments, the largest Double, and the Double known to lie closest to a multiple of π/2.
for x in (2.0 ** 19, up(2.0 ** 19, -1), 1e6, 1e22, 2.0 ** 52 + 1, 2.0 ** 63, 1e100, 1e300, MAX, -MAX,
          6381956970095103 * 2.0 ** 797, 5.319372648326541e+255):
    add("sin", [x], "huge")
    add("cos", [x], "huge")
# Values that lie nearest a rounding boundary among 150,000 random arguments per function, found by
# search_hard.py (measured again here, in the note).
for x in ('0x1.03db9c8444162p+16', '-0x1.db7ce38fc0040p+10', '-0x1.c6a66acfe8030p+13', '0x1.34e57255fb9c0p-2',
          '-0x1.1d6797a727a0ap+16'):
    add("sin", [H(x)], distance_note("sin", [H(x)]))
for x in ('-0x1.11173e8d898fcp+2', '0x1.8091afab33330p+12', '-0x1.4d943ab8b7248p+1', '-0x1.7cd66456f2710p+13',
          '-0x1.93ceb78f67530p+1'):
    add("cos", [H(x)], distance_note("cos", [H(x)]))

# atan2 on every sign and axis: zeros, infinities, NaN, each in both signs, against each other and
# against finite values of both signs.
specials = (0.0, -0.0, 1.0, -1.0, INF, -INF, NAN, TRUE_MIN, -MAX)
for y in specials:
    for x in specials:
        add("atan2", [y, x], "signs, axes, infinities, NaN")
# Equal and opposite magnitudes, tiny and huge ratios, subnormal results, exact halfway quotients.
for y, x in ((1.0, 1.0), (-1.0, 1.0), (1.0, -1.0), (-1.0, -1.0), (MAX, MAX), (TRUE_MIN, TRUE_MIN),
             (1.0, 3.0), (3.0, 1.0), (1.0, 2.0 ** 61), (1.0, 2.0 ** 63), (1.0, -(2.0 ** 63)), (2.0 ** 63, 1.0),
             (2.0 ** 63, -1.0), (1e-300, 1e10), (TRUE_MIN, 2.0), (3 * TRUE_MIN, 2.0), (5 * TRUE_MIN, 2.0),
             (3 * TRUE_MIN, -2.0), (-(3 * TRUE_MIN), 2.0), (1.0, MAX), (MIN_NORMAL, 4.0), (TRUE_MIN, MAX),
             (MAX, TRUE_MIN), (-MAX, -TRUE_MIN), (1e-320, 1e-310), (0.5, 1.0 + 2.0 ** -52)):
    add("atan2", [y, x], "ratio extremes, subnormal results, halfway quotients")
for y, x in (('-0x1.87a8626c0e4e8p+13', '0x1.37dc89d104c50p+10'), ('0x1.031ee753f3a30p+12', '0x1.10070dbafb5f4p+14'),
             ('0x1.fa9300e171da0p+10', '-0x1.4e0b75158b4eap+12'), ('0x1.8a81f6ec32788p+13', '0x1.045ee23d6be38p+14'),
             ('0x1.d6819a40a801cp+12', '0x1.5768b622e7c90p+13')):
    add("atan2", [H(y), H(x)], distance_note("atan2", [H(y), H(x)]))

# hypot: infinities beat NaN, zeros, overflow to infinity and just not, subnormals, exact results, and
# Pythagorean triples whose hypotenuse is an odd 54-bit integer: exactly halfway, ties to even.
for x, y in ((INF, NAN), (NAN, -INF), (NAN, 1.0), (0.0, -0.0), (-3.0, 0.0), (3.0, 4.0), (-3.0, -4.0),
             (MAX, MAX), (MAX, 1.0), (MAX / 2, MAX / 2), (1e308, 1e308), (TRUE_MIN, TRUE_MIN),
             (3 * TRUE_MIN, 4 * TRUE_MIN), (MIN_NORMAL, MIN_NORMAL), (1.0, 2.0 ** -27), (1.0, 2.0 ** -26),
             (1.0, 2.0 ** -60), (1.0, 2.0 ** -61), (1.0, 1.0), (1e200, 1e-200), (MAX, TRUE_MIN)):
    add("hypot", [x, y], "special values, overflow, subnormals, exact results")
# p² + q² just above 2^53 and odd, with both legs p² - q² and 2pq below 2^53.
found = 0
for d in range(1, 1 << 20, 2):
    q = math.isqrt(((1 << 53) - d * d) // 2) - d
    while (q + d) ** 2 + q * q <= 1 << 53:
        q += 1
    p = q + d
    c, a, b = p * p + q * q, p * p - q * q, 2 * p * q
    if a < (1 << 53) and b < (1 << 53):
        add("hypot", [float(a), float(b)], f"{a}^2 + {b}^2 = {c}^2, halfway between Doubles")
        found += 1
        if found == 6:
            break
assert found == 6
# A hypotenuse of a scaled triple that is exact: 2^-1074 times 3, 4, 5 and times a large triple.
add("hypot", [3 * 2.0 ** 900, 4 * 2.0 ** 900], "exact, large")

print("// Generated by tests/math/cases.py (mpmath and Python integers); do not edit.")
print("// {function, first argument, second argument, expected result}, as bits; then what the case tests.")
for function, a, b, want, note in rows:
    print(f'{{Fn::k{function.capitalize()}, 0x{bits(a):016X}u, 0x{bits(b):016X}u, 0x{bits(want):016X}u, "{note}"}},')
