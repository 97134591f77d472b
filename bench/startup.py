#!/usr/bin/env python3
"""Whole processes on a small file, side by side: each round runs every given quorrin-flip
(--type lr FILE -o OUT) and, after each, the floor program (floor FILE OUT). A run of a few
milliseconds is mostly the start of a process, so the clock is read right around the start and
the reaping of the child (posix_spawn and wait4: no shell and no /usr/bin/time in between), and
the child's user and system time come from wait4 as well.

Prints per program the median wall time, the median, least and largest of the pairwise wall ratios
(each run against the floor run just after it) and the median CPU time.
usage: python3 bench/startup.py FILE [FLIP...]   (PAIRS=31, WARMUP=3; FLIP defaults to build/bench's;
       the floor is build/bench/bench/quorrin_floor or FLOOR=...; bench/e2e.sh builds both)
       WINE=1 runs every program under wine (Windows builds of both; WINE=/usr/lib/wine/wine64 names
       the loader to use instead), giving it the files as paths on Wine's drive Z:, the Unix root;
       keep a wineserver running (wineserver -p) so that its start is not counted."""
import os, shutil, statistics, sys, tempfile, time


def run(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter_ns() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed with status {status}")
    return wall / 1e9, usage.ru_utime + usage.ru_stime


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    src = os.path.abspath(sys.argv[1])
    flips = sys.argv[2:] or ["build/bench/cli/quorrin-flip"]
    floor = os.environ.get("FLOOR", "build/bench/bench/quorrin_floor")
    pairs = int(os.environ.get("PAIRS", "31"))
    warmup = int(os.environ.get("WARMUP", "3"))
    loader = os.environ.get("WINE", "")
    wine = loader not in ("", "0")
    prefix = [shutil.which("wine" if loader == "1" else loader)] if wine else []
    path = (lambda p: "Z:" + p.replace("/", "\\")) if wine else (lambda p: p)
    with tempfile.TemporaryDirectory() as work:
        outs = [os.path.join(work, f"out{k}") for k in range(len(flips))]
        floor_out = os.path.join(work, "floor.out")
        cmds = [prefix + [os.path.abspath(f), "--type", "lr", path(src), "-o", path(o)] for f, o in zip(flips, outs)]
        floor_cmd = prefix + [os.path.abspath(floor), path(src), path(floor_out)]
        # The first runs bring the programs, their libraries and the file into the page cache.
        for _ in range(warmup):
            for c in cmds:
                run(c)
                run(floor_cmd)
        record = [([], []) for _ in flips]
        for _ in range(pairs):
            for k, c in enumerate(cmds):
                record[k][0].append(run(c))
                record[k][1].append(run(floor_cmd))
    print(f"{os.path.basename(src)}: {os.path.getsize(src)} bytes, {pairs} pairs per program" + (f" under {prefix[0]}" if wine else ""))
    for name, (mine, theirs) in zip(flips, record):
        ratios = [a[0] / b[0] for a, b in zip(mine, theirs)]
        med = lambda rows, i: statistics.median(r[i] for r in rows)
        print(name)
        print(f"  wall   {med(mine, 0) * 1e3:.2f} ms against the floor's {med(theirs, 0) * 1e3:.2f} ms; "
              f"pairwise ratio median {statistics.median(ratios):.3f} ({min(ratios):.3f} to {max(ratios):.3f})")
        print(f"  cpu    {med(mine, 1) * 1e3:.1f} ms against {med(theirs, 1) * 1e3:.1f} ms (user + system)")


main()
