#!/usr/bin/env python3
"""Hostile exchange files through quorrin-flip. Each case builds its file at test time (the large ones
are never committed), runs `quorrin-flip --type lr --verbose FILE` in place and checks that:
  - the process ends by itself with status 0 or 1 (never a signal, never a hang: ctest's timeout);
  - status 1 leaves the file with exactly the host's bytes and no stray file in the folder;
  - status 0 leaves a complete output the host can read: "hd" first, every line ended by CR LF, UTF-8
    with its mark exactly when the input was, and the output itself reads and rewrites cleanly;
  - what matters for the case: entity counts, the text or numbers that must survive.
usage: hostile.py QUORRIN_FLIP WORK_FOLDER CASE"""
import os
import re
import shutil
import subprocess
import sys

BOM = b"\xef\xbb\xbf"
COUNTS = re.compile(rb"(\d+) texts read, (\d+) base points changed, (\d+) entities written")


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def crlf(*lines):
    return b"".join(l + b"\r\n" for l in lines)


def flip(exe, path, *extra, expect_output=True):
    """Runs quorrin-flip; returns (status, stdout, stderr)."""
    args = [exe, "--type", "lr", "--verbose", path, *extra]
    proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    check(proc.returncode >= 0, f"killed by signal {-proc.returncode}: {proc.stderr[-400:]!r}")
    check(proc.returncode in (0, 1), f"status {proc.returncode}: {proc.stderr[-400:]!r}")
    return proc.returncode, proc.stdout, proc.stderr


def output_lines(data, utf8):
    check(data.startswith(BOM) == utf8, "byte-order mark " + ("missing" if utf8 else "unexpected"))
    body = data[3:] if utf8 else data
    check(body.endswith(b"\r\n"), "last line without CR LF")
    lines = body[:-2].split(b"\r\n")
    for l in lines:
        check(b"\r" not in l and b"\n" not in l, "a lone CR or LF in the output")
    if utf8:
        body.decode("utf-8")  # strict: the output must be well-formed UTF-8
    check(lines[0] == b"hd", f"first line {lines[0][:40]!r}")
    return lines


def run_case(exe, work, name, data, utf8_out, texts=None, entities=None, status=0, lines_check=None):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    path = os.path.join(folder, "JWC_TEMP.TXT")
    with open(path, "wb") as f:
        f.write(data)
    code, _, err = flip(exe, path)
    check(sorted(os.listdir(folder)) == ["JWC_TEMP.TXT"], f"stray files: {os.listdir(folder)}")
    with open(path, "rb") as f:
        out = f.read()
    check(code == status, f"status {code}, expected {status}: {err[-300:]!r}")
    if code == 1:
        check(out == data, "a failed run changed the file")
        check(err.count(b"\n") == 1, f"expected one line on stderr: {err[-300:]!r}")
        return
    m = COUNTS.search(err)
    check(m is not None, f"no counts on stderr: {err[-300:]!r}")
    got_texts, got_entities = int(m.group(1)), int(m.group(3))
    if texts is not None:
        check(got_texts == texts, f"{got_texts} texts read, expected {texts}")
    if entities is not None:
        check(got_entities == entities, f"{got_entities} entities written, expected {entities}")
    lines = output_lines(out, utf8_out)
    if lines_check:
        lines_check(lines)
    # The host reads the output back: it must read and rewrite to the same entities.
    again = os.path.join(folder, "again.txt")
    code2, _, err2 = flip(exe, path, "--output", again)
    check(code2 == 0, f"output not readable again: {err2[-300:]!r}")
    m2 = COUNTS.search(err2)
    check(m2 is not None and int(m2.group(3)) == got_entities, "output re-read to another entity count")
    os.remove(again)
    return out


def has_line(lines, want):
    check(want in lines, f"line {want[:60]!r} missing from the output")


# ---- cases ----------------------------------------------------------------------------------------

