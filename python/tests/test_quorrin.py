"""The Python package over the C library: what a transform author does, checked against the golden
files that quorrin-flip's own tests use. Run with the package installed (or QUORRIN_LIBRARY naming
the build's libquorrin.so and python/ on the path):

    python3 -m unittest discover -s python/tests
"""
import collections.abc
import math
import os
import tempfile
import unittest
from pathlib import Path
from typing import Any, Callable, List, Tuple, Type

import quorrin
from quorrin import Text

GOLDEN = Path(os.environ.get("QUORRIN_GOLDEN_DIR", Path(__file__).resolve().parents[2] / "tests" / "golden"))


def expected_bytes(name: str, flip: str) -> bytes:
    for candidate in (GOLDEN / f"{name}.{flip}.out", GOLDEN / f"{name}.out"):
        if candidate.exists():
            return candidate.read_bytes()
    raise FileNotFoundError(name)


def doc_of(*lines: str) -> quorrin.Document:
    """A document read from a few lines of exchange text (CP932, CR LF, as the host writes them)."""
    return quorrin.read_bytes(("\r\n".join(lines) + "\r\n").encode("cp932"))


def body(doc: quorrin.Document) -> List[str]:
    """The lines the document writes back."""
    return doc.to_bytes(encoding="utf-8").decode("utf-8-sig").split("\r\n")


class FlipAndWrite(unittest.TestCase):
    def test_flip_gives_the_command_lines_bytes(self) -> None:
        for name in ("worked_example", "host_bz", "mirrored", "text_kinds", "all_kinds", "enc_cp932", "fullwidth"):
            for flip in ("lr", "ud", "both"):
                with self.subTest(name=name, flip=flip), quorrin.read(GOLDEN / f"{name}.txt") as doc:
                    doc.flip(flip, rule="model")  # type: ignore[arg-type]
                    self.assertEqual(doc.to_bytes(accept_loss=True), expected_bytes(name, flip))

    def test_set_base_point_per_text_equals_set_all(self) -> None:
        for code in ("lower-right", "centre"):
            with self.subTest(code=code), quorrin.read(GOLDEN / "set_targets.txt") as doc:
                for text in doc.texts:
                    text.set_base_point(code)  # type: ignore[arg-type]
                self.assertEqual(doc.to_bytes(), (GOLDEN / f"set_targets.{code}.out").read_bytes())

    def test_write_replaces_the_file_it_was_read_from_with_the_notice_last(self) -> None:
        with tempfile.TemporaryDirectory() as tmp:
            target = Path(tmp) / "JWC_TEMP.TXT"
            target.write_bytes((GOLDEN / "enc_cp932.txt").read_bytes())
            with quorrin.read(target) as doc:
                self.assertEqual((doc.encoding, doc.path), ("cp932", str(target)))
                doc.flip("lr")
                doc.write(notice="完了")
            self.assertEqual(target.read_bytes(), expected_bytes("enc_cp932", "lr") + "h#完了\r\n".encode("cp932"))
            self.assertEqual(os.listdir(tmp), ["JWC_TEMP.TXT"])
        with quorrin.new() as doc, self.assertRaises(quorrin.MisuseError) as caught:
            doc.write()
        self.assertEqual(caught.exception.field, "path")

    def test_the_hosts_length_is_the_default_only_for_a_file_the_host_wrote(self) -> None:
        # The host writes "hq" first and a text's own length as its direction vector: 10 here, where
        # the model counts 3 half-width characters of 2 mm (3 mm).
        lines = ("#", "cn0 2 2 0 1", "cc0", 'ch 0 0 10 0 "abc')
        for first, expected_right in (("hq", 10.0), ("lg0", 3.0)):
            with self.subTest(first=first), doc_of(first, *lines) as doc:
                self.assertEqual(doc.from_host, first == "hq")
                text = doc.texts[0]
                self.assertAlmostEqual(text.box()[1][0], expected_right)
                self.assertEqual(text.box(), text.box(rule="host" if first == "hq" else "model"))
                text.set_base_point("lower-right")
                self.assertAlmostEqual(text.x, expected_right)

    def test_utf8_without_a_mark_comes_back_without_one(self) -> None:
        # As the host writes a transform's file for a batch file saved in UTF-8.
        data = (GOLDEN / "enc_utf8_nobom.txt").read_bytes()
        for encoding, start in ((None, b"hd"), ("utf-8", b"\xef\xbb\xbfhd"), ("cp932", b"hd")):
            with self.subTest(encoding=encoding), quorrin.read_bytes(data) as doc:
                self.assertEqual((doc.encoding, doc.header.utf8), ("utf-8-nobom", True))
                doc.flip("lr")
                out = doc.to_bytes(encoding=encoding)  # type: ignore[arg-type]
                self.assertTrue(out.startswith(start), out[:8])
                if encoding is None:
                    self.assertEqual(out, expected_bytes("enc_utf8_nobom", "lr"))
        with quorrin.read(GOLDEN / "enc_cp932.txt") as doc:
            lines = doc.to_bytes(encoding="utf-8-nobom").decode("utf-8").split("\r\n")
            self.assertEqual(lines[-2][-4:], "寝室ｶﾀ")
        with tempfile.TemporaryDirectory() as tmp:
            target = Path(tmp) / "JWC_TEMP.TXT"
            quorrin.write_error(target, "文字がありません", encoding="utf-8-nobom")
            self.assertEqual(target.read_bytes(), "he文字がありません\r\n".encode("utf-8"))


