#!/usr/bin/env python3
"""What transform authors write today, for the Python benchmark: flip every text's base point
left-right by splitting the exchange file's lines on blanks and joining them again. It decodes with
replacement characters, counts every character as one (no half-width rule, no special sequences),
ignores the group's scale and bz, and writes numbers with Python's own 15-digit format: the usual
shortcuts, which make it faster, not slower, than a correct one.
usage: plain_python_flip.py IN OUT"""
import math
import sys

KINDS = ("ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2")


def main() -> None:
    src, dst = sys.argv[1], sys.argv[2]
    data = open(src, "rb").read()
    utf8 = data.startswith(b"\xef\xbb\xbf")
    text = data.decode("utf-8-sig" if utf8 else "cp932", errors="replace")
    widths, heights, gaps = [0.0] * 11, [0.0] * 11, [0.0] * 11
    w = h = d = 0.0
    code = 0
    out = ["hd"]
    for line in text.splitlines():
        t = line.split(" ")
        k = t[0]
        if k in ("hcw", "hch", "hcd"):
            table = {"hcw": widths, "hch": heights, "hcd": gaps}[k]
            for i, v in enumerate(t[1:11], start=1):
                table[i] = float(v)
            continue
        if k.startswith("h") or k.startswith("file="):
            continue
        if k.startswith("cn") and not k.startswith('cn"'):
            if k == "cn0":
                w, h, d = float(t[1]), float(t[2]), float(t[3])
            elif k[2:].isdigit():
                n = int(k[2:])
                w, h, d = widths[n], heights[n], gaps[n]
            out.append(line)
            continue
        if k.startswith("cc") and k[2:].isdigit():
            code = int(k[2:])
            continue
        if k in KINDS and len(t) >= 5:
            x, y, dx, dy = (float(v) for v in t[1:5])
            string = line.split('"', 1)[1] if '"' in line else ""
            span = len(string) * (w + d)
            col, row = code % 3, code // 3
            new = row * 3 + (2 - col)
            a = math.atan2(dy, dx)
            shift = (new % 3 - col) / 2 * span
            x, y = x + shift * math.cos(a), y + shift * math.sin(a)
            out.append(f"cc{new}")
            out.append(f"{k} {x:.15g} {y:.15g} {t[3]} {t[4]} \"{string}")
            continue
        out.append(line)
    body = "\r\n".join(out) + "\r\n"
    with open(dst, "wb") as f:
        f.write(("\ufeff" + body).encode("utf-8") if utf8 else body.encode("cp932", errors="replace"))


if __name__ == "__main__":
    main()
