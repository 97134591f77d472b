#!/usr/bin/env python3
"""A typical selection as the host hands it to an external transform, for timing the start of a run:
CP932, CR LF, no byte-order mark, first line "hq", the header (hk, hs with 16 scales, the text types'
hcw/hch/hcd/hcc, hn), the host's current settings, a "#" line, then TEXTS texts (ch and some cv, half
of them Japanese; numbers with 15 digits, as the host writes them), each after a free-size "cn0" line
and a "cc" line where the base point changes.
Deterministic; 50 texts make about 5 KB.
usage: gen_host.py OUT [TEXTS]"""
import random, sys

def main():
    out = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    r = random.Random(7)
    L = ["hq", "hk 0",
         "hs 200 " + " ".join(["100"] * 14) + " 1",
         "hcw 2 2.5 3 4 5 6 7 8 9 10", "hch 2 2.5 3 4 5 6 7 8 9 10",
         "hcd 0 0 0.5 0.5 0.5 0.5 1 1 1 1",
         "hcc      1      1      2      2      3      3      4      4      5      5",
         "hn -73659.5233226408 -66446.1236463154 92744.7471399927 69580.3888092006",
         "lg0", "ly8", "lc2", "lt1", "cn0 20 20 4 2", 'cn"$<ＭＳ ゴシック>', "#"]
    texts = ["X1 通り芯", "2階 主寝室 12.5帖", "RT-全角", "縦書き文", "外壁 ALC t=150", "W=900 H=2000",
             "Room 101 / Office", "ABC-123", "LB-abc", "1,820", "ｶﾀｶﾅ ﾃｽﾄ", "EV ホール"]
    code = 0
    for i in range(n):
        L.append(f"cn0 {r.choice(['20 20 4', '5 5 1', '3.5 3.5 0.5'])} {r.randint(1, 9)}")
        c = r.randint(0, 8)
        if c != code:
            L.append(f"cc{c}")
            code = c
        x = f"{r.uniform(-70000, 80000):.15g}"
        y = f"{r.uniform(-50000, 50000):.15g}"
        kind = "cv" if i % 7 == 6 else "ch"
        d = r.choice(["14000 0", "18400 0", "0 -18400", f"{r.uniform(8000, 17000):.15g} 9400"])
        L.append(f'{kind} {x} {y} {d} "{texts[i % len(texts)]}')
    with open(out, "wb") as f:
        f.write(("\r\n".join(L) + "\r\n").encode("cp932"))

main()