class EditModel(unittest.TestCase):
    """An entity is a live view: a field assigned reaches the document at once; a change that could be
    lost raises."""

    KINDS = ("lg0", "ly0", "lc1", "lt1", "cn0 2 2 0 1", "cc0",
             "0 0 10 0", "ci 5 5 2", "ci 5 5 2 0 90 1 0", "pt 1 2", "pt 3 4 1.5 0 3", 'ch 0 0 1 0 "abc',
             "lc10 255", "sl 0 0 1 0 1 1", "sc 0 0 5 1 0 0 360 0", "msg", "0 0 3 4", 'cs 1 1 1 0 "5')

    def test_an_assigned_field_is_written_without_anything_else(self) -> None:
        cases: List[Tuple[Callable[[quorrin.Document], Any], str, object, str]] = [
            (lambda d: d.lines[0], "x2", 7.5, "0 0 7.5 0"),
            (lambda d: d.circles[0], "r", 3, "ci 5 5 3"),
            (lambda d: d.arcs[0], "end", 45, "ci 5 5 2 0 45 1 0"),
            (lambda d: d.points[0], "y", -2, "pt 1 -2"),
            (lambda d: d.marks[0], "code", 4, "pt 3 4 1.5 0 4"),
            (lambda d: d.texts[0], "string", "xyz", 'ch 0 0 1 0 "xyz'),
            (lambda d: d.texts[0], "kind", "cv", 'cv 0 0 1 0 "abc'),
            (lambda d: d.texts[0], "char_width", 3, "cn0 3 2 0 1"),
            (lambda d: d.texts[0], "layer", 4, "ly4"),
            (lambda d: d.solids[0], "color", 2, "lc2"),
            (lambda d: d.dimensions[0].text, "string", "7", 'cs 1 1 1 0 "7'),
        ]
        for get, field, value, line in cases:
            with self.subTest(field=field, value=value), doc_of(*self.KINDS) as doc:
                before = body(doc)
                setattr(get(doc), field, value)
                self.assertEqual(getattr(get(doc), field), value)
                after = body(doc)
                self.assertIn(line, after)
                self.assertNotIn(line, before)

    def test_views_of_one_entity_and_the_bulk_calls_see_each_others_changes(self) -> None:
        with quorrin.read(GOLDEN / "worked_example.txt") as doc:
            a, b = doc.texts[0], doc.query(Text)[0]
            self.assertEqual(a, b)
            self.assertEqual(a, doc[0])
            self.assertEqual(len({a, b}), 1)
            a.string = "changed"
            self.assertEqual(b.string, "changed")
            x = b.x
            doc.flip("lr")
            self.assertEqual((a.code, b.code), (2, 2))
            self.assertNotEqual(a.x, x)
            a.set_base_point(0)
            self.assertEqual((b.code, b.x), (0, x))

    def test_a_view_of_a_deleted_entity_or_a_closed_document_raises(self) -> None:
        doc = quorrin.read(GOLDEN / "worked_example.txt")
        first, second = doc.texts
        first.delete()
        self.assertFalse(first.alive)
        uses: List[Callable[[], object]] = [
            lambda: first.x, lambda: first.string, lambda: setattr(first, "x", 1.0), lambda: first.set_base_point(2),
            lambda: first.move(1, 1), lambda: doc.delete(first)]
        for use in uses:
            with self.assertRaises(quorrin.MisuseError) as caught:
                use()
            self.assertIn("Text 0 was deleted", str(caught.exception))
        self.assertIn("was deleted", repr(first))
        doc.close()
        uses = [lambda: second.x, lambda: setattr(second, "layer", 1), lambda: len(doc), lambda: doc.texts,
                lambda: doc.to_bytes()]
        for use in uses:
            with self.assertRaises(quorrin.MisuseError) as caught:
                use()
            self.assertIn("closed", str(caught.exception))
        self.assertEqual(repr(doc), f"<quorrin.Document {str(GOLDEN / 'worked_example.txt')!r} (closed)>")
        self.assertIn("closed", repr(second))

    def test_fields_the_library_cannot_change_raise_and_change_nothing(self) -> None:
        with doc_of(*self.KINDS, "BL 0 0 blk") as doc:
            before = doc.to_bytes(accept_loss=True)
            cases: List[Tuple[Any, str, object]] = [
                (doc.solids[0], "solid_color", 3), (doc.solid_arcs[0], "r", 1.0), (doc.blocks[0], "x", 1.0),
                (doc.blocks[0], "layer", 3), (doc.dimensions[0].line, "x2", 1.0), (doc.dimensions[0].text, "x", 1.0),
                (doc.header, "bz", True), (doc.text_style(1), "width", 1.0),
            ]
            for target, field, value in cases:
                with self.subTest(target=type(target).__name__, field=field):
                    with self.assertRaises(quorrin.MisuseError) as caught:
                        setattr(target, field, value)
                    self.assertEqual(caught.exception.field, field)
            with self.assertRaises(AttributeError):  # the old name of a text's character width is gone
                setattr(doc.texts[0], "width", 3)
            with self.assertRaises(quorrin.MisuseError):  # a block insertion is never written back
                doc.blocks[0].move(1, 1)
            self.assertEqual(doc.to_bytes(accept_loss=True), before)

    def test_nothing_is_made_from_outside_a_document(self) -> None:
        makes: List[Callable[[], object]] = [lambda: quorrin.Document(0), lambda: quorrin.Text("abc"),
                                             lambda: quorrin.Line(), lambda: quorrin.EntityList()]
        for make in makes:
            with self.assertRaises(quorrin.MisuseError):
                make()

    def test_an_entity_of_another_document_is_refused(self) -> None:
        with quorrin.read(GOLDEN / "worked_example.txt") as one, quorrin.read(GOLDEN / "worked_example.txt") as other:
            stranger = other.texts[1]
            before = one.to_bytes()
            calls: List[Callable[[], object]] = [
                lambda: one.delete(stranger), lambda: one.move(stranger, 1, 1), lambda: one.copy(stranger),
                lambda: one.delete([one.texts[0], stranger])]
            for call in calls:
                with self.assertRaises(quorrin.MisuseError) as caught:
                    call()
                self.assertIn("belongs to another document", str(caught.exception))
            self.assertEqual(one.to_bytes(), before)
            self.assertNotIn(stranger, one.texts)


