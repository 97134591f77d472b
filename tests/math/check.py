#!/usr/bin/python3
"""Checks util/correct_math against mpmath: runs tests/math/math_sample (built with the tests) and
compares every result with the exactly rounded reference of reference.py.

    check.py SAMPLE FUNCTION COUNT SEED [all|differ]

"all" checks every call; "differ" checks only the calls where the C library disagrees with us
(COUNT may then be large) and says, per kind of argument, whose result is the nearest. Fails (exit 1)
on any result of ours that is not the nearest Double, or when the reference cannot decide one."""
import math
import multiprocessing
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402

FUNCTIONS = {
    "sin": reference.sin, "cos": reference.cos, "atan2": reference.atan2, "hypot": reference.hypot,
}


def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or reference.bits(a) == reference.bits(b)


def check(task):
    name, line = task
    fields = [reference.from_bits(int(f, 16)) for f in line.split()]
    args, ours, libc = fields[:-2], fields[-2], fields[-1]
    try:
        want = FUNCTIONS[name](*args)
    except reference.TooClose as e:
        return ("undecided", line, str(e))
    return ("ok" if same(ours, want) else "wrong", line, "libc nearest" if same(libc, want) else "libc not nearest")


def kind(args):
    big = max(abs(a) for a in args if math.isfinite(a)) if args else 0
    if big < 8:
        return "|arguments| < 8"
    if big < 2.0 ** 20:
        return "|arguments| < 2^20"
    return "larger"


def main():
    sample, function, count, seed = sys.argv[1:5]
    mode = sys.argv[5] if len(sys.argv) > 5 else "all"
    name = function.replace("-slow", "")
    out = subprocess.run([sample, function, count, seed, mode], check=True, capture_output=True, text=True).stdout
    lines = [l for l in out.splitlines() if l and not l.startswith("#")]
    summary = [l for l in out.splitlines() if l.startswith("#")]
    with multiprocessing.Pool(int(os.environ.get("QUORRIN_JOBS", "2"))) as pool:
        results = pool.map(check, [(name, l) for l in lines], chunksize=2000)
    wrong = [r for r in results if r[0] == "wrong"]
    undecided = [r for r in results if r[0] == "undecided"]
    for r in (wrong + undecided)[:20]:
        print(f"  {r[0]}: {r[1]} ({r[2]})")
    libc_differs = 0
    kinds = {}
    if mode == "all":
        for r in results:
            fields = r[1].split()
            if fields[-1] != fields[-2]:
                libc_differs += 1
    else:
        libc_differs = len(lines)
    for r in results:
        if r[0] != "ok":
            continue
        fields = [reference.from_bits(int(f, 16)) for f in r[1].split()]
        if reference.bits(fields[-1]) == reference.bits(fields[-2]) or (math.isnan(fields[-1]) and math.isnan(fields[-2])):
            continue
        k = kind(fields[:-2])
        kinds[k] = kinds.get(k, 0) + 1
    print(f"{function}: {len(lines)} results checked against mpmath, {len(wrong)} not the nearest, "
          f"{len(undecided)} undecided by the reference; the C library differs on {libc_differs}"
          + (f" ({summary[0][2:]})" if summary else ""))
    for k, n in sorted(kinds.items()):
        print(f"  C library differs, ours the nearest: {n} with {k}")
    return 1 if wrong or undecided else 0


if __name__ == "__main__":
    sys.exit(main())
