#!/usr/bin/env python3
"""Golden runs of the example transforms: each folder here holds NAME.py, NAME.bat, input.txt and
expected.txt. The input is copied to a scratch JWC_TEMP.TXT, `python NAME.py JWC_TEMP.TXT` runs in
that folder as the batch file runs it in the host's, and the file must then hold expected.txt's bytes.
The batch file must be CP932 with CR LF and carry the REM # lines the host reads.

    run_examples.py [--flip PATH_TO_QUORRIN_FLIP]

With --flip, the flip_lr example's expected bytes must also be what quorrin-flip --type lr writes.
Run it with the Python that has the quorrin package installed.
"""
import argparse
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent


def check_batch(bat: Path, script: str) -> "list[str]":
    data = bat.read_bytes()
    problems = []
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError:
        return [f"{bat.name} is not CP932"]
    lines = text.split("\r\n")
    if lines[-1] != "" or any("\n" in line or "\r" in line for line in lines):
        problems.append(f"{bat.name}: every line must end with CR LF")
    for directive in ("REM #jww", "REM #cd", "REM #e"):
        if directive not in lines:
            problems.append(f"{bat.name}: no '{directive}' line")
    if not any(script in line and not line.startswith(("REM", "@REM")) for line in lines):
        problems.append(f"{bat.name} does not run {script}")
    return problems


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--flip", type=Path)
    args = ap.parse_args()
    failed = 0
    examples = sorted(d for d in HERE.iterdir() if (d / "input.txt").is_file())
    for folder in examples:
        name = folder.name
        problems = check_batch(folder / f"{name}.bat", f"{name}.py")
        expected = (folder / "expected.txt").read_bytes()
        with tempfile.TemporaryDirectory() as tmp:
            target = Path(tmp) / "JWC_TEMP.TXT"
            shutil.copyfile(folder / "input.txt", target)
            run = subprocess.run([sys.executable, str(folder / f"{name}.py"), "JWC_TEMP.TXT"], cwd=tmp,
                                 capture_output=True, text=True)
            if run.returncode != 0:
                problems.append(f"exit status {run.returncode}: {run.stderr.strip()}")
            elif target.read_bytes() != expected:
                problems.append("JWC_TEMP.TXT differs from expected.txt")
            if name == "flip_lr" and args.flip:
                out = Path(tmp) / "flip.out"
                subprocess.run([str(args.flip), "--type", "lr", str(folder / "input.txt"), "-o", str(out)], check=True)
                if out.read_bytes() != expected:
                    problems.append("quorrin-flip --type lr writes other bytes")
        print(f"{name}: {'ok' if not problems else 'FAILED'}")
        for p in problems:
            print(f"  {p}")
        failed += bool(problems)
    print(f"examples: {len(examples) - failed} of {len(examples)} passed")
    return 1 if failed or not examples else 0


if __name__ == "__main__":
    sys.exit(main())