class Sequences(unittest.TestCase):
    def test_the_document_and_its_kinds_as_sequences(self) -> None:
        with quorrin.read(GOLDEN / "all_kinds.txt") as doc:
            kinds = [type(e).__name__ for e in doc]
            self.assertEqual(kinds, ["Line", "Line", "Circle", "Arc", "Point", "Mark", "Mark", "Dimension", "Block",
                                     "Solid", "Solid", "Solid", "SolidArc", "SolidArc", "SolidArc", "SolidArc"])
            self.assertEqual(len(doc), 16)
            self.assertIsInstance(doc.solids, collections.abc.Sequence)
            per_kind = [(doc.lines, 2), (doc.circles, 1), (doc.arcs, 1), (doc.points, 1), (doc.marks, 2),
                        (doc.dimensions, 1), (doc.blocks, 1), (doc.solids, 3), (doc.solid_arcs, 4), (doc.texts, 0)]
            for seq, n in per_kind:
                self.assertEqual(len(seq), n)
            self.assertEqual(sum(n for _, n in per_kind), len(doc))
            self.assertEqual(doc[-1], doc[15])
            self.assertEqual([e.index for e in doc[9:12]], [9, 10, 11])
            self.assertEqual([s.shape for s in doc.solid_arcs[1:3]], ["se", "so"])
            self.assertEqual([m.code for m in reversed(doc.marks)], [12, 3])
            self.assertIn(doc[2], doc.circles)
            self.assertNotIn(doc[3], doc.circles)  # an arc is not a circle
            self.assertEqual(doc.solids.index(doc[11]), 2)
            with self.assertRaises(IndexError):
                doc.circles[1]

    def test_deleted_entities_leave_and_added_ones_join_every_sequence(self) -> None:
        with quorrin.read(GOLDEN / "text_kinds.txt") as doc:
            texts = doc.texts
            n, total = len(texts), len(doc)
            self.assertGreater(n, 3)
            third = texts[2]
            doc.delete(texts[1])
            self.assertEqual((len(texts), len(doc)), (n - 1, total - 1))
            self.assertEqual(texts[1], third)  # positions close up; numbers stay
            self.assertEqual(third.index, 2)
            added = doc.add_text("new", 0, 0)
            self.assertEqual((texts[-1], doc[-1], len(doc)), (added, added, total))
            self.assertEqual(added.index, total)

    def test_iterating_takes_the_entities_there_were_and_skips_those_deleted_meanwhile(self) -> None:
        with quorrin.read(GOLDEN / "text_kinds.txt") as doc:
            indices = [t.index for t in doc.texts]
            seen = []
            for text in doc.texts:
                seen.append(text.index)
                if text.index == indices[0]:
                    doc.delete(doc.texts[1])
                doc.add_line(0, 0, 1, 1)  # not visited by this loop
            self.assertEqual(seen, indices[:1] + indices[2:])
            with quorrin.read_bytes(doc.to_bytes()) as again:  # what the document holds, read afresh
                self.assertEqual([type(e).__name__ for e in doc], [type(e).__name__ for e in again])
                self.assertEqual((len(doc), len(doc.texts), len(doc.lines)),
                                 (len(again), len(again.texts), len(again.lines)))

    def test_queries_by_kind_group_and_layer(self) -> None:
        lines = ["lg0", "ly3", 'ch 0 0 1 0 "A', "0 0 1 1", "lg1", 'ch 0 0 1 0 "B', "ly4", 'ch 0 0 1 0 "C',
                 "ci 0 0 1", "lg0", 'ch 0 0 1 0 "D', "lgf", "lyf", 'ch 0 0 1 0 "E']
        with doc_of(*lines) as doc:
            def strings(seq: Any) -> List[str]:
                return [e.string if isinstance(e, Text) else type(e).__name__ for e in seq]
            cases: List[Tuple[Any, List[str]]] = [
                (doc.query(Text), ["A", "B", "C", "D", "E"]),
                (doc.query(group=15), ["E"]),
                (doc.query(Text, group=15, layer=15), ["E"]),
                (doc.query(Text, group=0, layer=3), ["A"]),
                (doc.query(group=1), ["B", "C", "Circle"]),
                (doc.query(layer=4), ["C", "Circle", "D"]),
                (doc.query((quorrin.Line, quorrin.Circle)), ["Line", "Circle"]),
                (doc.query(None, group=2), []),
            ]
            for query, expected in cases:
                with self.subTest(query=repr(query)):
                    self.assertEqual(strings(query), expected)
                    self.assertEqual(len(query), len(expected))
            on_layer_3 = doc.query(Text, layer=3)
            for text in on_layer_3:  # the sequence follows the texts moved off its layer
                text.layer = 5
            self.assertEqual(len(on_layer_3), 0)
            doc.delete(doc.query(layer=5))
            self.assertEqual(strings(doc), ["Line", "C", "Circle", "D", "E"])  # A and B were on layer 3
            for bad in ("Text", 3, (Text, "Line"), quorrin.Entity.__mro__[-1]):
                with self.subTest(kind=bad), self.assertRaises(quorrin.MisuseError):
                    doc.query(bad)  # type: ignore[call-overload]
            with self.assertRaises(quorrin.RangeError):
                doc.query(group=16)


