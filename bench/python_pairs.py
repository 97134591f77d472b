#!/usr/bin/env python3
"""The Python benchmark, in pairs of whole processes run one right after the other (the order swapped
every round, so that neither always runs first), the clock read right around each process
(posix_spawn and wait4, as bench/startup.py does):

  import   PYTHON -c pass  against  PYTHON -c "import quorrin": the median of the pairs' differences
           is what importing the package adds to an interpreter's start;
  small    a whole transform on a small file (the host's 333-text sample,
           tests/data/host/sky-factor-table.txt): package_python_flip.py (read, doc.flip("lr"), write)
           against plain_python_flip.py, the split-and-join script authors write today, doing the same
           job: the median of the pairs' ratios;
  big      the same on a large file (bench/gen_big.py 1000000): the package's doc.flip against
           quorrin-flip --type lr, and, once each round, the package's per-text loop and the plain
           script for comparison.

usage: python_pairs.py PYTHON QUORRIN_FLIP [SMALL_FILE [BIG_FILE]]
       PAIRS (41) pairs for import and small, ROUNDS (9) for big, WARMUP (3) rounds first.
PYTHON is the interpreter that has the quorrin package (e.g. build/release/python/venv/bin/python)."""
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


def run(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ)
    _, status, _ = os.wait4(pid, 0)
    wall = (time.perf_counter_ns() - start) / 1e9
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed with status {status}")
    return wall


def pairs(a, b, n, warmup):
    """n pairs of runs of a and b, the order swapped every round; the times of each."""
    for _ in range(warmup):
        run(a)
        run(b)
    ta, tb = [], []
    for k in range(n):
        if k % 2:
            tb.append(run(b))
            ta.append(run(a))
        else:
            ta.append(run(a))
            tb.append(run(b))
    return ta, tb


def report(name, ta, tb, against):
    ratios = [x / y for x, y in zip(ta, tb)]
    print(f"  {name}: median {statistics.median(ta) * 1e3:.2f} ms against {against}'s "
          f"{statistics.median(tb) * 1e3:.2f} ms; pairwise ratio median {statistics.median(ratios):.3f} "
          f"({min(ratios):.3f} to {max(ratios):.3f})")


def main() -> int:
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    python, flip = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    small = sys.argv[3] if len(sys.argv) > 3 else str(HERE.parent / "tests" / "data" / "host" / "sky-factor-table.txt")
    big = sys.argv[4] if len(sys.argv) > 4 else None
    n = int(os.environ.get("PAIRS", "41"))
    rounds = int(os.environ.get("ROUNDS", "9"))
    warmup = int(os.environ.get("WARMUP", "3"))
    package, plain = str(HERE / "package_python_flip.py"), str(HERE / "plain_python_flip.py")
    print(f"load average at the start: {' '.join(f'{x:.2f}' for x in os.getloadavg())}, {os.cpu_count()} cores")

    bare, imported = pairs([python, "-c", "pass"], [python, "-c", "import quorrin"], n, warmup)
    diffs = [b - a for a, b in zip(bare, imported)]
    print(f"import ({n} pairs): bare interpreter {statistics.median(bare) * 1e3:.2f} ms, with import quorrin "
          f"{statistics.median(imported) * 1e3:.2f} ms; pairwise difference median "
          f"{statistics.median(diffs) * 1e3:.2f} ms ({min(diffs) * 1e3:.2f} to {max(diffs) * 1e3:.2f})")

    with tempfile.TemporaryDirectory() as tmp:
        out = str(Path(tmp) / "out.txt")
        print(f"small: {Path(small).name}, {Path(small).stat().st_size} bytes, {n} pairs")
        ta, tb = pairs([python, package, small, out, "bulk"], [python, plain, small, out], n, warmup)
        report("package, doc.flip", ta, tb, "the plain script")
        ta, tb = pairs([python, package, small, out, "per-text"], [python, plain, small, out], n, warmup)
        report("package, per text", ta, tb, "the plain script")
        ta, tb = pairs([flip, "--type", "lr", small, "-o", out], [python, plain, small, out], n, warmup)
        report("quorrin-flip --type lr", ta, tb, "the plain script")
        if big:
            print(f"big: {Path(big).name}, {Path(big).stat().st_size / 1e6:.1f} MB, {rounds} rounds")
            ta, tb = pairs([python, package, big, out, "bulk"], [flip, "--type", "lr", big, "-o", out], rounds, 1)
            report("package, doc.flip", ta, tb, "quorrin-flip")
            ta, tb = pairs([python, package, big, out, "per-text"], [flip, "--type", "lr", big, "-o", out], rounds, 0)
            report("package, per text", ta, tb, "quorrin-flip")
            ta, tb = pairs([python, plain, big, out], [flip, "--type", "lr", big, "-o", out], rounds, 0)
            report("plain script", ta, tb, "quorrin-flip")
    print(f"load average at the end: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
