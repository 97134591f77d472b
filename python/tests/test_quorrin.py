"""The Python package over the C library: what a transform author does, checked against the golden
files that quorrin-flip's own tests use. Run with the package installed (or QUORRIN_LIBRARY naming
the build's libquorrin.so and python/ on the path):

    python3 -m unittest discover -s python/tests
"""
import math
import os
import tempfile
import unittest
from pathlib import Path

import quorrin

GOLDEN = Path(os.environ.get("QUORRIN_GOLDEN_DIR", Path(__file__).resolve().parents[2] / "tests" / "golden"))


def expected_bytes(name: str, flip: str) -> bytes:
    for candidate in (GOLDEN / f"{name}.{flip}.out", GOLDEN / f"{name}.out"):
        if candidate.exists():
            return candidate.read_bytes()
    raise FileNotFoundError(name)


class FlipAndWrite(unittest.TestCase):
    def test_flip_gives_the_command_lines_bytes(self):
        for name in ("worked_example", "host_bz", "mirrored", "text_kinds", "all_kinds", "enc_cp932", "fullwidth"):
            for flip in ("lr", "ud", "both"):
                with self.subTest(name=name, flip=flip), quorrin.read(GOLDEN / f"{name}.txt") as doc:
                    doc.flip(flip)
                    self.assertEqual(doc.to_bytes(), expected_bytes(name, flip))

    def test_set_base_point_per_text_equals_set_all(self):
        for code in ("lower-right", "centre"):
            with self.subTest(code=code), quorrin.read(GOLDEN / "set_targets.txt") as doc:
                for text in doc.texts:
                    text.set_base_point(code)
                self.assertEqual(doc.to_bytes(), (GOLDEN / f"set_targets.{code}.out").read_bytes())

    def test_write_replaces_the_file_with_the_notice_last(self):
        with tempfile.TemporaryDirectory() as tmp:
            target = Path(tmp) / "JWC_TEMP.TXT"
            target.write_bytes((GOLDEN / "enc_cp932.txt").read_bytes())
            with quorrin.read(target) as doc:
                self.assertEqual(doc.encoding, "cp932")
                doc.flip("lr")
                doc.write(target, notice="完了")
            self.assertEqual(target.read_bytes(), expected_bytes("enc_cp932", "lr") + "h#完了\r\n".encode("cp932"))
            self.assertEqual(os.listdir(tmp), ["JWC_TEMP.TXT"])

    def test_utf8_without_a_mark_comes_back_without_one(self):
        # As the host writes a transform's file for a batch file saved in UTF-8.
        data = (GOLDEN / "enc_utf8_nobom.txt").read_bytes()
        for encoding, start in ((None, b"hd"), ("utf-8", b"\xef\xbb\xbfhd"), ("cp932", b"hd")):
            with self.subTest(encoding=encoding), quorrin.read_bytes(data) as doc:
                self.assertEqual((doc.encoding, doc.header.utf8), ("utf-8-nobom", True))
                doc.flip("lr")
                out = doc.to_bytes(encoding=encoding)
                self.assertTrue(out.startswith(start), out[:8])
                if encoding is None:
                    self.assertEqual(out, expected_bytes("enc_utf8_nobom", "lr"))
        with quorrin.read(GOLDEN / "enc_cp932.txt") as doc:
            self.assertEqual(doc.to_bytes(encoding="utf-8-nobom").decode("utf-8").split("\r\n")[-2][-4:], "寝室ｶﾀ")
        with tempfile.TemporaryDirectory() as tmp:
            target = Path(tmp) / "JWC_TEMP.TXT"
            quorrin.write_error(target, "文字がありません", encoding="utf-8-nobom")
            self.assertEqual(target.read_bytes(), "he文字がありません\r\n".encode("utf-8"))


