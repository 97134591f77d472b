#!/usr/bin/env python3
"""The host's own count of special-character sequences, found by trying them in the host.

  special.py seed OUT [more]
      texts for the trial, all at code 0 and angle 0 in paper mm ("bz"): "^" followed by every
      printable ASCII character at the start, in the middle and at the end of "AB12" with width 3,
      gap 0; the same for digits, letters and "^" with width 6, gap 0.5; sequences around and after
      full-width characters; two sequences in a row; other marks users write ("%%", "%d", "&", a tab...)
  special.py table DUMP
      one row per text of a dump of those texts: size, string, the length the host wrote (|dx, dy|)
      and the fixed-pitch count of every character (full-width w + d, half-width half that, no gap
      after the last)
  special.py boxes DUMP OUT
      every text of the dump handed back at code 2, its point moved along its direction by the
      host's own length |dx, dy| (a file headed by "hd"): if the host's box runs from the point of
      code 0 along the vector for the vector's length, the ink stays where it was
  special.py check DUMP...
      every text's length in the dumps against the rule found (hostcheck.host_span)
  special.py count DUMP OUT
      every text of a dump of code-2 texts back at code 0, moved by the fixed-pitch count instead
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostcheck  # noqa: E402

NARROW = (3.0, 3.0, 0.0)
WIDE = (6.0, 6.0, 0.5)
ALNUM = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
PRINTABLE = "".join(chr(c) for c in range(0x21, 0x7F))


def positions(c, base="AB12"):
    seq = "^" + c
    return [seq + base, base[:2] + seq + base[2:], base + seq]


def trial_texts():
    """(size, string) of every trial text."""
    out = []
    for c in PRINTABLE + " ":
        out += [(NARROW, s) for s in positions(c)]
    for c in ALNUM + "^":
        out += [(WIDE, s) for s in positions(c)]
    special = "bcdnouwmBO123456789^"
    for c in special:
        out += [(NARROW, s) for s in positions(c, "全角文字")]
        out += [(WIDE, s) for s in positions(c, "全角文字")]
    extras = [
        "m^u2 area", "H^d2O water", "^c1 circled", "AB^mCD", "X^^Y", "^w10abc", "plain text",
        "^", "^^", "AB12^", "^AB12", "AB^", "^^^", "^^^^", "AB^^^12", "AB^u2^d312", "^u2^d3", "^c1^c2", "AB^u^d12",
        "AB^c1^c212", "AB^^u12", "AB^あ12", "^全角", "AB12^字", "AB^ｱ12", "AB12^ｱ", "^ｱAB12",
        "AB%%12", "AB%d12", "AB%p12", "AB%c12", "AB%%", "%%AB", "AB&12", "AB&&12", "AB\\12", "AB\t12", "AB12\t",
        "面積m^u2", "１２^u2", "AB12^1^1", "AB12^u2", "AB12^c1", "AB12^d2", "^1AB12", "AB^1x12",
        "AB12^10", "AB12^11", "AB12^19", "AB12^1a", "AB12^u", "AB12^c", "AB12^w", "AB12^b",
        "AB12 ^1", "AB12^1 ", "^1", "^2", "^3", "^u", "^c1", "^w", "^b",
    ]
    for s in extras:
        out += [(NARROW, s), (WIDE, s)]
    return out


# Second trial: where the gap after the last character counts half, how far a trailing "^N" takes
# back, what "^w", "^b" and their kind take after them, and where they must stand.
MORE = [
    "全^c1角", "^c1全", "全^c1", "全^c1a", "a^c全", "^c全", "全^u字", "全^!字", "^!全", "全^!", "全^b字", "全^b字a",
    "a^b字", "全^ba", "ab^b文字", "^c全角", "全角^c字文", "全^c字", "全^c字a", "全^ca", "a^ca", "a^c字",
    "A^1", "AB^1", "ABC^1", "ABC^2", "ABCD^3", "ABCDE^3", "ABCDE^4", "全^1", "全角^1", "全角^2", "全角^3", "全^2",
    "全角文^5", "全角文^4", "ab全^1", "ab全^2", "全ab^1", "全ab^2", "全ab^3", "a全^1", "a全^2", "a全^3", "全a^1",
    "全a^2", "^c1^1", "^c1A^1", "AB^c1^1", "AB^c12^1", "全角^c1^1", "全角^c1^2",
    "AB^w1", "AB^w123", "AB^w1CD", "AB^w12CD", "AB^w123CD", "AB^wCD", "A^w12", "全^w12", "全角^w1文字", "AB^w0",
    "AB^w9CD", "a^w12", " ^w12", "AB^w1全角", "AB^w12^w3", "AB^w1^c1", "AB^w00CD", "AB^w-1CD",
    "AB^b1", "AB^bCD", "AB^b全角", "全角^b1文字", "AB^b^c12", "A^b", "A^bB", "全^b", "AB^bCDE", "AB^$CD",
    "AB^nCD", "AB^oCD", "AB^BCD", "AB^OCD", "AB^nあ", "a^b全", "AB^b^bCD", " ^bA", "AB^$全角", "全角^$文字",
    "全角^!文字", "AB^!", "^!", "AB^_CD", "AB^#全", "AB^!^!12", "AB^!全角", "全角^!ab",
    "AB^c", "AB^u", "^u", "AB^u全", "AB^d", "^c", "^d",
]


def more_texts():
    out = []
    for s in MORE:
        out += [(NARROW, s), (WIDE, s)]
    return out


def random_texts():
    """Strings drawn at random from the characters that matter, to try a rule found on the others."""
    import random
    pick = random.Random(26)
    alphabet = "^^^^^AbC12全角ｱcudwbnoBO$!_m39"
    out = []
    seen = set()
    while len(seen) < 220:
        s = "".join(pick.choice(alphabet) for _ in range(pick.randint(2, 9)))
        if s not in seen:
            seen.add(s)
            out += [(NARROW, s), (WIDE, s)]
    for s in ["^m", "A^m", "AB^m", "全^m", "^m^1", "A^1^m", "^c1^m"]:
        out += [(NARROW, s), (WIDE, s)]
    return out


TRIALS = {"trial": trial_texts, "more": more_texts, "random": random_texts}


def write_seed(path, trial="trial"):
    texts = TRIALS[trial]()
    lines = ["bz", "cc0"]
    last = None
    per_column = 64
    for i, (size, s) in enumerate(texts):
        col, row = divmod(i, per_column)
        x, y = 15 + 48 * col, 580 - 9 * row
        if size != last:
            lines.append("cn0 {:g} {:g} {:g} 2".format(*size))
            last = size
        lines.append('ch {} {} 1 0 "{}'.format(x, y, s))
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))
    return len(texts)


def show(s):
    return s.replace("\t", "<tab>")


def table(dump_path):
    dump = hostcheck.parse(dump_path)
    print("| w h d | string | host length | fixed-pitch count | host / (w/2) | count / (w/2) |")
    print("|---|---|---|---|---|---|")
    for t in dump.texts:
        host = math.hypot(t.dx, t.dy)
        ours = hostcheck.span(t.s, t.w, t.d)
        print("| {:g} {:g} {:g} | `{}` | {:.12g} | {:.12g} | {:.6g} | {:.6g} |".format(
            t.w, t.h, t.d, show(t.s), host, ours, host / (t.w / 2), ours / (t.w / 2)))


def boxes(dump_path, out_path, by_count=False):
    """Code 0 texts to code 2 moved by the host's length; with by_count, code 2 texts back to code 0
    moved by the fixed-pitch count."""
    dump = hostcheck.parse(dump_path)
    lines = ["hd", "bz"]
    size = None
    for t in dump.texts:
        if (t.w, t.h, t.d) != size:
            size = (t.w, t.h, t.d)
            lines.append("cn0 {!r} {!r} {!r} 2".format(*size))
        length = math.hypot(t.dx, t.dy)
        if by_count:
            assert t.code == 2
            back = hostcheck.span(t.s, t.w, t.d) / length
            x, y, code = t.x - back * t.dx, t.y - back * t.dy, 0
        else:
            assert t.code == 0
            x, y, code = t.x + t.dx, t.y + t.dy, 2
        lines.append("cc{}".format(code))
        lines.append('{} {!r} {!r} {!r} {!r} "{}'.format(t.kind, x, y, t.dx, t.dy, t.s))
    with open(out_path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


def check(paths):
    total = missed = 0
    for path in paths:
        for t in hostcheck.parse(path).texts:
            total += 1
            host, rule = math.hypot(t.dx, t.dy), hostcheck.host_span(t.s, t.w, t.d)
            if abs(host - rule) > 1e-9 * max(1.0, host):
                missed += 1
                print("  differs: {} {:g} {:g} {:g}: host {!r}, rule {!r}".format(show(t.s), t.w, t.h, t.d, host, rule))
    print("{} texts, {} where the rule and the host differ".format(total, missed))
    return missed


if __name__ == "__main__":
    a = sys.argv[1:]
    if a[:1] == ["seed"] and len(a) in (2, 3):
        print(write_seed(*a[1:]), "texts")
    elif a[:1] == ["table"] and len(a) == 2:
        table(a[1])
    elif a[:1] == ["boxes"] and len(a) == 3:
        boxes(a[1], a[2])
    elif a[:1] == ["check"] and len(a) >= 2:
        sys.exit(1 if check(a[1:]) else 0)
    elif a[:1] == ["count"] and len(a) == 3:
        boxes(a[1], a[2], by_count=True)
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
