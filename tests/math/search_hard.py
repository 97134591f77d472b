#!/usr/bin/python3
"""Finds arguments whose exact sin, cos or atan2 lies nearest a point halfway between two Doubles,
among N seeded random ones (angles of a drawing and coordinates up to 2·10^4), with mpmath; prints
the five nearest. cases.py lists what it found.

    search_hard.py sin|cos|atan2 N
"""
import multiprocessing
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference as ref  # noqa: E402

import mpmath  # noqa: E402
from mpmath import mp  # noqa: E402


def nearest_five(task):
    function, arguments = task
    out = []
    for x in arguments:
        with mp.workprec(200):
            if function == "sin":
                v = mpmath.sin(mpmath.mpf(x[0]))
            elif function == "cos":
                v = mpmath.cos(mpmath.mpf(x[0]))
            else:
                v = mpmath.atan2(mpmath.mpf(x[0]), mpmath.mpf(x[1]))
            _, man, exp, _ = v._mpf_
            _, distance = ref.nearest(int(man), -exp)
        out.append((distance, x))
    out.sort()
    return out[:5]


def main():
    function, n = sys.argv[1], int(sys.argv[2])
    r = random.Random(11)
    if function in ("sin", "cos"):
        args = [(r.uniform(-8, 8) if i % 3 else r.uniform(-1e5, 1e5),) for i in range(n)]
    else:
        args = [(r.uniform(-2e4, 2e4), r.uniform(-2e4, 2e4)) for i in range(n)]
    tasks = [(function, args[i:i + 5000]) for i in range(0, n, 5000)]
    with multiprocessing.Pool(2) as pool:
        found = sorted(sum(pool.map(nearest_five, tasks), []))
    for distance, x in found[:5]:
        print(function, distance, [v.hex() for v in x])


if __name__ == "__main__":
    main()
