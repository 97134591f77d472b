#!/usr/bin/env python3
"""The Python benchmark: reading, flipping every text's base point and writing the 1M-entity file,
whole processes side by side in rounds: the quorrin package (bulk flip and a per-text loop), a plain
Python script that splits and joins lines (plain_python_flip.py), and quorrin-flip --type lr; with
FLOOR naming it, also the reference floor (bench/floor.cpp, reading and writing every number). Prints
per program the median wall time and the median of its per-round ratios to the package's bulk run.
usage: [FLOOR=build/release/bench/quorrin_floor] python_pairs.py FILE PYTHON QUORRIN_FLIP [ROUNDS]
PYTHON is the interpreter that has the quorrin package (e.g. build/release/python/venv/bin/python)."""
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


def main() -> int:
    src, python, flip = sys.argv[1], sys.argv[2], sys.argv[3]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    with tempfile.TemporaryDirectory() as tmp:
        out = str(Path(tmp) / "out.txt")
        programs = {
            "package, doc.flip": [python, str(HERE / "package_python_flip.py"), src, out, "bulk"],
            "package, per text": [python, str(HERE / "package_python_flip.py"), src, out, "per-text"],
            "plain Python split/join": [python, str(HERE / "plain_python_flip.py"), src, out],
            "quorrin-flip --type lr": [flip, "--type", "lr", src, "-o", out],
        }
        if os.environ.get("FLOOR"):
            programs["floor"] = [os.environ["FLOOR"], src, out]
        times = {name: [] for name in programs}
        for _ in range(rounds):
            for name, cmd in programs.items():
                start = time.perf_counter()
                subprocess.run(cmd, check=True)
                times[name].append(time.perf_counter() - start)
    base = times["package, doc.flip"]
    print(f"{Path(src).name}, {Path(src).stat().st_size / 1e6:.1f} MB, {rounds} rounds")
    print(f"{'program':28} {'median s':>9} {'ratio to package, doc.flip (median, range)':>44}")
    for name, t in times.items():
        ratios = [a / b for a, b in zip(t, base)]
        print(f"{name:28} {statistics.median(t):9.3f} {statistics.median(ratios):12.2f}"
              f" ({min(ratios):.2f}-{max(ratios):.2f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
