#!/usr/bin/env python3
"""Numbers for the real-host suite (tests/host/run.sh).

  hostcheck.py seed OUT
      writes the texts the seed transform hands the host: every kind of text (ch cv cs cr co cp ct ck
      cz c2) in all nine base-point codes, in paper mm ("bz"), on the host's current layer
  hostcheck.py seedink OUT
      lines and a note where the host shows its label (the drawing area's upper left), for a new A1
      drawing at its first view
  hostcheck.py seedlayers OUT
      the same for a drawing of several layer groups and layers (LAYER_PLACES): a block of texts of
      every kind in each of them, each text's string naming its group and layer
  hostcheck.py seeded WHAT SEED DUMP   (SEED: seed or seedlayers)
      the host stored every seeded text as seeded: code, point, direction, size, group and layer;
      its length is the one the host measures (host_span: full-width w + d, half-width half that,
      no spacing after the last, special sequences such as "^u2" counted the host's way)
  hostcheck.py special WHAT DUMP
      every text of the dump has the length the host measures (host_span), special sequences and all
  hostcheck.py states WHAT DUMP SPEC...
      the dump (taken with REM #gn) shows the layer-group scales and states SPEC names: "hs=100,50"
      (the first scales), "lg3=31", "ly1=01" (group 0's layer 1), "ly3.2=31" (group 3's layer 2)
  hostcheck.py same WHAT A B [--near] [G.L ...]
      every text of dump A is in dump B with the same line, code, style, group and layer, and B has
      no other text; with places (group.layer in hex, e.g. 0.1), only the texts on those layers. With
      --near the numbers of a line need only agree to KEPT_TOLERANCE (relative): a text the host
      read back from a transform is placed through its reference point again
  hostcheck.py code NAME
      the base-point code (0..8) a set target names: a code, an English name, the host's Japanese name
  hostcheck.py moved WHAT MAP BEFORE OUT AFTER
      one run of our program. MAP is lr, ud or both (a flip) or 0..8 (every text to that code).
      BEFORE and AFTER are dumps taken with #hp (coordinates from the paper's lower-left corner) in
      the same unit as OUT, which is what our program left in the exchange file (coordinates from
      the host's reference point of that selection). Checks that the host kept exactly the codes and
      points we wrote, that every text got its mapped code, and that every text's box kept its
      corner, length and direction. Texts on a protected group or layer (the dump's REM #gn states)
      must be left out of OUT and be in AFTER exactly as in BEFORE; the states must not change.

Every check prints one line, "  ok    ..." or "  FAIL  ..."; the exit code is 1 when any failed.
"""
import math
import sys

TEXT_KINDS = ("ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2")

# How far a box may be off, relative to the text's height: far below a pixel at any zoom the host
# offers, far above the rounding of 15 significant digits.
BOX_TOLERANCE = 1e-6
# How far a point the host read from us may be off: the host adds its reference point and prints
# 15 significant digits, so a few units in the 13th digit of the coordinates.
KEPT_TOLERANCE = 1e-9