class MoveAndCopy(unittest.TestCase):
    def test_every_kind_that_can_change_moves_and_copies(self) -> None:
        cases: List[Tuple[str, Callable[[quorrin.Document], Any], Tuple[str, ...], Tuple[object, ...]]] = [
            ("0 0 10 0", lambda d: d.lines[0], ("x1", "y1", "x2", "y2"), (1, -2, 11, -2)),
            ("ci 5 5 2", lambda d: d.circles[0], ("cx", "cy", "r"), (6, 3, 2)),
            ("ci 5 5 2 0 90 1 0", lambda d: d.arcs[0], ("cx", "cy", "start", "end"), (6, 3, 0, 90)),
            ("pt 1 2", lambda d: d.points[0], ("x", "y"), (2, 0)),
            ("pt 3 4 1.5 0 3", lambda d: d.marks[0], ("x", "y", "code"), (4, 2, 3)),
            ('ch 0 0 1 0 "abc', lambda d: d.texts[0], ("x", "y", "dx", "string"), (1, -2, 1, "abc")),
        ]
        for line, get, fields, moved in cases:
            with self.subTest(line=line):
                with doc_of("lg2", "ly7", line) as doc:
                    entity = get(doc)
                    original = entity.as_dict()
                    copy = entity.copy(1, -2)
                    self.assertEqual((type(copy), copy.index, len(doc)), (type(entity), 1, 2))
                    self.assertEqual(entity.as_dict(), original)
                    self.assertEqual(tuple(getattr(copy, f) for f in fields), moved)
                    self.assertEqual((copy.group, copy.layer), (2, 7))
                    entity.move(1, -2)
                    self.assertEqual(entity.as_dict(), copy.as_dict())
        with doc_of("pl", "0 0 1 0", "1 0 1 1", "#") as doc:
            self.assertEqual(doc.lines[0].curve_no, 1)
            self.assertEqual(doc.lines[0].copy().curve_no, 0)  # a copy is no part of the original's curve
        with doc_of("sl 0 0 1 0 1 1", "sc 0 0 5 1 0 0 360 0", "msg", "0 0 3 4", 'cs 1 1 1 0 "5') as doc:
            self.assertEqual(doc.solids[0].copy(1, 1).points, [(1, 1), (2, 1), (2, 2)])
            doc.solids[0].move(1, -2)
            doc.solid_arcs[0].move(1, -2)
            dim = doc.dimensions[0]
            dim.move(1, -2)
            self.assertEqual(doc.solids[0].points, [(1, -2), (2, -2), (2, -1)])
            self.assertEqual((doc.solid_arcs[0].cx, doc.solid_arcs[0].cy, doc.solid_arcs[0].r), (1, -2, 5))
            self.assertEqual((dim.line.as_dict(), dim.text.x, dim.text.y, dim.text.string),
                             (dict(x1=1.0, y1=-2.0, x2=4.0, y2=2.0), 2, -1, "5"))