class Entities(unittest.TestCase):
    def test_every_kind_is_typed(self):
        with quorrin.read(GOLDEN / "all_kinds.txt") as doc:
            kinds = [type(e).__name__ for e in doc.entities]
            self.assertEqual(kinds, ["Line", "Line", "Circle", "Arc", "Point", "Mark", "Mark", "Dimension", "Block",
                                     "Solid", "Solid", "Solid", "SolidArc", "SolidArc", "SolidArc", "SolidArc"])
            line = doc[1]
            self.assertEqual((line.x1, line.y1, line.x2), (1.5, -0.5, 1e-5))
            self.assertEqual((line.group, line.layer, line.color, line.line_type, line.width), (1, 2, 3, 2, 1))
            dim = doc[7]
            self.assertEqual((dim.line.x2, dim.line.y2, dim.text.string), (3.0, 4.0, "5"))
            self.assertEqual(doc[8].name, "blk")
            self.assertEqual([e.shape for e in doc.entities if isinstance(e, quorrin.SolidArc)], ["sc", "se", "so", "sg"])
            self.assertEqual(doc[11].points, [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)])

    def test_every_field_of_every_kind(self):
        # Every value differs from the others, so a field read into another's place shows.
        data = "\r\n".join([
            "lg3", "ly5", "lc7", "lt4", "lw2", "z2", "hhp3", "1.5 -2.25 3.125 4.0625", "pl", "0.5 0.75 1.25 1.75", "#",
            "ci 10 11 12", "ci 20 21 22 30 40 0.5 50", "pn6", "pt 60 61", "pt 70 71 2.5 33 9", "lc10 123",
            "sl 1 2 3 4 5 6 7 8", "sc 80 81 82 0.25 15 45 90 1", "so 83 84 85 0.75 16 46 91 7.5", "BL 90 91 blk",
            "lc7", "cn0 4 5 0.5 8", "cc7", 'cn"$<Arial>', 'cv 100 101 0.6 0.8 "Hello', "msg", "0 1 2 3",
            'cs 5 6 1 0 "3.6', ""]).encode()
        text_fields = dict(kind="cv", code=7, style=0, text_width=4.0, text_height=5.0, spacing=0.5, x=100.0, y=101.0,
                           dx=0.6, dy=0.8, font="<Arial>", string="Hello")
        expected = [  # kind, (group, layer, color, line_type, width, flags, point_no), its own fields
            ("Line", (3, 5, 7, 4, 2, 2, 3), dict(x1=1.5, y1=-2.25, x2=3.125, y2=4.0625, curve_no=0)),
            ("Line", (3, 5, 7, 4, 2, 0, 0), dict(x1=0.5, y1=0.75, x2=1.25, y2=1.75, curve_no=1)),
            ("Circle", (3, 5, 7, 4, 2, 0, 0), dict(cx=10.0, cy=11.0, r=12.0)),
            ("Arc", (3, 5, 7, 4, 2, 0, 0), dict(cx=20.0, cy=21.0, r=22.0, start=30.0, end=40.0, flatness=0.5, tilt=50.0)),
            ("Point", (3, 5, 6, 4, 2, 0, 0), dict(x=60.0, y=61.0)),
            ("Mark", (3, 5, 6, 4, 2, 0, 0), dict(x=70.0, y=71.0, size=2.5, angle=33.0, code=9)),
            ("Solid", (3, 5, 10, 4, 2, 0, 0), dict(points=[(1.0, 2.0), (3.0, 4.0), (5.0, 6.0), (7.0, 8.0)],
                                                   solid_color=123)),
            ("SolidArc", (3, 5, 10, 4, 2, 0, 0), dict(shape="sc", solid_color=123, cx=80.0, cy=81.0, r=82.0,
                                                      flatness=0.25, tilt=15.0, start=45.0, sweep=90.0, close=1,
                                                      inner=0.0)),
            ("SolidArc", (3, 5, 10, 4, 2, 0, 0), dict(shape="so", solid_color=123, cx=83.0, cy=84.0, r=85.0,
                                                      flatness=0.75, tilt=16.0, start=46.0, sweep=91.0, close=0,
                                                      inner=7.5)),
            ("Block", (3, 5, 10, 4, 2, 0, 0), dict(x=90.0, y=91.0, name="blk")),
            ("Text", (3, 5, 8, 4, 2, 0, 0), text_fields),
            ("Dimension", (3, 5, 7, 4, 2, 0, 0), dict(
                line=quorrin.Line(-1, 3, 5, 7, 4, 2, 0, 0, None, 0.0, 1.0, 2.0, 3.0, 0),
                text=quorrin.Text(-1, 3, 5, 8, 4, 2, 0, 0, None, **dict(text_fields, kind="cs", x=5.0, y=6.0, dx=1.0,
                                                                        dy=0.0, string="3.6")))),
        ]
        names = ("group", "layer", "color", "line_type", "width", "flags", "point_no")
        with quorrin.read_bytes(data) as doc:
            got = list(doc.entities)
            self.assertEqual([type(e).__name__ for e in got], [kind for kind, _, _ in expected])
            for i, (e, (kind, attrs, own)) in enumerate(zip(got, expected)):
                with self.subTest(index=i, kind=kind):
                    fields = {k: v for k, v in vars(e).items() if k != "_doc"}
                    self.assertEqual(fields, dict(index=i, **dict(zip(names, attrs)), **own))
                    self.assertEqual(doc[i], e)
            self.assertEqual(vars(doc[-1].text)["string"], "3.6")

    def test_entities_deleted_while_iterating_are_left_out(self):
        with quorrin.read(GOLDEN / "text_kinds.txt") as doc:
            texts = [t.index for t in doc.texts]
            self.assertGreater(len(texts), 3)
            seen = []
            for text in doc.texts:
                seen.append(text.index)
                if text.index == texts[0]:
                    doc.delete(texts[1])
            self.assertEqual(seen, texts[:1] + texts[2:])
            self.assertNotIn(texts[1], [e.index for e in doc.entities])
            with self.assertRaises(quorrin.QuorrinError):
                doc[texts[1]]

    def test_protected_layers(self):
        data = ("lg1 21\r\nly0 11\r\nlg0\r\nly0\r\ncn0 4 5 1 1\r\nch 10 20 1 0 \"A\r\n"
                "lg1\r\nly0\r\nch 10 20 1 0 \"B\r\n").encode()
        with quorrin.read_bytes(data) as doc:
            self.assertEqual((doc.layer_state(1), doc.layer_state(1, 0), doc.layer_state(0, 0)), (21, 11, 0))
            self.assertEqual([doc.is_entity_protected(t.index) for t in doc.texts], [False, True])
            self.assertEqual(doc.flip("lr"), 1)
            with self.assertRaises(quorrin.QuorrinError) as caught:
                doc[1].set_base_point("centre")
            self.assertEqual(caught.exception.code, 7)
            self.assertNotIn('"B', doc.to_bytes().decode("cp932"))

    def test_ten_text_kinds_and_header(self):
        with quorrin.read(GOLDEN / "host_bz.txt") as doc:
            header = doc.header
            self.assertTrue(header.bz)
            self.assertEqual(header.scales[0], 200)
            self.assertEqual(doc.text_style(10).width, 10)
            first = next(doc.texts)
            self.assertEqual((first.kind, first.code, first.string), ("ch", 8, "RT-全角"))
            self.assertEqual(doc.raw_string(first.index), "RT-全角".encode("cp932"))
        with quorrin.read(GOLDEN / "text_kinds.txt") as doc:
            self.assertIn("c2", {t.kind for t in doc.texts})

    def test_moving_a_base_point_keeps_the_box(self):
        with quorrin.read(GOLDEN / "rotated_90.txt") as doc:
            for text in doc.texts:
                before = text.box()
                for code in range(9):
                    text.set_base_point(code)
                    after = text.box()
                    for (x0, y0), (x1, y1) in zip(before, after):
                        self.assertTrue(math.isclose(x0, x1, abs_tol=1e-9) and math.isclose(y0, y1, abs_tol=1e-9))
                text.set_base_point("upper-right")
                self.assertEqual((text.x, text.y), doc[text.index].box()[2])

    def test_round_trip_is_bit_exact(self):
        with quorrin.read(GOLDEN / "host_bz.txt") as doc:
            first = list(doc.entities)
            data = doc.to_bytes()
        with quorrin.read_bytes(data) as again:
            second = list(again.entities)
        self.assertEqual(len(first), len(second))
        for a, b in zip(first, second):
            a_fields = {k: v for k, v in vars(a).items() if k not in ("_doc", "text_width", "text_height", "spacing", "color")}
            b_fields = {k: v for k, v in vars(b).items() if k not in ("_doc", "text_width", "text_height", "spacing", "color")}
            if a.style == 0:  # a numbered style's sizes come from the header, which is not written back
                self.assertEqual((a.text_width, a.text_height, a.spacing, a.color),
                                 (b.text_width, b.text_height, b.spacing, b.color))
            self.assertEqual(a_fields, b_fields)