class Text:
    __slots__ = ("kind", "x", "y", "dx", "dy", "s", "code", "group", "layer", "w", "h", "d", "ctype", "scale",
                 "line")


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
        self.group_states = {}  # group -> state, from "lg3 31" (REM #gn)
        self.layer_states = {}  # (group, layer) -> state, from "ly2 01"

    def protected(self, t):
        """Whether the host marked the text's group or layer protected: a tens digit of 2, 3, 6 or 7."""
        marked = lambda state: state is not None and (state // 10) % 10 in (2, 3, 6, 7)
        return marked(self.group_states.get(t.group)) or marked(self.layer_states.get((t.group, t.layer)))


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.decode("cp932").replace("\r\n", "\n").split("\n")


def parse(path, start=None):
    """Parses a file. Attribute lines come only on change, so a file our program wrote continues
    from the current settings in the header of the host's file (start)."""
    ex = Exchange()
    group, layer, code, ctype, free = 0, 0, 0, 0, (0.0, 0.0, 0.0)
    if start is not None:
        ex.scales, ex.type_w, ex.type_h, ex.type_d = start.scales, start.type_w, start.type_h, start.type_d
        group, layer, code, ctype, free = start.state0
    lines = read_lines(path)
    ex.first = lines[0] if lines else ""
    in_header = ex.first == "hq"
    for line in lines:
        if not line:
            continue
        head = line.split(" ", 1)[0]
        if head == "#":
            if in_header:
                ex.state0 = (group, layer, code, ctype, free)
            in_header = False
        elif head == "hs":
            ex.scales = [float(v) for v in line.split()[1:17]]
        elif head in ("hcw", "hch", "hcd"):
            target = {"hcw": ex.type_w, "hch": ex.type_h, "hcd": ex.type_d}[head]
            target[:] = [float(v) for v in line.split()[1:11]]
        elif head == "bz":
            ex.bz = True
        elif head[:2] in ("lg", "ly") and len(head) == 3 and head[2] in "0123456789abcdefABCDEF":
            fields = line.split()
            if head[:2] == "lg":
                group = int(head[2], 16)
                if len(fields) > 1:
                    ex.group_states[group] = int(fields[1])
            else:
                layer = int(head[2], 16)
                if len(fields) > 1:
                    ex.layer_states[(group, layer)] = int(fields[1])
        elif head.startswith("cc") and head[2:].isdigit():
            code = int(head[2:])
        elif head == "cn0":
            free, ctype = tuple(float(v) for v in line.split()[1:4]), 0
        elif head.startswith("cn") and head[2:].isdigit():
            ctype = int(head[2:])
        elif head in TEXT_KINDS:
            numbers, text = line.split('"', 1)
            t = Text()
            t.kind, t.s, t.line = head, text, line
            t.x, t.y, t.dx, t.dy = (float(v) for v in numbers.split()[1:5])
            t.code, t.group, t.layer, t.ctype = code, group, layer, ctype
            if ctype == 0:
                t.w, t.h, t.d = free
            else:
                t.w, t.h, t.d = ex.type_w[ctype - 1], ex.type_h[ctype - 1], ex.type_d[ctype - 1]
            ex.texts.append(t)
    if ex.state0 is None:
        ex.state0 = (group, layer, code, ctype, free)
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


# The host's count of a text, in half-width units (a full-width character 2, a half-width one 1), as
# 7.11 gives it: measured with tests/host/special.sh on the trials of tests/host/special.py
# (tests/data/host_special) and on the host's own sky-factor table, every text to 1e-12. The host
# draws some "^" sequences in its own way and counts them so. "^" followed by:
#   ! # % & * - / \ _      counts 0, anywhere;
#   c d u                  with a character after it: that character counts 1 (drawn small: centred,
#                          superscript, subscript), whatever its width; the two marks count 0;
#   b n o B O              not first, with a character after it that is not "^": the marks and that
#                          character count 0;
#   $                      not first, with a digit after it: the marks and the digit count 0;
#   w                      not first, with a half-width character after it that is not "^": the
#                          marks and up to two following half-width items count 0 (an item is a
#                          character, or "^c"/"^d"/"^u" with the character after it); "^w^" at the
#                          very end counts 0 too;
# any other "^" counts 1 and the character after it is read anew ("^^u2" is "^" and "^u2").
# At the end of the text, after at least one character: "^m" counts 0; then "^1" … "^9" counts 0,
# and when the bytes before it number N + 2 or more, N more units come off the count of the rest.
# Length: n units of (w + d) / 2, less d when the n-th byte of the text (CP932, special marks
# included) ends a double-byte character, else d / 2; 0 for n = 0.
ZERO_AFTER_CARET = set("!#%&*-/\\_")


def _units(c):
    return 1 if is_half_width(c) else 2


def host_count(s):
    """The host's count of s in half-width units."""
    if len(s) >= 3 and s.endswith("^m"):
        s = s[:-2]
    if len(s) >= 3 and s[-2] == "^" and s[-1] in "123456789":
        rest, back = s[:-2], int(s[-1])
        n = _scan(rest)
        return max(0, n - back) if len(rest.encode("cp932")) - back >= 2 else n
    return _scan(s)


def _scan(s):
    n, i, end = 0, 0, len(s)
    while i < end:
        if s[i] == "^" and i + 1 < end:
            x = s[i + 1]
            after = s[i + 2] if i + 2 < end else None
            if x in ZERO_AFTER_CARET:
                i += 2
                continue
            if x in "cdu" and after is not None:
                n, i = n + 1, i + 3
                continue
            if i > 0 and x in "bnoBO" and after is not None and after != "^":
                i += 3
                continue
            if i > 0 and x == "$" and after is not None and after in "0123456789":
                i += 3
                continue
            if i > 0 and x == "w" and after == "^" and i + 3 == end:
                i += 3
                continue
            if i > 0 and x == "w" and after is not None and after != "^" and _units(after) == 1:
                j, items = i + 2, 0
                while j < end and items < 2 and _units(s[j]) == 1:
                    j += 3 if s[j] == "^" and j + 2 < end and s[j + 1] in "cdu" else 1
                    items += 1
                i = j
                continue
        n, i = n + _units(s[i]), i + 1
    return n


def host_span(s, w, d):
    """The length the host gives a text of characters w wide with gaps d (its direction vector's)."""
    n = host_count(s)
    if n == 0:
        return 0.0
    kinds = []
    for c in s:
        kinds += ["half"] if _units(c) == 1 else ["lead", "trail"]
    last_gap = d if n <= len(kinds) and kinds[n - 1] == "trail" else d / 2
    return n * (w + d) / 2 - last_gap


def keyed(texts):
    """Texts by (kind, string, group, layer, n-th of these): the host keeps equal strings in their
    order. A text copied to another layer is another key."""
    seen = {}
    out = {}
    for t in texts:
        k = (t.kind, t.s, t.group, t.layer)
        n = seen.get(k, 0)
        seen[k] = n + 1
        out[k + (n,)] = t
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


def same_texts(report, what, a, b, name_a, name_b, only=None):
    """b holds the texts of a (those only names, when given), and no other."""
    ka, kb = keyed(a.texts), keyed(b.texts)
    wanted = set(ka) if only is None else set(only)
    missing = sorted(wanted - set(kb))
    extra = sorted(set(kb) - wanted)
    report.check(not missing and not extra,
                 "{}: {} has the {} texts of {}".format(what, name_b, len(wanted), name_a)
                 + ("" if not missing and not extra else
                    " (missing {}, extra {})".format([m[1] for m in missing[:5]], [e[1] for e in extra[:5]])))
    return ka, kb


# ---- seed ------------------------------------------------------------------------------------

# Rows of texts, nine to a row (one per base-point code), box centres 90 mm apart, from y = 555 mm
# down: (kind, angle in degrees or one for each code, size, string). A size is (w, h, d) for a free
# size, a text type, or "type" for types 1..9 by column. cv at 0 and 270 degrees are the host's 縦字
# and 縦字 + 垂直.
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
    # Texts with the host's special sequences, which it counts its own way (host_span), and texts of
    # blanks only, which carry no ink but must be handed back all the same.
    ("ch", 0, (6.0, 6.0, 0.5), ["m^u2 area", "H^d2O water", "^c1 circled", "AB^mCD", "X^^Y", "^w10abc", "扇形面積^1",
                                "三角形 No.^3", "水平円射影面積^8"]),
    ("ch", (30, 90, 180, 270, 45, 135, 225, 315, 15), (6.0, 6.0, 0.5),
     ["AB^b12", "全角^c文字", "AB^w12CD", "AB^$12", "AB^!12", "AB12^2", "^u全角", "AB^^u12", "全^c1角"]),
    ("ch", (0, 0, 0, 30, 90, 180, 0, 270, 0), (6.0, 6.0, 1.0),
     ["　　", "  ", " ", "　", "　 　", "   ", "　　　", " 　", "　　　　"]),
] + [
    # Every other kind a transform may hand the host, each code at its own angle.
    (kind, tuple((45 * c + 15 * r) % 360 for c in range(9)), (6.0, 6.0, 1.0), pattern)
    for r, (kind, pattern) in enumerate([("cs", "S{}寸法値"), ("cr", "R{}半径"), ("co", "O{}直径"), ("cp", "P{}角度"),
                                         ("ct", "T{}累寸"), ("ck", "N{}真北"), ("cz", "Z{}高さ"), ("c2", "D{}二点五")])
]
TYPE_SIZE = [2, 2.5, 3, 4, 5, 6, 7, 8, 9, 10]
TYPE_GAP = [0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1]


