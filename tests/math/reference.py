"""The exact answers the correctly rounded functions of util/correct_math must give, from mpmath
(Debian's python3-mpmath) and Python's integers: the Double nearest the true value, ties to even.

sin, cos and atan2 are evaluated with far more bits than a Double holds (more still for large
arguments, whose reduction by π needs their exponent's worth) and then rounded with integers; a value
that lies closer to a rounding boundary than the evaluation can tell is reported, never guessed.
hypot is rounded exactly from the integer sum of squares."""
import math
import struct

import mpmath
from mpmath import mp

MAX_DOUBLE = struct.unpack("<d", struct.pack("<Q", 0x7FEFFFFFFFFFFFFF))[0]


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


class TooClose(Exception):
    """The value lies too near a rounding boundary for the precision used."""


def nearest(num, den_log2=0, negative=False):
    """The Double nearest num / 2^den_log2 (num >= 0 an integer), ties to even; returns (double,
    distance), distance being |value - nearest halfway point| in units of the last place as a
    fraction num_d / 2^k (returned as a float, for the closeness check)."""
    if num == 0:
        return (-0.0 if negative else 0.0), 1.0
    # value = num × 2^-den_log2; its top bit is 2^top.
    top = num.bit_length() - 1 - den_log2
    lowest = top - 52 if top >= -1022 else -1074
    shift = lowest + den_log2  # drop `shift` bits of num
    if shift <= 0:
        m, rest, half = num << -shift, 0, 1
        exact = True
    else:
        m, rest = num >> shift, num & ((1 << shift) - 1)
        half = 1 << (shift - 1)
        exact = rest == 0
    if not exact and (rest > half or (rest == half and m & 1)):
        m += 1
    # distance of the value from the nearest halfway point, in units in the last place
    if shift <= 0:
        distance = 0.5
    else:
        distance = ((abs(rest - half) << 64) >> shift) / 2.0 ** 64
    value = math.ldexp(m, lowest) if lowest + m.bit_length() <= 1024 else math.inf
    if m.bit_length() + lowest > 1024:
        value = math.inf
    return (-value if negative else value), distance


def round_mpf(v, precision):
    """The Double nearest the mpf v, known to within 2^(16 - precision) of itself."""
    if v == 0:
        raise TooClose("zero")
    negative = v < 0
    sign, man, exp, bc = mpmath.mpf(v)._mpf_
    if exp >= 0:
        num, den = int(man) << exp, 0
    else:
        num, den = int(man), -exp
    value, distance = nearest(num, den, negative)
    # the relative error 2^(16 - precision) is at most 2^(16 - precision + 54) units in the last place
    if distance <= 2.0 ** (70 - precision):
        raise TooClose(f"{v} lies {distance} units from a halfway point")
    return value


def _precision_for(*args):
    extra = 0
    for a in args:
        if a != 0 and math.isfinite(a):
            extra = max(extra, math.frexp(a)[1])
    return 160 + extra


def sin(x):
    if math.isnan(x) or math.isinf(x):
        return math.nan
    if x == 0:
        return x
    p = _precision_for(x)
    with mp.workprec(p):
        return round_mpf(mpmath.sin(mpmath.mpf(x)), p)


def cos(x):
    if math.isnan(x) or math.isinf(x):
        return math.nan
    if x == 0:
        return 1.0
    p = _precision_for(x)
    with mp.workprec(p):
        return round_mpf(mpmath.cos(mpmath.mpf(x)), p)


def atan2(y, x):
    if math.isnan(x) or math.isnan(y):
        return math.nan
    if y == 0 or math.isinf(x) or math.isinf(y) or x == 0:
        return math.atan2(y, x)  # signed zeros, axes and infinities: the C rules, exact cases
    ay, ax = abs(y), abs(x)
    if x > 0 and ay < ax * 2.0 ** -60:
        # atan q = q - q³/3 + …: below q by less than 2^-120 of it. A quotient of two Doubles that is
        # not a halfway point lies at least 2^-108 of itself from one, so atan q rounds as any value
        # just below q does; one that is halfway rounds down. mpmath cannot tell these apart.
        num = int(mpmath.mpf(ay) * mpmath.mpf(2) ** 1074)
        den = int(mpmath.mpf(ax) * mpmath.mpf(2) ** 1074)
        n = 1200 + max(0, den.bit_length() - num.bit_length())
        z, rest = divmod(num << n, den)
        value, _ = nearest(2 * z - 1 if rest == 0 else 2 * z + 1, n + 1)
        return -value if y < 0 else value
    # atan2 depends only on the ratio: the exponents' difference sets how small the result can be.
    p = 160 + abs(math.frexp(y)[1] - math.frexp(x)[1])
    with mp.workprec(p):
        return round_mpf(mpmath.atan2(mpmath.mpf(y), mpmath.mpf(x)), p)


def hypot(x, y):
    if math.isinf(x) or math.isinf(y):
        return math.inf
    if math.isnan(x) or math.isnan(y):
        return math.nan
    # x = a × 2^-1074, y = b × 2^-1074 exactly; hypot² = (a² + b²) × 2^-2148.
    a = abs(int(mpmath.mpf(x) * mpmath.mpf(2) ** 1074))
    b = abs(int(mpmath.mpf(y) * mpmath.mpf(2) ** 1074))
    s = a * a + b * b
    if s == 0:
        return 0.0
    # nearest double to sqrt(s) × 2^-1074: take enough bits of the root, with the exact remainder as a
    # sticky bit (a square root is never exactly halfway unless the root is exact).
    k = max(0, 2 * 130 - s.bit_length())
    k += k & 1
    r = math.isqrt(s << k)  # sqrt(s) × 2^(k/2), floor
    exact = r * r == (s << k)
    num = 2 * r + (0 if exact else 1)  # sticky: a root that is not exact lies strictly above r
    value, _ = nearest(num, k // 2 + 1074 + 1)
    return value