def case_tokens_100k(exe, work):
    many = b" ".join(b"%d" % (i % 1000) for i in range(100_000))
    data = BOM + crlf(b"hrgb " + many,
                      b"ch 0 0 1 0 " + b" ".join([b"t"] * 100_000),   # no quote: the text is token 5
                      b"0 0 1 1 " + many,                           # not four tokens: ignored
                      b"\t".join([b"lc3"] * 100_000),               # a colour line of 100,000 tokens
                      b"1 2 3 4")
    run_case(exe, work, "tokens_100k", data, True, texts=1, entities=2,
             lines_check=lambda ls: (has_line(ls, b"1 2 3 4"), check(any(l.endswith(b'"t') for l in ls), "text")))


def case_line_50mb(exe, work):
    text = b"A" * 50_000_000
    data = BOM + crlf(b"cc0", b'ch 0 0 1 0 "' + text, b" " * 1_000_000, b"5 6 7 8")

    def lines_check(ls):
        check(any(len(l) > 50_000_000 and l.endswith(b'"' + text) for l in ls), "the 50 MB text did not survive")
        has_line(ls, b"5 6 7 8")
    run_case(exe, work, "line_50mb", data, True, texts=1, entities=2, lines_check=lines_check)


def case_hrgb_1000(exe, work):
    data = crlf(b"hrgb " + b" ".join(b"%d" % (i * 4099) for i in range(1000)), b"hrgb" + b" 1" * 357, b"1 2 3 4")
    run_case(exe, work, "hrgb_1000", data, False, texts=0, entities=1, lines_check=lambda ls: has_line(ls, b"1 2 3 4"))


def case_control_chars(exe, work):
    controls = bytes(c for c in range(0x20) if c not in (0x0A, 0x0D)) + b"\x7f"
    data = BOM + crlf(b"l\x00c3",                        # a NUL inside a keyword: not a colour line
                      b"lc\x004",                        # "lc" with a NUL: colour "\0" + "4" reads 0
                      b"1 2\x00 3 4",                    # a NUL inside a number: that value reads 0
                      b'ch 0 0 1 0 "' + controls + b"X",
                      b"\x00\x00\x00",
                      b"\x1a")                           # the old end-of-file mark is just a character

    def lines_check(ls):
        check(any(l.endswith(b'"' + controls + b"X") for l in ls), "control characters of the text changed")
        has_line(ls, b"1 0 3 4")
    run_case(exe, work, "control_chars", data, True, texts=1, entities=2, lines_check=lines_check)


def case_utf8_malformed(exe, work):
    bad = b"a\xffb\xc0\xafc\xed\xa0\x80d\xf4\x90\x80\x80e\xe3\x81"
    data = BOM + crlf(b'ch 0 0 1 0 "' + bad, b"lc\xfe5", b"\x80\x80 1 2 3") + b'ch 1 1 0 1 "\xe6\x97'

    def lines_check(ls):
        texts = [l.decode("utf-8") for l in ls if l.startswith(b"ch ")]
        check(len(texts) == 2, "both texts written")
        t = texts[0].split('"', 1)[1]
        check(re.fullmatch("a\ufffd+b\ufffd+c\ufffd+d\ufffd+e\ufffd+", t) is not None, f"text {t!r}")
        check(texts[1].endswith('"\ufffd'), f"truncated last line {texts[1]!r}")
    run_case(exe, work, "utf8_malformed", data, True, texts=2, entities=3, lines_check=lines_check)


def case_utf16_odd(exe, work):
    body = "cc0\r\nch 0 0 1 0 \"ab\r\n1 2 3 4\r\n".encode("utf-16-le") + b"\x35"  # a dangling last byte
    data = b"\xff\xfe" + body
    run_case(exe, work, "utf16_odd", data, False, texts=1, entities=2,
             lines_check=lambda ls: has_line(ls, b"1 2 3 4"))


def case_utf16_lone_surrogates(exe, work):
    # In a line the reader ignores, a lone surrogate does no harm.
    ignored = b"\xff\xfe" + "zz\ud800 \udc00\r\n1 2 3 4\r\n".encode("utf-16-le", "surrogatepass")
    run_case(exe, work, "utf16_lone_ignored", ignored, False, texts=0, entities=1,
             lines_check=lambda ls: has_line(ls, b"1 2 3 4"))
    # In a text it has no representation in the ANSI code page: nothing is written, the file stays.
    in_text = b"\xfe\xff" + "ch 0 0 1 0 \"a\udc00b\ud800\r\n".encode("utf-16-be", "surrogatepass")
    run_case(exe, work, "utf16_lone_in_text", in_text, False, status=1)