class Errors(unittest.TestCase):
    def test_each_failure_is_its_own_kind_and_the_standard_one(self) -> None:
        with quorrin.read(GOLDEN / "worked_example.txt") as doc, quorrin.read(GOLDEN / "enc_utf16le.txt") as utf16:
            text = doc.texts[0]
            cases: List[Tuple[Callable[[], Any], Type[quorrin.QuorrinError], type, str, str]] = [
                (lambda: doc.flip("sideways"), quorrin.RangeError, ValueError, "flip_type",  # type: ignore
                 "'lr', 'ud', 'both'"),
                (lambda: doc.flip("lr", rule="Host"), quorrin.RangeError, ValueError, "rule",  # type: ignore
                 "'model', 'host'"),
                (lambda: doc.to_bytes(encoding="latin-1"), quorrin.RangeError, ValueError, "encoding",  # type: ignore
                 "'utf-8-nobom' or 'cp932'"),
                (lambda: utf16.write(encoding=utf16.encoding), quorrin.RangeError, ValueError,  # type: ignore
                 "encoding", "the host reads UTF-16 files but"),
                (lambda: text.set_base_point("nowhere"), quorrin.RangeError, ValueError, "code",  # type: ignore
                 "lower-left"),
                (lambda: text.set_base_point(9), quorrin.RangeError, ValueError, "code", "0 (lower left)"),
                (lambda: setattr(text, "layer", "3"), quorrin.MisuseError, TypeError, "layer", "whole number"),
                (lambda: setattr(text, "x", "1.5"), quorrin.MisuseError, TypeError, "x", "a number"),
                (lambda: setattr(text, "layer", 2 ** 40), quorrin.RangeError, ValueError, "layer", "32-bit"),
                (lambda: setattr(text, "string", "a\0b"), quorrin.InvalidValueError, ValueError, "string", "NUL"),
                (lambda: setattr(text, "x", math.nan), quorrin.InvalidValueError, ValueError, "x", "finite"),
                (lambda: doc.text_style(11), quorrin.RangeError, ValueError, "n", "1..10"),
                (lambda: doc.layer_name(0, -1), quorrin.RangeError, ValueError, "layer", "0..15"),
                (lambda: doc.delete(0), quorrin.MisuseError, TypeError, "entities", "iterable"),  # type: ignore
                (lambda: doc.add_solid([(0, 0)]), quorrin.RangeError, ValueError, "points", "2, 3 or 4"),
                (lambda: quorrin.write_error(Path("x"), "m", encoding="utf-16"), quorrin.RangeError,  # type: ignore
                 ValueError, "encoding", "'utf-8-nobom' or 'cp932'"),
                (lambda: quorrin.read(3), quorrin.MisuseError, TypeError, "path", "os.PathLike"),  # type: ignore
            ]
            for call, kind, standard, field, words in cases:
                with self.subTest(field=field, words=words):
                    with self.assertRaises(kind) as caught:
                        call()
                    self.assertIsInstance(caught.exception, standard)
                    self.assertIsInstance(caught.exception, quorrin.QuorrinError)
                    self.assertEqual(caught.exception.field, field)
                    self.assertIn(words, str(caught.exception))
            self.assertEqual(text.x, 10)  # nothing above changed the text

    def test_strings_that_would_break_their_line_are_refused_and_change_nothing(self) -> None:
        forged = ("X\nci 0 0 50\nY", "ok\r\nhd\r\n0 0 100 100", "a\rb", "cut\0short")
        with quorrin.read(GOLDEN / "all_kinds.txt") as doc, tempfile.TemporaryDirectory() as tmp:
            doc.add_text("abc", 0, 0)
            before = doc.to_bytes(accept_loss=True)
            calls: List[Tuple[str, Callable[[str], object]]] = [
                ("string", lambda v: setattr(doc.texts[0], "string", v)),
                ("font", lambda v: setattr(doc.texts[0], "font", v)),
                ("string", lambda v: setattr(doc.dimensions[0].text, "string", v)),
                ("string", lambda v: doc.add_text(v, 0, 0)),
                ("font", lambda v: doc.add_text("abc", 0, 0, font=v)),
                ("notice", lambda v: doc.to_bytes(notice=v)),
                ("notice", lambda v: doc.write(Path(tmp) / "out.txt", notice=v)),
                ("message", lambda v: quorrin.write_error(Path(tmp) / "err.txt", v)),
            ]
            for field, call in calls:
                for value in forged:
                    with self.subTest(field=field, value=value):
                        with self.assertRaises(quorrin.InvalidValueError) as caught:
                            call(value)
                        self.assertEqual(caught.exception.field, field)
            self.assertEqual(doc.to_bytes(accept_loss=True), before)
            self.assertEqual(os.listdir(tmp), [])

    def test_files_that_cannot_be_read_or_written_say_why(self) -> None:
        import errno
        with tempfile.TemporaryDirectory() as tmp:
            cases: List[Tuple[Callable[[], Any], int, str]] = [
                (lambda: quorrin.read(Path(tmp) / "missing.txt"), errno.ENOENT, "no such file"),
                (lambda: quorrin.read(tmp), errno.EISDIR, "it is a folder"),
                (lambda: quorrin.new().write(Path(tmp) / "no" / "x.txt"), errno.ENOENT, "there is no folder"),
                (lambda: quorrin.new().write(tmp), errno.EISDIR, "it is a folder"),
                (lambda: quorrin.write_quit(Path(tmp) / "no" / "x"), errno.ENOENT, "there is no folder"),
                (lambda: quorrin.write_error(tmp, "m"), errno.EISDIR, "it is a folder"),
            ]
            for call, code, words in cases:
                with self.subTest(words=words):
                    with self.assertRaises(quorrin.FileError) as caught:
                        call()
                    self.assertIsInstance(caught.exception, OSError)
                    self.assertEqual(caught.exception.errno, code)
                    self.assertIn(words, str(caught.exception))
                    self.assertIsNotNone(caught.exception.filename)

    def test_a_character_cp932_cannot_hold_names_the_entity(self) -> None:
        with quorrin.read(GOLDEN / "cli_unrepresentable.txt") as doc:
            with self.assertRaises(quorrin.EncodingError) as caught:
                doc.to_bytes()
            err = caught.exception
            self.assertIsInstance(err, UnicodeError)
            culprit = doc.texts.index(next(t for t in doc.texts if t.index == err.entity))
            string = doc.texts[culprit].string
            self.assertIn(f"Text {err.entity}'s string holds", str(err))
            bad = [ch for ch in string if f"{ch!r} (U+{ord(ch):04X})" in str(err)]
            self.assertEqual(len(bad), 1)
            with self.assertRaises(UnicodeEncodeError):
                bad[0].encode("cp932")
            self.assertIn(string, doc.to_bytes(encoding="utf-8").decode("utf-8-sig"))
        with quorrin.read(GOLDEN / "enc_cp932.txt") as doc, self.assertRaises(quorrin.EncodingError) as caught:
            doc.to_bytes(notice="済み \u2665")
        self.assertEqual((caught.exception.field, caught.exception.entity), ("notice", None))
        self.assertIn("the notice holds '\u2665' (U+2665)", str(caught.exception))

    def test_host_answers(self) -> None:
        with tempfile.TemporaryDirectory() as tmp:
            target = Path(tmp) / "JWC_TEMP.TXT"
            quorrin.write_error(target, "文字がありません")
            self.assertEqual(target.read_bytes(), "he文字がありません\r\n".encode("cp932"))
            quorrin.write_error(target, "文字", encoding="UTF-8")  # type: ignore[arg-type]
            self.assertEqual(target.read_bytes(), "\ufeffhe文字\r\n".encode("utf-8"))
            quorrin.write_quit(target)
            self.assertEqual(target.read_bytes(), b"hq\r\n")

    def test_versions(self) -> None:
        self.assertEqual(quorrin.interface_version(), 1)
        self.assertTrue(quorrin.library_version().startswith(quorrin.__version__))