def seed_texts(rows=SEED_ROWS, place=None, origin=(60, 563), column=90, row_step=25):
    """(code, kind, x, y, ux, uy, text type, w, h, d, string, place) for every seeded text, paper mm.
    place is the (group, layer) the texts are seeded on, None for the host's current layer."""
    out = []
    for r, (kind, angle, size, pattern) in enumerate(rows):
        cy = origin[1] - row_step * r
        for c in range(9):
            cx = origin[0] + column * c
            if pattern is None:
                # Half-width only and full-width only, alternately.
                s = "HALF{}x".format(c) if c % 2 == 0 else "全角" + "０１２３４５６７８"[c]
            elif isinstance(pattern, list):
                s = pattern[c]
            else:
                s = pattern.format(c)
            if place is not None:
                s = "{:X}{:X}".format(*place) + s
            ctype = c + 1 if size == "type" else size if isinstance(size, int) else 0
            if ctype:
                w = h = TYPE_SIZE[ctype - 1]
                d = TYPE_GAP[ctype - 1]
            else:
                w, h, d = size
            length = host_span(s, w, d)
            turn = angle[c] if isinstance(angle, tuple) else angle
            ux, uy = round(math.cos(math.radians(turn)), 15), round(math.sin(math.radians(turn)), 15)
            nx, ny = -uy, ux
            a = ((c % 3) / 2 - 0.5) * length
            b = ((c // 3) / 2 - 0.5) * h
            x = round(cx + a * ux + b * nx, 9)
            y = round(cy + a * uy + b * ny, 9)
            out.append((c, kind, x, y, ux, uy, ctype, w, h, d, s, place))
    return out


# The layer drawing: groups 0, 1, 2 and F at the scales the suite gives them (1/100, 1/50, 1/20,
# 1/1), group 0's layers 1, 2 and 3, which the suite makes display-only, hidden and protected, and
# group 3, which it protects. Each gets a block of texts of every kind, two blocks side by side.
LAYER_PLACES = [(0, 0), (1, 0), (2, 0), (15, 0), (0, 1), (0, 2), (0, 3), (3, 0)]
LAYER_ROWS = [
    ("ch", 0, (6.0, 6.0, 1.0), "a{}横字"),
    ("ch", 30, "type", "b{}型"),
    ("cv", 270, (6.0, 6.0, 1.0), "g{}垂直"),
    ("ch", 135, (7.0, 5.0, 0.5), "k{}斜"),
]


def layer_seed_texts():
    out = []
    for p, place in enumerate(LAYER_PLACES):
        origin = (40 + 410 * (p % 2), 570 - 140 * (p // 2))
        out += seed_texts(LAYER_ROWS, place, origin, column=44, row_step=30)
    return out


SEEDS = {"seed": seed_texts, "seedlayers": layer_seed_texts}

# Ink where the host shows its label (the drawing area's upper left, the top 20 px, about 20 mm of an
# A1 sheet at its first view): a title frame's lines and a note, as real drawings have there. Paper mm.
INK_LINES = [(0, 590, 841, 560), (0, 575, 841, 592), (0, 586, 841, 586), (10, 594, 10, 570), (200, 594, 200, 570),
             (400, 594, 400, 570)]
INK_NOTE = (20.0, 578.0, "図枠上端の注記テキスト")


def write_ink(path):
    # Plain lines are "x1 y1 x2 y2"; the note is a text of the current layer like any other.
    lines = ["bz"] + ["{} {} {} {}".format(*line) for line in INK_LINES]
    lines += ["cc0", "cn0 6 6 1 2", 'ch {!r} {!r} 1 0 "{}'.format(*INK_NOTE)]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


def write_seed(path, texts):
    # Without "lg"/"ly" the texts go to the current layer; a place names its group and layer.
    lines = ["bz"]
    place = None
    for code, kind, x, y, ux, uy, ctype, w, h, d, s, at in texts:
        if at is not None and at != place:
            lines += ["lg{:X}".format(at[0]), "ly{:X}".format(at[1])]
            place = at
        lines.append("cc{}".format(code))
        lines.append("cn{}".format(ctype) if ctype else "cn0 {:g} {:g} {:g} {}".format(w, h, d, 1 + code % 8))
        lines.append('{} {!r} {!r} {!r} {!r} "{}'.format(kind, x, y, ux, uy, s))
    if place is not None:
        lines += ["lg0", "ly0"]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


def check_seeded(what, seed, dump_path):
    report = Report()
    dump = parse(dump_path)
    stored = {}
    for t in dump.texts:
        stored.setdefault((t.kind, t.s), t)
    worst = {"point": 0.0, "angle": 0.0, "length": 0.0}
    problems = []
    texts = SEEDS[seed]()
    for code, kind, x, y, ux, uy, ctype, w, h, d, s, place in texts:
        t = stored.get((kind, s))
        if t is None:
            problems.append("{} not stored".format(s))
            continue
        length = math.hypot(t.dx, t.dy)
        worst["point"] = max(worst["point"], math.hypot(t.x - x, t.y - y))
        worst["angle"] = max(worst["angle"], angle_between(math.atan2(t.dy, t.dx), math.atan2(uy, ux)))
        worst["length"] = max(worst["length"], abs(length - host_span(s, w, d)))
        if t.code != code or t.ctype != ctype or (t.w, t.h, t.d) != (w, h, d):
            problems.append("{}: code {} type {} size {} {} {}".format(s, t.code, t.ctype, t.w, t.h, t.d))
        if place is not None and (t.group, t.layer) != place:
            problems.append("{}: on layer {:X}-{:X}".format(s, t.group, t.layer))
    kinds = {}
    for text in texts:
        kinds[text[1]] = kinds.get(text[1], 0) + 1
    report.check(not problems, "{}: the host stored the {} seeded texts with their kinds ({}), codes, types, sizes and "
                 "layers{}".format(what, len(texts), " ".join("{} {}".format(k, n) for k, n in kinds.items()),
                                   "" if not problems else " (" + "; ".join(problems[:5]) + ")"))
    report.check(worst["point"] <= KEPT_TOLERANCE * 1000 and worst["angle"] <= 1e-12,
                 "{}: at the seeded points and angles (off at most {:.3g} mm and {:.3g} rad)"
                 .format(what, worst["point"], worst["angle"]))
    report.check(worst["length"] <= 1e-9,
                 "{}: every length |dx, dy| is the host's count of the characters (special sequences its own way) "
                 "in widths and gaps (off at most {:.3g} mm)".format(what, worst["length"]))
    return report.failed


def check_special(what, dump_path):
    """Every text of a drawing the host handed over has the length host_span gives it."""
    report = Report()
    dump = parse(dump_path)
    off = [t.s for t in dump.texts if abs(math.hypot(t.dx, t.dy) - host_span(t.s, t.w, t.d) * t.scale)
           > 1e-9 * max(1.0, math.hypot(t.dx, t.dy))]
    special = sum(1 for t in dump.texts if abs(host_span(t.s, t.w, t.d) - span(t.s, t.w, t.d)) > 1e-9)
    blank = sum(1 for t in dump.texts if not t.s.strip(" \u3000"))
    report.check(not off, "{}: every length |dx, dy| of the {} texts is the host's count ({} counted their own way, "
                 "{} of blanks only){}".format(what, len(dump.texts), special, blank,
                                               "" if not off else " (not {})".format(off[:5])))
    return report.failed


def check_states(what, dump_path, specs):
    report = Report()
    dump = parse(dump_path)
    problems = []
    for spec in specs:
        name, want = spec.split("=", 1)
        if name == "hs":
            wanted = [float(v) for v in want.split(",")]
            got = dump.scales[:len(wanted)]
        elif name.startswith("lg"):
            wanted, got = int(want), dump.group_states.get(int(name[2:], 16))
        else:
            group, _, layer = name[2:].partition(".")
            if not layer:
                group, layer = "0", group
            wanted, got = int(want), dump.layer_states.get((int(group, 16), int(layer, 16)))
        if got != wanted:
            problems.append("{} is {}".format(name, got))
    report.check(not problems, "{}: the host shows {}{}".format(
        what, " ".join(specs), "" if not problems else " (but " + ", ".join(problems) + ")"))
    return report.failed


def fingerprint(t):
    return (t.line, t.code, t.ctype, t.w, t.h, t.d)


def near_fingerprint(t):
    return (t.kind, t.s, t.code, t.ctype, t.w, t.h, t.d)


def near(a, b):
    size = max(1.0, abs(a.x), abs(a.y), math.hypot(a.dx, a.dy))
    return near_fingerprint(a) == near_fingerprint(b) and all(
        abs(u - v) <= KEPT_TOLERANCE * size for u, v in ((a.x, b.x), (a.y, b.y), (a.dx, b.dx), (a.dy, b.dy)))


def check_same(what, a_path, b_path, places=()):
    report = Report()
    a, b = parse(a_path), parse(b_path)
    close = "--near" in places
    wanted = {tuple(int(v, 16) for v in p.split(".")) for p in places if p != "--near"}
    on = lambda texts: [t for t in texts if not wanted or (t.group, t.layer) in wanted]
    ka, kb = keyed(on(a.texts)), keyed(on(b.texts))
    same = near if close else lambda u, v: fingerprint(u) == fingerprint(v)
    changed = [k for k in ka if k in kb and not same(ka[k], kb[k])]
    missing = [k for k in ka if k not in kb]
    extra = [k for k in kb if k not in ka]
    report.check(not changed and not missing and not extra,
                 "{}: the {} texts are as they were{}, on their layers{}".format(
                     what, len(ka), " (to {:g})".format(KEPT_TOLERANCE) if close else "", "" if not changed and not missing and not extra else
                     " (changed {}, missing {}, extra {})".format([k[1] for k in changed[:4]], [k[1] for k in missing[:4]],
                                                                  [k[1] for k in extra[:4]])))
    return report.failed


def check_moved(what, how, before_path, out_path, after_path):
    report = Report()
    before, after = parse(before_path), parse(after_path)
    out = parse(out_path, start=before)
    report.check(out.first == "hd", "{}: our program wrote a replacement (first line {!r})".format(what, out.first))
    kb, ka = same_texts(report, what, before, after, "the dump before", "the dump after")
    # Texts on a protected group or layer stay in the drawing through "hd": written back, they would
    # come in again as copies on the write layer.
    kept = [k for k in kb if before.protected(kb[k])]
    editable = [k for k in kb if k not in kept]
    _, ko = same_texts(report, what, before, out, "the dump before" + (" that are editable" if kept else ""),
                       "our output", only=editable)
    common = [k for k in editable if k in ka and k in ko]
    blanks = [k for k in editable if not kb[k].s.strip(" \u3000")]
    if blanks:
        lost = [k for k in blanks if k not in ko or k not in ka]
        report.check(not lost and len(after.texts) == len(before.texts),
                     "{}: the {} texts of blanks only are in our output and in the drawing after ({} texts before, "
                     "{} after){}".format(what, len(blanks), len(before.texts), len(after.texts),
                                          "" if not lost else " (lost {})".format([k[1] for k in lost])))
    if kept or before.group_states or before.layer_states:
        changed = [k for k in kept if k in ka and fingerprint(ka[k]) != fingerprint(kb[k])]
        report.check(not changed, "{}: the {} texts on protected groups and layers are exactly as they were{}".format(
            what, len(kept), "" if not changed else " (not {})".format([k[1] for k in changed[:5]])))
        report.check(after.group_states == before.group_states and after.layer_states == before.layer_states,
                     "{}: every layer group and layer has the state it had".format(what))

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
    if args[:1] == ["seedink"] and len(args) == 2:
        write_ink(args[1])
        sys.exit(0)
    if args[:1] and args[0] in SEEDS and len(args) == 2:
        write_seed(args[1], SEEDS[args[0]]())
        sys.exit(0)
    if args[:1] == ["seeded"] and len(args) == 4 and args[2] in SEEDS:
        sys.exit(1 if check_seeded(*args[1:]) else 0)
    if args[:1] == ["special"] and len(args) == 3:
        sys.exit(1 if check_special(args[1], args[2]) else 0)
    if args[:1] == ["states"] and len(args) >= 4:
        sys.exit(1 if check_states(args[1], args[2], args[3:]) else 0)
    if args[:1] == ["same"] and len(args) >= 4:
        sys.exit(1 if check_same(args[1], args[2], args[3], args[4:]) else 0)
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