def case_cp932_invalid(exe, work):
    # Lead bytes that CP932 never uses, and a lead byte without its trail byte, outside any text.
    ignored = crlf(b"h#\x80\xa0\xfd\xfe\xff", b"zz \x81", "ch 0 0 1 0 \"通り芯".encode("cp932"), b"1 2 3 4")
    run_case(exe, work, "cp932_invalid_ignored", ignored, False, texts=1, entities=2,
             lines_check=lambda ls: check(any(l.endswith('"通り芯'.encode("cp932")) for l in ls), "text"))
    # Inside a text the invalid bytes decode to U+FFFD, which CP932 cannot hold: nothing is written.
    in_text = crlf(b'ch 0 0 1 0 "\x82\xa0\xff\x81')
    run_case(exe, work, "cp932_invalid_in_text", in_text, False, status=1)


def case_line_ends(exe, work):
    lines = [b"lg1", b"ly2", b"lc3", b"cc0", b'ch 0 0 1 0 "abc', b"pl", b"0 0 1 0", b"1 0 1 1", b"#", b"ci 0 0 5"]
    outs = {}
    for name, sep in (("crlf", b"\r\n"), ("cr", b"\r"), ("lf", b"\n")):
        outs[name] = run_case(exe, work, "ends_" + name, sep.join(lines) + sep, False, texts=1, entities=4)
    mixed = b"".join(l + [b"\r\n", b"\r", b"\n"][i % 3] for i, l in enumerate(lines[:-1])) + lines[-1]  # no final break
    outs["mixed"] = run_case(exe, work, "ends_mixed", mixed, False, texts=1, entities=4)
    check(len(set(outs.values())) == 1, "line ends changed the output")


def case_blank_lines(exe, work):
    data = b"".join([b"\r\n", b"   \r\n", b"\t\t\r\n", b"\r", b"\n", b'"\r\n'] * 2000)
    empty = run_case(exe, work, "empty_file", b"", False, texts=0, entities=0)
    blank = run_case(exe, work, "blank_lines", data, False, texts=0, entities=0)
    check(blank == empty, "a file of blank lines differs from an empty one")


def case_odd_numbers(exe, work):
    data = crlf(b"1e400 5 -0 1e-400",        # overflow and underflow read as 0; -0 is written 0
                b"$ --1 0x 7",               # not numbers: 0
                b"-1e400 1e-320 2 2",        # 1e-320 is a subnormal Double and keeps its value
                b"1.5e+3 .5 5. -.25e1",
                b"lc$",
                b"ci 0 0 1e400",             # radius 0: dropped
                b"ci 0x10 $10 --5 1 2 3 4",  # an arc whose values are all 0 or 1..4
                b"pt 1e999 -1e999",
                b"pt 1e400 2 0 0 0x")

    def lines_check(ls):
        for want in (b"0 5 0 0", b"0 0 0 7", b"0 9.99988867182683E-321 2 2", b"1500 0.5 5 -2.5", b"pt 0 0"):
            has_line(ls, want)
        check(not any(l.startswith(b"ci ") for l in ls), "a circle or arc of radius 0 was written")
        check(not any(b"inf" in l.lower() or b"nan" in l.lower() for l in ls), "a non-finite number was written")
    run_case(exe, work, "odd_numbers", data, False, texts=0, entities=6, lines_check=lines_check)


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        sys.exit(f"usage: hostile.py QUORRIN_FLIP WORK CASE  (cases: {', '.join(CASES)})")
    exe, work, name = sys.argv[1:]
    try:
        CASES[name](exe, os.path.join(work, name))
    except Failure as e:
        print(f"hostile {name}: {e}", file=sys.stderr)
        sys.exit(1)
    shutil.rmtree(os.path.join(work, name), ignore_errors=True)
    print(f"hostile {name}: ok")


if __name__ == "__main__":
    main()