class Fields(unittest.TestCase):
    def test_every_field_of_every_kind(self) -> None:
        # Every value differs from the others, so a field read into another's place shows.
        data = "\r\n".join([
            "lg3", "ly5", "lc7", "lt4", "lw2", "z2", "hhp3", "1.5 -2.25 3.125 4.0625", "pl", "0.5 0.75 1.25 1.75", "#",
            "ci 10 11 12", "ci 20 21 22 30 40 0.5 50", "pn6", "pt 60 61", "pt 70 71 2.5 33 9", "lc10 123",
            "sl 1 2 3 4 5 6 7 8", "sc 80 81 82 0.25 15 45 90 1", "so 83 84 85 0.75 16 46 91 7.5", "BL 90 91 blk",
            "lc7", "cn0 4 5 0.5 8", "cc7", 'cn"$<Arial>', 'cv 100 101 0.6 0.8 "Hello', "msg", "0 1 2 3",
            'cs 5 6 1 0 "3.6', ""]).encode()
        text_fields = dict(kind="cv", code=7, style=0, char_width=4.0, char_height=5.0, char_spacing=0.5, x=100.0,
                           y=101.0, dx=0.6, dy=0.8, font="<Arial>", string="Hello")
        expected = [  # kind, (group, layer, color, line_type, line_width, flags, point_no), its own fields
            ("Line", (3, 5, 7, 4, 2, 2, 3), dict(x1=1.5, y1=-2.25, x2=3.125, y2=4.0625, curve_no=0)),
            ("Line", (3, 5, 7, 4, 2, 0, 0), dict(x1=0.5, y1=0.75, x2=1.25, y2=1.75, curve_no=1)),
            ("Circle", (3, 5, 7, 4, 2, 0, 0), dict(cx=10.0, cy=11.0, r=12.0)),
            ("Arc", (3, 5, 7, 4, 2, 0, 0), dict(cx=20.0, cy=21.0, r=22.0, start=30.0, end=40.0, flatness=0.5,
                                                 tilt=50.0)),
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
                line=dict(x1=0.0, y1=1.0, x2=2.0, y2=3.0),
                text=dict(text_fields, kind="cs", x=5.0, y=6.0, dx=1.0, dy=0.0, string="3.6"))),
        ]
        names = ("group", "layer", "color", "line_type", "line_width", "flags", "point_no")
        with quorrin.read_bytes(data) as doc:
            got = list(doc)
            self.assertEqual([type(e).__name__ for e in got], [kind for kind, _, _ in expected])
            for i, (e, (kind, attrs, own)) in enumerate(zip(got, expected)):
                with self.subTest(index=i, kind=kind):
                    self.assertEqual(e.index, i)
                    self.assertEqual(e.as_dict(), dict(zip(names, attrs), **own))
            self.assertEqual(doc.dimensions[0].text.box(), doc.dimensions[0].text.box("model"))

    def test_protected_layers(self) -> None:
        data = ("lg1 21\r\nly0 11\r\nlg0\r\nly0\r\ncn0 4 5 1 1\r\nch 10 20 1 0 \"A\r\n"
                "lg1\r\nly0\r\nch 10 20 1 0 \"B\r\n").encode()
        with quorrin.read_bytes(data) as doc:
            self.assertEqual((doc.layer_state(1), doc.layer_state(1, 0), doc.layer_state(0, 0)), (21, 11, 0))
            self.assertEqual([t.is_protected for t in doc.texts], [False, True])
            self.assertEqual((doc.is_protected(1, 0), doc.is_protected(0, 0)), (True, False))
            self.assertEqual(doc.flip("lr"), 1)
            with self.assertRaises(quorrin.ProtectedError) as caught:
                doc.texts[1].set_base_point("centre")
            self.assertEqual((caught.exception.code, caught.exception.entity), (7, 1))
            self.assertNotIn('"B', doc.to_bytes().decode("cp932"))

    def test_ten_text_kinds_and_header(self) -> None:
        with quorrin.read(GOLDEN / "host_bz.txt") as doc:
            header = doc.header
            self.assertTrue(header.bz)
            self.assertEqual(header.scales[0], 200)
            self.assertEqual(doc.text_style(10).width, 10)
            first = doc.texts[0]
            self.assertEqual((first.kind, first.code, first.string), ("ch", 8, "RT-全角"))
            self.assertEqual(first.raw_string, "RT-全角".encode("cp932"))
            self.assertIn("Header(bz=True", repr(header))
            self.assertRegex(repr(doc), r"^<quorrin\.Document '.*host_bz\.txt': cp932, \d+ entities, \d+ texts, "
                                        r"from the host>$")
        with quorrin.read(GOLDEN / "text_kinds.txt") as doc:
            self.assertIn("c2", {t.kind for t in doc.texts})

    def test_moving_a_base_point_keeps_the_box(self) -> None:
        with quorrin.read(GOLDEN / "rotated_90.txt") as doc:
            for text in doc.texts:
                before = text.box()
                for code in range(9):
                    text.set_base_point(code)
                    after = text.box()
                    for (x0, y0), (x1, y1) in zip(before, after):
                        self.assertTrue(math.isclose(x0, x1, abs_tol=1e-9) and math.isclose(y0, y1, abs_tol=1e-9))
                text.set_base_point("upper-right")
                self.assertEqual((text.x, text.y), text.box()[2])

    def test_round_trip_is_bit_exact(self) -> None:
        skip = {"char_width", "char_height", "char_spacing", "color"}
        with quorrin.read(GOLDEN / "host_bz.txt") as doc:
            first = [e.as_dict() for e in doc]
            data = doc.to_bytes()
        with quorrin.read_bytes(data) as again:
            second = [e.as_dict() for e in again]
        self.assertEqual(len(first), len(second))
        for a, b in zip(first, second):
            if a["style"] == 0:  # a numbered style's sizes come from the header, which is not written back
                self.assertEqual({k: a[k] for k in skip}, {k: b[k] for k in skip})
            for k in a.keys() - skip:
                self.assertEqual(a[k], b[k], k)


