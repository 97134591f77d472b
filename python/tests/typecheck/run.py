#!/usr/bin/env python3
"""mypy (strict, python/mypy.ini) over the package, its tests, the example transforms and the
benchmark's package script, which must pass; then over bad_calls.py, where exactly the lines marked
"# expect: CODE" must fail, each with its code, so that the package's types refuse what they should.

    run.py [PYTHON_WITH_MYPY]   (/usr/bin/python3 by default: Debian's python3-mypy)
"""
import re
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
PYTHON_DIR = HERE.parents[1]
ROOT = PYTHON_DIR.parent


def mypy(python: str, *paths: Path) -> subprocess.CompletedProcess:
    return subprocess.run([python, "-m", "mypy", "--config-file", str(PYTHON_DIR / "mypy.ini"), "--no-error-summary",
                           "--show-error-codes", "--no-color-output", *map(str, paths)], capture_output=True, text=True,
                          cwd=ROOT)


def main() -> int:
    python = sys.argv[1] if len(sys.argv) > 1 else "/usr/bin/python3"
    sources = [PYTHON_DIR / "quorrin", PYTHON_DIR / "tests" / "test_quorrin.py", ROOT / "examples" / "transforms",
               ROOT / "bench" / "package_python_flip.py"]
    clean = mypy(python, *sources)
    if clean.returncode != 0:
        print(clean.stdout + clean.stderr)
        print("mypy: the package, its tests or the examples do not pass")
        return 1
    print(f"mypy: {', '.join(str(p.relative_to(ROOT)) for p in sources)}: no errors")

    bad = HERE / "bad_calls.py"
    expected = {}
    for number, line in enumerate(bad.read_text(encoding="utf-8").splitlines(), start=1):
        m = re.search(r"# expect: ([a-z-]+)$", line)
        if m:
            expected[number] = m.group(1)
    run = mypy(python, bad)
    got = {}
    for m in re.finditer(r"^[^:\n]*bad_calls\.py:(\d+): error: .*\[([\w-]+)\]$", run.stdout, re.M):
        got.setdefault(int(m.group(1)), set()).add(m.group(2))
    problems = [f"line {n}: expected [{code}], mypy said {sorted(got.get(n, [])) or 'nothing'}"
                for n, code in expected.items() if code not in got.get(n, set())]
    problems += [f"line {n}: unexpected {sorted(codes)}" for n, codes in got.items() if n not in expected]
    if problems or not expected:
        print(run.stdout + run.stderr)
        print("\n".join(problems))
        return 1
    print(f"mypy: bad_calls.py: all {len(expected)} marked calls refused, nothing else")
    return 0


if __name__ == "__main__":
    sys.exit(main())
