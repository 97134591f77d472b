#!/usr/bin/env python3
"""Numbers for the real-host suite (tests/host/run.sh).

  hostcheck.py seed OUT
      writes the texts the seed transform hands the host: every kind of text in all nine base-point
      codes, in paper mm ("bz"), on the host's current layer
  hostcheck.py seeded WHAT SEED DUMP
      the host stored every seeded text as seeded: code, point, direction, size; its length is the
      one the host measures (full-width w + d, half-width half that, no spacing after the last)
  hostcheck.py code NAME
      the base-point code (0..8) a set target names: a code, an English name, the host's Japanese name
  hostcheck.py moved WHAT MAP BEFORE OUT AFTER
      one run of our program. MAP is lr, ud or both (a flip) or 0..8 (every text to that code).
      BEFORE and AFTER are dumps taken with #hp (coordinates from the paper's lower-left corner) in
      the same unit as OUT, which is what our program left in the exchange file (coordinates from
      the host's reference point of that selection). Checks that the host kept exactly the codes and
      points we wrote, that every text got its mapped code, and that every text's box kept its
      corner, length and direction.

Every check prints one line, "  ok    ..." or "  FAIL  ..."; the exit code is 1 when any failed.
"""
import math
import sys

TEXT_KINDS = ("ch", "cv", "cz", "ck")

# How far a box may be off, relative to the text's height: far below a pixel at any zoom the host
# offers, far above the rounding of 15 significant digits.
BOX_TOLERANCE = 1e-6
# How far a point the host read from us may be off: the host adds its reference point and prints
# 15 significant digits, so a few units in the 13th digit of the coordinates.
KEPT_TOLERANCE = 1e-9


class Text:
    __slots__ = ("kind", "x", "y", "dx", "dy", "s", "code", "group", "w", "h", "d", "ctype", "scale")


class Exchange:
    """An exchange file as the host writes or reads it: header figures and the texts in order."""

    def __init__(self):
        self.scales = [1.0] * 16
        self.type_w = [0.0] * 10
        self.type_h = [0.0] * 10
        self.type_d = [0.0] * 10
        self.bz = False
        self.first = ""
        self.texts = []
        self.state0 = None


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.decode("cp932").replace("\r\n", "\n").split("\n")


def parse(path, start=None):
    """Parses a file. Attribute lines come only on change, so a file our program wrote continues
    from the current settings in the header of the host's file (start)."""
    ex = Exchange()
    group, code, ctype, free = 0, 0, 0, (0.0, 0.0, 0.0)
    if start is not None:
        ex.scales, ex.type_w, ex.type_h, ex.type_d = start.scales, start.type_w, start.type_h, start.type_d
        group, code, ctype, free = start.state0
    lines = read_lines(path)
    ex.first = lines[0] if lines else ""
    in_header = ex.first == "hq"
    for line in lines:
        if not line:
            continue
        head = line.split(" ", 1)[0]
        if head == "#":
            if in_header:
                ex.state0 = (group, code, ctype, free)
            in_header = False
        elif head == "hs":
            ex.scales = [float(v) for v in line.split()[1:17]]
        elif head in ("hcw", "hch", "hcd"):
            target = {"hcw": ex.type_w, "hch": ex.type_h, "hcd": ex.type_d}[head]
            target[:] = [float(v) for v in line.split()[1:11]]
        elif head == "bz":
            ex.bz = True
        elif head.startswith("lg") and len(head) == 3:
            group = int(head[2], 16)
        elif head.startswith("cc") and head[2:].isdigit():
            code = int(head[2:])
        elif head == "cn0":
            free, ctype = tuple(float(v) for v in line.split()[1:4]), 0
        elif head.startswith("cn") and head[2:].isdigit():
            ctype = int(head[2:])
        elif head in TEXT_KINDS:
            numbers, text = line.split('"', 1)
            t = Text()
            t.kind, t.s = head, text
            t.x, t.y, t.dx, t.dy = (float(v) for v in numbers.split()[1:5])
            t.code, t.group, t.ctype = code, group, ctype
            if ctype == 0:
                t.w, t.h, t.d = free
            else:
                t.w, t.h, t.d = ex.type_w[ctype - 1], ex.type_h[ctype - 1], ex.type_d[ctype - 1]
            ex.texts.append(t)
    if ex.state0 is None:
        ex.state0 = (group, code, ctype, free)
    for t in ex.texts:
        # Sizes are paper mm; coordinates are paper mm with "bz", drawing units without.
        t.scale = 1.0 if ex.bz else ex.scales[t.group]
    return ex