class Building(unittest.TestCase):
    def test_texts_moved_to_one_layer_and_added_entities(self) -> None:
        with quorrin.read(GOLDEN / "worked_example.txt") as doc:
            for text in doc.texts:
                text.group, text.layer = 2, 5
            added = doc.add_text("番号 1", 0, 0, code="lower-left", char_width=3, char_height=3, group=2, layer=5)
            line = doc.add_line(0, 0, 10, 0, color=4)
            self.assertEqual((added.index, line.index), (2, 3))
            out = body(doc)
            self.assertEqual(out[:3], ["hd", "lg2", "ly5"])
            self.assertTrue(any(line.startswith("ch 0 0 ") and line.endswith(' 0 "番号 1') for line in out), out)
            self.assertIn("0 0 10 0", out)
            line.delete()
            self.assertNotIn("0 0 10 0", body(doc))

    def test_new_document_in_cp932(self) -> None:
        with quorrin.new() as doc:
            doc.add_circle(5, 5, 2)
            self.assertEqual(doc.to_bytes(), b"hd\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nci 5 5 2\r\n")
            self.assertEqual(repr(doc), "<quorrin.Document (new): cp932, 1 entities>")


class Namespace(unittest.TestCase):
    def test_the_package_shows_its_public_names_only(self) -> None:
        public = {n for n in dir(quorrin) if not n.startswith("_")}
        self.assertEqual(public, set(quorrin.__all__))
        for name in quorrin.__all__:
            self.assertIsNotNone(getattr(quorrin, name))

    def test_the_ctypes_module_gives_the_same_answers(self) -> None:
        # Where the package takes its types from the ctypes module itself (Windows, or an interpreter
        # without the _ctypes core it uses elsewhere), a transform must give the same bytes.
        import subprocess
        import sys
        code = ("import ctypes, sys, _ctypes; del _ctypes.dlopen; import quorrin; "
                "assert 'ctypes' in repr(quorrin._ffi.c_int), quorrin._ffi.c_int; "
                "doc = quorrin.read(sys.argv[1]); doc.flip('lr'); "
                "sys.stdout.buffer.write(doc.to_bytes(accept_loss=True))")
        for name in ("host_bz", "all_kinds"):
            with self.subTest(name=name), quorrin.read(GOLDEN / f"{name}.txt") as doc:
                doc.flip("lr")
                run = subprocess.run([sys.executable, "-c", code, str(GOLDEN / f"{name}.txt")], capture_output=True,
                                     check=True)
                self.assertEqual(run.stdout, doc.to_bytes(accept_loss=True))

    def test_import_loads_neither_typing_nor_dataclasses_nor_the_ctypes_module(self) -> None:
        import subprocess
        import sys
        code = "import sys, quorrin; print(sorted({'typing', 'dataclasses', 'inspect', 'ctypes'} & set(sys.modules)))"
        out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
        self.assertEqual(out.strip(), "[]")


if __name__ == "__main__":
    unittest.main()