class Building(unittest.TestCase):
    def test_texts_moved_to_one_layer_and_added_entities(self):
        with quorrin.read(GOLDEN / "worked_example.txt") as doc:
            for text in doc.texts:
                text.group, text.layer = 2, 5
                doc.update(text)
            added = doc.add_text("番号 1", 0, 0, code="lower-left", width=3, height=3, group=2, layer=5)
            line = doc.add_line(0, 0, 10, 0, color=4)
            self.assertEqual((added.index, line.index), (2, 3))
            out = doc.to_bytes().decode("utf-8-sig").split("\r\n")
            self.assertEqual(out[:3], ["hd", "lg2", "ly5"])
            self.assertIn('ch 0 0 1 0 "番号 1', out)
            self.assertIn("0 0 10 0", out)
            doc.delete(line)
            self.assertNotIn("0 0 10 0", doc.to_bytes().decode("utf-8-sig").split("\r\n"))

    def test_new_document_in_cp932(self):
        with quorrin.new() as doc:
            doc.add_circle(5, 5, 2)
            self.assertEqual(doc.to_bytes(), b"hd\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nci 5 5 2\r\n")


class Errors(unittest.TestCase):
    def test_errors_carry_code_and_line(self):
        with self.assertRaises(quorrin.QuorrinError) as caught:
            quorrin.read(GOLDEN / "no-such-file.txt")
        self.assertEqual((caught.exception.code, caught.exception.line), (5, 0))
        with quorrin.read(GOLDEN / "cli_unrepresentable.txt") as doc:
            with self.assertRaises(quorrin.QuorrinError) as caught:
                doc.to_bytes()
            self.assertEqual(caught.exception.code, 6)
            bad_line = doc.to_bytes(encoding="utf-8").decode("utf-8-sig").split("\r\n")[caught.exception.line - 1]
            with self.assertRaises(UnicodeEncodeError):
                bad_line.encode("cp932")
        with quorrin.read(GOLDEN / "worked_example.txt") as doc:
            with self.assertRaises(IndexError):
                doc[5]
            with self.assertRaises(quorrin.QuorrinError):
                doc.text_style(11)
            with self.assertRaises(ValueError):
                next(doc.texts).set_base_point("nowhere")
        with self.assertRaises(quorrin.QuorrinError):
            len(doc)  # closed

    def test_host_answers(self):
        with tempfile.TemporaryDirectory() as tmp:
            target = Path(tmp) / "JWC_TEMP.TXT"
            quorrin.write_error(target, "文字がありません")
            self.assertEqual(target.read_bytes(), "he文字がありません\r\n".encode("cp932"))
            quorrin.write_quit(target)
            self.assertEqual(target.read_bytes(), b"hq\r\n")
            with self.assertRaises(quorrin.QuorrinError):
                quorrin.write_quit(Path(tmp) / "no-such-folder" / "x")

    def test_versions(self):
        self.assertEqual(quorrin.interface_version(), 1)
        self.assertTrue(quorrin.library_version().startswith(quorrin.__version__))


if __name__ == "__main__":
    unittest.main()