def is_half_width(c):
    return len(c.encode("cp932")) == 1


def span(s, w, d):
    total = 0.0
    for i, c in enumerate(s):
        f = 0.5 if is_half_width(c) else 1.0
        total += f * w + (f * d if i + 1 < len(s) else 0.0)
    return total


def keyed(texts):
    """Texts by (kind, string, n-th of that string): the host keeps equal strings in their order."""
    seen = {}
    out = {}
    for t in texts:
        n = seen.get((t.kind, t.s), 0)
        seen[(t.kind, t.s)] = n + 1
        out[(t.kind, t.s, n)] = t
    return out


def box(t):
    """Lower-left corner, length, direction angle and height of the text's box."""
    length = math.hypot(t.dx, t.dy)
    ux, uy = t.dx / length, t.dy / length
    nx, ny = -uy, ux
    height = t.h * t.scale
    a = (t.code % 3) / 2 * length
    b = (t.code // 3) / 2 * height
    return t.x - a * ux - b * nx, t.y - a * uy - b * ny, length, math.atan2(uy, ux), height


def angle_between(a, b):
    d = abs(a - b) % (2 * math.pi)
    return min(d, 2 * math.pi - d)


NAMES = [("lower-left", "左下"), ("lower-centre", "中下"), ("lower-right", "右下"),
         ("middle-left", "左中"), ("centre", "中中"), ("middle-right", "右中"),
         ("upper-left", "左上"), ("upper-centre", "中上"), ("upper-right", "右上")]


def code_of(name):
    name = name.strip().translate(str.maketrans("０１２３４５６７８", "012345678"))
    if len(name) == 1 and name in "012345678":
        return int(name)
    for i, (english, japanese) in enumerate(NAMES):
        if name.lower() in (english, english.replace("centre", "center")) or name == japanese:
            return i
    return None


def flipped(code, how):
    if how in ("lr", "ud", "both"):
        column, row = code % 3, code // 3
        if how == "lr":
            return row * 3 + (2 - column)
        if how == "ud":
            return (2 - row) * 3 + column
        return 8 - code
    return int(how)


class Report:
    def __init__(self):
        self.failed = 0

    def check(self, ok, message):
        print(("  ok    " if ok else "  FAIL  ") + message)
        if not ok:
            self.failed += 1


def same_texts(report, what, a, b, name_a, name_b):
    ka, kb = keyed(a.texts), keyed(b.texts)
    missing = sorted(set(ka) - set(kb))
    extra = sorted(set(kb) - set(ka))
    report.check(not missing and not extra,
                 "{}: {} has the {} texts of {}".format(what, name_b, len(ka), name_a)
                 + ("" if not missing and not extra else
                    " (missing {}, extra {})".format([m[1] for m in missing[:5]], [e[1] for e in extra[:5]])))
    return ka, kb


# ---- seed ------------------------------------------------------------------------------------

# Rows of texts, nine to a row (one per base-point code), box centres 90 mm apart, from y = 555 mm
# down: (kind, angle in degrees, size, string). A size is (w, h, d) for a free size, a text type,
# or "type" for types 1..9 by column. cv at 0 and 270 degrees are the host's 縦字 and 縦字 + 垂直.
SEED_ROWS = [
    ("ch", 0, (6.0, 6.0, 1.0), "a{}横字b"),
    ("ch", 30, (6.0, 6.0, 1.0), "b{}斜め"),
    ("ch", 90, (6.0, 6.0, 1.0), "c{}縦向"),
    ("ch", 180, (6.0, 6.0, 1.0), "d{}逆さ"),
    ("ch", 270, (6.0, 6.0, 1.0), "e{}下向"),
    ("cv", 0, (6.0, 6.0, 1.0), "f{}縦字"),
    ("cv", 270, (6.0, 6.0, 1.0), "g{}垂直"),
    ("ch", 0, "type", "t{}型式"),
    ("ch", 0, 10, None),
    ("ch", 15, (5.0, 8.0, 1.5), "h{}幅違"),
    ("ch", 135, (7.0, 5.0, 0.5), "k{}斜左"),
]
TYPE_SIZE = [2, 2.5, 3, 4, 5, 6, 7, 8, 9, 10]
TYPE_GAP = [0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1]


def seed_texts():
    """(code, kind, x, y, ux, uy, text type, w, h, d, string) for every seeded text, paper mm."""
    out = []
    for r, (kind, angle, size, pattern) in enumerate(SEED_ROWS):
        cy = 555 - 37 * r
        for c in range(9):
            cx = 60 + 90 * c
            if pattern is None:
                # Half-width only and full-width only, alternately.
                s = "HALF{}x".format(c) if c % 2 == 0 else "全角" + "０１２３４５６７８"[c]
            else:
                s = pattern.format(c)
            ctype = c + 1 if size == "type" else size if isinstance(size, int) else 0
            if ctype:
                w = h = TYPE_SIZE[ctype - 1]
                d = TYPE_GAP[ctype - 1]
            else:
                w, h, d = size
            length = span(s, w, d)
            ux, uy = round(math.cos(math.radians(angle)), 15), round(math.sin(math.radians(angle)), 15)
            nx, ny = -uy, ux
            a = ((c % 3) / 2 - 0.5) * length
            b = ((c // 3) / 2 - 0.5) * h
            x = round(cx + a * ux + b * nx, 9)
            y = round(cy + a * uy + b * ny, 9)
            out.append((c, kind, x, y, ux, uy, ctype, w, h, d, s))
    return out


def write_seed(path):
    # No "lg"/"ly": the texts go to the current layer, which the host lets a range select.
    lines = ["bz"]
    for code, kind, x, y, ux, uy, ctype, w, h, d, s in seed_texts():
        lines.append("cc{}".format(code))
        lines.append("cn{}".format(ctype) if ctype else "cn0 {:g} {:g} {:g} {}".format(w, h, d, 1 + code % 8))
        lines.append('{} {!r} {!r} {!r} {!r} "{}'.format(kind, x, y, ux, uy, s))
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


def check_seeded(what, seed_path, dump_path):
    report = Report()
    dump = parse(dump_path)
    stored = keyed(dump.texts)
    worst = {"point": 0.0, "angle": 0.0, "length": 0.0}
    problems = []
    for code, kind, x, y, ux, uy, ctype, w, h, d, s in seed_texts():
        t = stored.get((kind, s, 0))
        if t is None:
            problems.append("{} not stored".format(s))
            continue
        length = math.hypot(t.dx, t.dy)
        worst["point"] = max(worst["point"], math.hypot(t.x - x, t.y - y))
        worst["angle"] = max(worst["angle"], angle_between(math.atan2(t.dy, t.dx), math.atan2(uy, ux)))
        worst["length"] = max(worst["length"], abs(length - span(s, w, d)))
        if t.code != code or t.ctype != ctype or (t.w, t.h, t.d) != (w, h, d):
            problems.append("{}: code {} type {} size {} {} {}".format(s, t.code, t.ctype, t.w, t.h, t.d))
    n = len(seed_texts())
    report.check(not problems, "{}: the host stored the {} seeded texts with their codes, types and sizes{}"
                 .format(what, n, "" if not problems else " (" + "; ".join(problems[:5]) + ")"))
    report.check(worst["point"] <= KEPT_TOLERANCE * 1000 and worst["angle"] <= 1e-12,
                 "{}: at the seeded points and angles (off at most {:.3g} mm and {:.3g} rad)"
                 .format(what, worst["point"], worst["angle"]))
    report.check(worst["length"] <= 1e-9,
                 "{}: every length |dx, dy| is the sum of the character widths and gaps (off at most {:.3g} mm)"
                 .format(what, worst["length"]))
    return report.failed


def check_moved(what, how, before_path, out_path, after_path):
    report = Report()
    before, after = parse(before_path), parse(after_path)
    out = parse(out_path, start=before)
    report.check(out.first == "hd", "{}: our program wrote a replacement (first line {!r})".format(what, out.first))
    kb, ka = same_texts(report, what, before, after, "the dump before", "the dump after")
    _, ko = same_texts(report, what, before, out, "the dump before", "our output")
    common = [k for k in kb if k in ka and k in ko]

    # (a) The host kept what we wrote. Our output counts from the host's reference point of that
    # selection, the dump from the paper's corner: one offset per layer group (and unit) between
    # them. It comes from the texts our program left as they were; when it changed every text (a
    # set after a set), from all texts on average. Every text must then fit it.
    groups = {}
    for k in common:
        groups.setdefault((ko[k].group, ko[k].scale), []).append(k)
    offsets = {}
    through = []
    for g, keys in groups.items():
        base = [k for k in keys if ko[k].code == kb[k].code] or keys
        offsets[g] = (sum(ka[k].x - ko[k].x for k in base) / len(base), sum(ka[k].y - ko[k].y for k in base) / len(base))
        through.append("{} unchanged".format(len(base)) if base is not keys else "all {} on average".format(len(keys)))
    code_kept = [k for k in common if ka[k].code != ko[k].code]
    worst_point = worst_dir = 0.0
    for k in common:
        o, a = ko[k], ka[k]
        off = offsets[(o.group, o.scale)]
        size = max(1.0, abs(a.x), abs(a.y))
        worst_point = max(worst_point, math.hypot(a.x - (o.x + off[0]), a.y - (o.y + off[1])) / size)
        worst_dir = max(worst_dir, math.hypot(a.dx - o.dx, a.dy - o.dy) / max(1.0, math.hypot(o.dx, o.dy)))
    report.check(not code_kept, "{}: the host kept the base-point code we wrote for every text{}".format(
        what, "" if not code_kept else " (not for {})".format([k[1] for k in code_kept[:5]])))
    report.check(worst_point <= KEPT_TOLERANCE and worst_dir <= KEPT_TOLERANCE,
                 "{}: the host kept the points and directions we wrote (off at most {:.3g} and {:.3g} relative; "
                 "frames compared through {})".format(what, worst_point, worst_dir, ", ".join(through)))

    # The codes are the ones asked for.
    wrong = [k for k in common if ka[k].code != flipped(kb[k].code, how)]
    changed = sum(1 for k in common if ka[k].code != kb[k].code)
    report.check(not wrong, "{}: every text has the code {} asks for ({} of {} changed){}".format(
        what, how if how in ("lr", "ud", "both") else "set " + how, changed, len(common),
        "" if not wrong else " (not {})".format(["{} {}->{}".format(k[1], kb[k].code, ka[k].code) for k in wrong[:5]])))

    # (b) Every box kept its place: corner, length and direction, relative to the text's height.
    worst_corner = worst_length = worst_angle = 0.0
    worst_text = ""
    moved = []
    for k in common:
        x0, y0, l0, a0, h0 = box(kb[k])
        x1, y1, l1, a1, h1 = box(ka[k])
        corner = math.hypot(x1 - x0, y1 - y0) / h0
        length = abs(l1 - l0) / h0
        angle = angle_between(a1, a0)
        if corner > worst_corner:
            worst_corner, worst_text = corner, k[1]
        worst_length = max(worst_length, length)
        worst_angle = max(worst_angle, angle)
        if corner > BOX_TOLERANCE or length > BOX_TOLERANCE or angle * l0 / h0 > BOX_TOLERANCE:
            moved.append("{} code {}->{} corner off {:.4g} x its height".format(k[1], kb[k].code, ka[k].code, corner))
    report.check(not moved,
                 "{}: every box kept its corner, length and direction (corner off at most {:.3g} x the text's "
                 "height, at {}; length {:.3g} x the height; angle {:.3g} rad){}".format(
                     what, worst_corner, worst_text or "-", worst_length, worst_angle,
                                                  "" if not moved else "; moved: " + "; ".join(moved[:8])))
    return report.failed


if __name__ == "__main__":
    args = sys.argv[1:]
    if args[:1] == ["seed"] and len(args) == 2:
        write_seed(args[1])
        sys.exit(0)
    if args[:1] == ["seeded"] and len(args) == 4:
        sys.exit(1 if check_seeded(*args[1:]) else 0)
    if args[:1] == ["code"] and len(args) == 2:
        code = code_of(args[1])
        if code is None:
            sys.exit(1)
        print(code)
        sys.exit(0)
    if args[:1] == ["moved"] and len(args) == 6:
        sys.exit(1 if check_moved(*args[1:]) else 0)
    print(__doc__, file=sys.stderr)
    sys.exit(2)
