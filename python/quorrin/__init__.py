"""Read and write Jw_cad's exchange file JWC_TEMP.TXT exactly, from Python.

A ten-line transform::

    import quorrin

    with quorrin.read("JWC_TEMP.TXT") as doc:
        for text in doc.texts:
            text.set_base_point("lower-right")   # the characters stay where they are
        doc.write("JWC_TEMP.TXT", notice="done")

``read`` decodes the file as the host writes it (UTF-8 with its mark, UTF-16, else CP932);
``Document.write`` hands the host back "hd" and every entity of the selection, in the bytes the host
reads. Entities are typed dataclasses (:class:`Line`, :class:`Circle`, :class:`Arc`, :class:`Point`,
:class:`Mark`, :class:`Solid`, :class:`SolidArc`, :class:`Block`, :class:`Text`,
:class:`Dimension`); change one and pass it to :meth:`Document.update`. Failures raise
:class:`QuorrinError`, which carries the line concerned.
"""
from __future__ import annotations

import ctypes
import os
import sys
from dataclasses import dataclass, field, fields
from typing import Iterator, List, Optional, Sequence, Tuple, Union

from . import _native as _n

__all__ = [
    "QuorrinError", "Document", "Header", "TextStyle", "Entity", "Line", "Circle", "Arc", "Point", "Mark",
    "Solid", "SolidArc", "Block", "Text", "Dimension", "read", "read_bytes", "new", "write_error", "write_quit",
    "library_version", "interface_version", "BASE_POINTS", "TEXT_KINDS",
]

__version__ = "1.6.0"

PathLike = Union[str, "os.PathLike[str]"]

#: Base-point codes by name (0 lower left ... 8 upper right), also under the host's own names.
BASE_POINTS = {
    "lower-left": 0, "lower-centre": 1, "lower-right": 2, "middle-left": 3, "centre": 4, "middle-right": 5,
    "upper-left": 6, "upper-centre": 7, "upper-right": 8, "center": 4, "lower-center": 1, "upper-center": 7,
    "左下": 0, "中下": 1, "右下": 2, "左中": 3, "中中": 4, "右中": 5, "左上": 6, "中上": 7, "右上": 8,
}

#: The ten text kinds, by their keyword in the file, in the order of their numbers 0..9.
TEXT_KINDS = ("ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2")

_FLIPS = {"lr": 0, "ud": 1, "both": 2}
_RULES = {"model": 0, "host": 1}
_ENCODINGS = {_n.ENC_UTF8: "utf-8", _n.ENC_UTF16LE: "utf-16-le", _n.ENC_UTF16BE: "utf-16-be", _n.ENC_ANSI: "cp932",
              _n.ENC_UTF8_NOBOM: "utf-8-nobom"}
_WRITE_FLAGS = {None: _n.WRITE_DEFAULT, "utf-8": _n.WRITE_UTF8, "cp932": _n.WRITE_ANSI, "utf-8-nobom": _n.WRITE_UTF8_NOBOM}
_ERROR_ENCODINGS = {"utf-8": _n.ENC_UTF8, "utf-8-nobom": _n.ENC_UTF8_NOBOM}


class QuorrinError(Exception):
    """A call of the library failed: ``code`` is its result code, ``line`` the line concerned (0 for
    none; for an encoding failure the line of the output that cannot be written)."""

    def __init__(self, code: int, message: str, line: int = 0) -> None:
        super().__init__(f"{message} (line {line})" if line else message)
        self.code = code
        self.message = message
        self.line = line


def _path(p: PathLike) -> bytes:
    return os.fsencode(p) if sys.platform != "win32" else os.fspath(p).encode("utf-8")


def _utf8(s: Optional[str]) -> Optional[bytes]:
    return None if s is None else s.encode("utf-8", "surrogatepass")


def _str(b: Optional[bytes]) -> str:
    return "" if b is None else b.decode("utf-8", "replace")


def _code(code: Union[int, str]) -> int:
    if isinstance(code, str):
        if code not in BASE_POINTS:
            raise ValueError(f"unknown base point {code!r}; one of {', '.join(list(BASE_POINTS)[:9])}")
        return BASE_POINTS[code]
    return int(code)


def library_version() -> str:
    """The C library's version, e.g. "1.6.0.0"."""
    return _str(_n.lib.qr_libversion())


def interface_version() -> int:
    """The C interface's version (changes only with an incompatible change)."""
    return int(_n.lib.qr_interface_version())


# ---- Entities ---------------------------------------------------------------------------------------


@dataclass
class Entity:
    """What every entity carries: its index in the document (the host's order) and its attributes."""

    index: int = field(default=-1, compare=False)
    group: int = 0       #: layer group 0..15
    layer: int = 0       #: layer 0..15
    color: int = 1       #: colour number as the file writes it
    line_type: int = 1   #: line-type number
    width: int = 0       #: line width
    flags: int = 0       #: bits 1, 2, 4, 8, 16 for "z1".."z5"
    point_no: int = 0    #: indicated point tied to the entity
    _doc: Optional["Document"] = field(default=None, repr=False, compare=False)

    def _attr(self) -> _n.Attr:
        return _n.Attr(self.group, self.layer, self.color, self.line_type, self.width, self.flags, self.point_no)

    def _take_attr(self, a: _n.Attr) -> None:
        self.group, self.layer, self.color, self.line_type = a.group, a.layer, a.color, a.line_type
        self.width, self.flags, self.point_no = a.width, a.flags, a.point_no


def _attr_values(a: _n.Attr) -> tuple:
    """The attribute fields in Entity's order (after ``index``): entities are built positionally, which
    costs a third of building them by keyword, and a document may hold a million of them."""
    return a.group, a.layer, a.color, a.line_type, a.width, a.flags, a.point_no


@dataclass
class Line(Entity):
    """A line segment; ``curve_no`` names the polyline it belongs to (0 for none)."""
    x1: float = 0.0
    y1: float = 0.0
    x2: float = 0.0
    y2: float = 0.0
    curve_no: int = 0


@dataclass
class Circle(Entity):
    """A full circle."""
    cx: float = 0.0
    cy: float = 0.0
    r: float = 0.0


@dataclass
class Arc(Entity):
    """An arc or elliptic arc: angles in degrees, ``flatness`` the ratio of the axes, ``tilt`` the
    major axis's angle."""
    cx: float = 0.0
    cy: float = 0.0
    r: float = 0.0
    start: float = 0.0
    end: float = 0.0
    flatness: float = 1.0
    tilt: float = 0.0


@dataclass
class Point(Entity):
    """A point."""
    x: float = 0.0
    y: float = 0.0


@dataclass
class Mark(Entity):
    """A marked point: size factor, angle and mark code."""
    x: float = 0.0
    y: float = 0.0
    size: float = 1.0
    angle: float = 0.0
    code: int = 0


@dataclass
class Solid(Entity):
    """A solid of 2, 3 or 4 points."""
    points: List[Tuple[float, float]] = field(default_factory=list)
    solid_color: int = 0


@dataclass
class SolidArc(Entity):
    """A circular solid: ``shape`` is "sc", "se", "so" or "sg"."""
    shape: str = "sc"
    solid_color: int = 0
    cx: float = 0.0
    cy: float = 0.0
    r: float = 0.0
    flatness: float = 1.0
    tilt: float = 0.0
    start: float = 0.0
    sweep: float = 360.0
    close: int = 0
    inner: float = 0.0


@dataclass
class Block(Entity):
    """A block insertion (read only: the host takes none back from a transform)."""
    x: float = 0.0
    y: float = 0.0
    name: str = ""


@dataclass
class Text(Entity):
    """A text of one of the ten kinds (``kind``: "ch", "cv", ... "c2"). ``code`` is the base point
    0..8 (0 lower left, 2 lower right, 8 upper right), (x, y) the point it names, (dx, dy) the
    direction; width, height and spacing in paper mm; ``style`` 1..10 or 0 for a free size."""
    kind: str = "ch"
    code: int = 0
    style: int = 0
    text_width: float = 0.0
    text_height: float = 0.0
    spacing: float = 0.0
    x: float = 0.0
    y: float = 0.0
    dx: float = 1.0
    dy: float = 0.0
    font: str = ""
    string: str = ""

    def box(self, rule: str = "model") -> List[Tuple[float, float]]:
        """The four corners of the text's box as the host draws it (its count of characters, the
        group's scale, ``bz``): the points of codes 0, 2, 8 and 6. ``rule="host"`` takes the
        direction vector's length where the host's file says the text is longer or shorter."""
        return self._document().text_box(self.index, rule)

    def set_base_point(self, code: Union[int, str], rule: str = "model") -> None:
        """Gives the text base point ``code`` (0..8 or a name such as "lower-right") and moves its
        insertion point so the characters stay where they are."""
        doc = self._document()
        h = doc._handle()
        doc._check(_n.lib.qr_text_set_base_point(h, self.index, _code(code), _RULES[rule]))
        fresh = _n.Text()
        doc._check(_n.lib.qr_text_get(h, self.index, ctypes.byref(fresh)))
        self.code, self.x, self.y = fresh.code, fresh.x, fresh.y

    def _document(self) -> "Document":
        if self._doc is None or self.index < 0:
            raise QuorrinError(_n.MISUSE, "the text belongs to no document")
        return self._doc

    def _struct(self) -> _n.Text:
        return _n.Text(self._attr(), TEXT_KINDS.index(self.kind), self.code, self.style, self.text_width,
                       self.text_height, self.spacing, self.x, self.y, self.dx, self.dy)


def _text_values(t: _n.Text) -> tuple:
    """Text's own fields in their order, up to ``font``."""
    return (TEXT_KINDS[t.kind] if 0 <= t.kind <= 9 else "ch", t.code, t.style, t.width, t.height, t.spacing, t.x,
            t.y, t.dx, t.dy)


@dataclass
class Dimension(Entity):
    """A dimension: its measured line and its text (a :class:`Text` without an index)."""
    line: Line = field(default_factory=Line)
    text: Text = field(default_factory=Text)


@dataclass
class Header:
    """The header values the host passes."""
    bz: bool
    utf8: bool
    axis_angle: float
    scales: Tuple[float, ...]
    paper_width: float
    paper_height: float
    area: Tuple[float, float, float, float]
    group: int
    layer: int
    indicated_points: int


@dataclass
class TextStyle:
    """One of the ten text styles ("hcw", "hch", "hcd", "hcc")."""
    width: float
    height: float
    spacing: float
    color: int


# ---- Building entities from the library's structures ---------------------------------------------------
# Each takes the document, its handle and the index, and calls the getter of its kind; the positional
# order is the dataclass's: index, the attributes, _doc, then the kind's own fields.


def _fetch(doc: "Document", fn, h, i: int, struct):
    s = struct()
    rc = fn(h, i, ctypes.byref(s))
    if rc != _n.OK:
        doc._check(rc)
    return s


def _build_line(doc: "Document", h, i: int) -> Line:
    s = _fetch(doc, _n.lib.qr_line_get, h, i, _n.Line)
    return Line(i, *_attr_values(s.attr), doc, s.x1, s.y1, s.x2, s.y2, s.curve_no)


def _build_circle(doc: "Document", h, i: int) -> Circle:
    s = _fetch(doc, _n.lib.qr_circle_get, h, i, _n.Circle)
    return Circle(i, *_attr_values(s.attr), doc, s.cx, s.cy, s.r)


def _build_arc(doc: "Document", h, i: int) -> Arc:
    s = _fetch(doc, _n.lib.qr_arc_get, h, i, _n.Arc)
    return Arc(i, *_attr_values(s.attr), doc, s.cx, s.cy, s.r, s.start, s.end, s.flatness, s.tilt)


def _build_point(doc: "Document", h, i: int) -> Point:
    s = _fetch(doc, _n.lib.qr_point_get, h, i, _n.Point)
    return Point(i, *_attr_values(s.attr), doc, s.x, s.y)


def _build_mark(doc: "Document", h, i: int) -> Mark:
    s = _fetch(doc, _n.lib.qr_mark_get, h, i, _n.Mark)
    return Mark(i, *_attr_values(s.attr), doc, s.x, s.y, s.size, s.angle, s.code)


def _build_solid(doc: "Document", h, i: int) -> Solid:
    s = _fetch(doc, _n.lib.qr_solid_get, h, i, _n.Solid)
    return Solid(i, *_attr_values(s.attr), doc, [(s.x[k], s.y[k]) for k in range(s.points)], s.color)


def _build_solid_arc(doc: "Document", h, i: int) -> SolidArc:
    s = _fetch(doc, _n.lib.qr_solid_arc_get, h, i, _n.SolidArc)
    return SolidArc(i, *_attr_values(s.attr), doc, ("sc", "se", "so", "sg")[s.shape], s.color, s.cx, s.cy, s.r,
                    s.flatness, s.tilt, s.start, s.sweep, s.close, s.inner)


def _build_block(doc: "Document", h, i: int) -> Block:
    s = _fetch(doc, _n.lib.qr_block_get, h, i, _n.Block)
    return Block(i, *_attr_values(s.attr), doc, s.x, s.y, _str(_n.lib.qr_block_name(h, i)))


def _build_text(doc: "Document", h, i: int) -> Text:
    lib = _n.lib
    s = _fetch(doc, lib.qr_text_get, h, i, _n.Text)
    return Text(i, *_attr_values(s.attr), doc, *_text_values(s), _str(lib.qr_text_font(h, i)),
                _str(lib.qr_text_string(h, i)))


def _build_dimension(doc: "Document", h, i: int) -> Dimension:
    lib = _n.lib
    s = _fetch(doc, lib.qr_dimension_get, h, i, _n.Dimension)
    ln = s.line
    line = Line(-1, *_attr_values(ln.attr), None, ln.x1, ln.y1, ln.x2, ln.y2, ln.curve_no)
    text = Text(-1, *_attr_values(s.text.attr), None, *_text_values(s.text), _str(lib.qr_text_font(h, i)),
                _str(lib.qr_text_string(h, i)))
    return Dimension(i, *_attr_values(s.attr), doc, line, text)


_BUILDERS = {
    _n.LINE: _build_line, _n.CIRCLE: _build_circle, _n.ARC: _build_arc, _n.POINT: _build_point,
    _n.MARK: _build_mark, _n.SOLID: _build_solid, _n.SOLID_ARC: _build_solid_arc, _n.BLOCK: _build_block,
    _n.TEXT: _build_text, _n.DIMENSION: _build_dimension,
}

_TEXT_KIND_BYTE = bytes([_n.TEXT])


# ---- Documents --------------------------------------------------------------------------------------


class Document:
    """One exchange file in memory. Use it as a context manager, or call :meth:`close`."""

    def __init__(self, handle: ctypes.c_void_p) -> None:
        self._h: Optional[ctypes.c_void_p] = handle

    # lifetime
    def close(self) -> None:
        """Releases the document; further calls raise."""
        if self._h:
            _n.lib.qr_close(self._h)
        self._h = None

    def __enter__(self) -> "Document":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:
            pass

    def _handle(self) -> ctypes.c_void_p:
        if not self._h:
            raise QuorrinError(_n.MISUSE, "the document is closed")
        return self._h

    def _check(self, rc: int) -> None:
        if rc != _n.OK:
            h = self._handle()
            raise QuorrinError(rc, _str(_n.lib.qr_errmsg(h)), int(_n.lib.qr_errline(h)))

    # header
    @property
    def encoding(self) -> str:
        """How the file was decoded: "utf-8" (after its mark), "utf-8-nobom" (UTF-8 without a mark),
        "utf-16-le", "utf-16-be" or "cp932"."""
        return _ENCODINGS[_n.lib.qr_encoding(self._handle())]

    @property
    def header(self) -> Header:
        """The header values ("hk", "hs", "hzs", "hn", "bz", the current layer)."""
        h = _n.Header()
        self._check(_n.lib.qr_header_get(self._handle(), ctypes.byref(h)))
        return Header(bool(h.bz), bool(h.utf8), h.axis_angle, tuple(h.scales), h.paper_width, h.paper_height,
                      tuple(h.area), h.group, h.layer, h.indicated_points)

    @property
    def drawing_file(self) -> str:
        """The drawing's file name as the host passes it ("file=")."""
        return _str(_n.lib.qr_drawing_file(self._handle()))

    def text_style(self, n: int) -> TextStyle:
        """Text style n, 1..10."""
        s = _n.TextStyle()
        self._check(_n.lib.qr_text_style_get(self._handle(), n, ctypes.byref(s)))
        return TextStyle(s.width, s.height, s.spacing, s.color)

    def indicated_point(self, n: int) -> Optional[Tuple[float, float]]:
        """Indicated point n (1..99, "hp"), or None when the host passed none."""
        p = _n.IndicatedPoint()
        self._check(_n.lib.qr_indicated_point_get(self._handle(), n, ctypes.byref(p)))
        return (p.x, p.y) if p.given else None

    def layer_name(self, group: int, layer: int = -1) -> str:
        """The name of a layer group (layer -1) or a layer."""
        r = _n.lib.qr_layer_name(self._handle(), group, layer)
        if r is None:
            self._check(_n.lib.qr_errcode(self._h))
        return _str(r)

    def layer_state(self, group: int, layer: int = -1) -> int:
        """The state the host passed for a layer group (layer -1) or a layer with REM #gn (0 when none)."""
        state = ctypes.c_int32()
        self._check(_n.lib.qr_layer_state(self._handle(), group, layer, ctypes.byref(state)))
        return state.value

    def is_protected(self, group: int, layer: int) -> bool:
        """Whether entities on that group and layer are protected (REM #gn states)."""
        return bool(_n.lib.qr_layer_protected(self._handle(), group, layer))

    # entities
    def __len__(self) -> int:
        return int(_n.lib.qr_entity_count(self._handle()))

    def __getitem__(self, i: int) -> Entity:
        return self._entity(i)

    def __iter__(self) -> Iterator[Entity]:
        return self.entities

    @property
    def entities(self) -> Iterator[Entity]:
        """Every entity in the host's order (deleted ones left out)."""
        for i, kind in enumerate(self._kinds()):
            if kind != _n.NONE:
                e = self._live(i, kind)
                if e is not None:
                    yield e

    @property
    def texts(self) -> Iterator[Text]:
        """Every text (not the texts of dimensions)."""
        kinds = self._kinds()
        i = kinds.find(_TEXT_KIND_BYTE)
        while i >= 0:
            t = self._live(i, _n.TEXT)
            if t is not None:
                assert isinstance(t, Text)
                yield t
            i = kinds.find(_TEXT_KIND_BYTE, i + 1)

    def _kinds(self) -> bytes:
        """Every entity's kind, a byte each, in one call: the iterations take them from here instead of
        asking the library once per entity."""
        h = self._handle()
        n = int(_n.lib.qr_entity_count(h))
        kinds = (ctypes.c_uint8 * n)()
        self._check(_n.lib.qr_entity_kinds(h, 0, n, kinds))
        return bytes(kinds)

    def _live(self, i: int, kind: int) -> Optional[Entity]:
        """Entity i of the kind the iteration saw, or None when the loop's body has deleted it since."""
        h = self._handle()
        try:
            return _BUILDERS[kind](self, h, i)
        except QuorrinError:
            if _n.lib.qr_entity_kind(h, i) == _n.NONE:
                return None
            raise

    def _entity(self, i: int) -> Entity:
        h = self._handle()
        if i < 0:
            i += len(self)
        kind = _n.lib.qr_entity_kind(h, i)
        if kind < 0:
            raise IndexError(f"entity index {i} is out of range")
        build = _BUILDERS.get(kind)
        if build is None:
            raise QuorrinError(_n.MISUSE, f"entity {i} was deleted")
        return build(self, h, i)

    def text_box(self, i: int, rule: str = "model") -> List[Tuple[float, float]]:
        """The corners of text (or dimension) i's box: codes 0, 2, 8, 6."""
        corners = (ctypes.c_double * 8)()
        self._check(_n.lib.qr_text_box(self._handle(), i, _RULES[rule], corners))
        return [(corners[2 * k], corners[2 * k + 1]) for k in range(4)]

    def raw_string(self, i: int) -> bytes:
        """Text i's string as the bytes written for it (CP932, or UTF-8 for a UTF-8 file)."""
        data = ctypes.POINTER(ctypes.c_char)()
        size = ctypes.c_size_t()
        self._check(_n.lib.qr_text_bytes(self._handle(), i, ctypes.byref(data), ctypes.byref(size)))
        return ctypes.string_at(data, size.value)

    def is_entity_protected(self, i: int) -> bool:
        """Whether entity i lies on a protected layer group or layer (it is not written back)."""
        return bool(_n.lib.qr_entity_protected(self._handle(), i))

    # changes
    def update(self, entity: Entity) -> None:
        """Writes a changed entity's fields back (lines, circles, arcs, points, marks, texts; the
        attributes of any other kind)."""
        h = self._handle()
        i = entity.index
        lib = _n.lib
        a = entity._attr()
        if isinstance(entity, Text):
            self._check(lib.qr_text_set(h, i, ctypes.byref(entity._struct())))
            self._check(lib.qr_text_set_string(h, i, _utf8(entity.string)))
            if entity.font:
                self._check(lib.qr_text_set_font(h, i, _utf8(entity.font)))
        elif isinstance(entity, Line):
            s = _n.Line(a, entity.curve_no, entity.x1, entity.y1, entity.x2, entity.y2)
            self._check(lib.qr_line_set(h, i, ctypes.byref(s)))
        elif isinstance(entity, Circle):
            self._check(lib.qr_circle_set(h, i, ctypes.byref(_n.Circle(a, entity.cx, entity.cy, entity.r))))
        elif isinstance(entity, Arc):
            s = _n.Arc(a, entity.cx, entity.cy, entity.r, entity.start, entity.end, entity.flatness, entity.tilt)
            self._check(lib.qr_arc_set(h, i, ctypes.byref(s)))
        elif isinstance(entity, Point):
            self._check(lib.qr_point_set(h, i, ctypes.byref(_n.Point(a, entity.x, entity.y))))
        elif isinstance(entity, Mark):
            s = _n.Mark(a, entity.x, entity.y, entity.size, entity.angle, entity.code)
            self._check(lib.qr_mark_set(h, i, ctypes.byref(s)))
        else:
            self._check(lib.qr_attr_set(h, i, ctypes.byref(a)))

    def delete(self, entity: Union[Entity, int]) -> None:
        """Leaves an entity out of what is written."""
        i = entity.index if isinstance(entity, Entity) else entity
        self._check(_n.lib.qr_entity_delete(self._handle(), i))

    def flip(self, flip_type: str = "lr", rule: str = "model") -> int:
        """Mirrors every text's base point ("lr", "ud" or "both") as quorrin-flip --type does; texts
        on protected layers stay. Returns the number of texts changed."""
        n = ctypes.c_int32()
        self._check(_n.lib.qr_flip_all(self._handle(), _FLIPS[flip_type], _RULES[rule], ctypes.byref(n)))
        return n.value

    def set_base_points(self, code: Union[int, str], rule: str = "model") -> int:
        """Gives every text base point ``code``, as quorrin-flip --set does. Returns the number changed."""
        n = ctypes.c_int32()
        self._check(_n.lib.qr_set_all(self._handle(), _code(code), _RULES[rule], ctypes.byref(n)))
        return n.value

    @property
    def mirrored_count(self) -> int:
        """Texts with a negative width or height, which the host cannot take back."""
        return int(_n.lib.qr_mirrored_count(self._handle()))

    def _add(self, fn, struct) -> int:
        index = ctypes.c_int32(-1)
        self._check(fn(self._handle(), ctypes.byref(struct), ctypes.byref(index)))
        return index.value

    def add_line(self, x1: float, y1: float, x2: float, y2: float, **attrs: int) -> Line:
        """Appends a line; attrs are group, layer, color, line_type, width, flags."""
        e = Line(**attrs, x1=x1, y1=y1, x2=x2, y2=y2)
        i = self._add(_n.lib.qr_add_line, _n.Line(e._attr(), 0, x1, y1, x2, y2))
        return self._entity(i)  # type: ignore[return-value]

    def add_circle(self, cx: float, cy: float, r: float, **attrs: int) -> Circle:
        """Appends a circle."""
        e = Circle(**attrs)
        return self._entity(self._add(_n.lib.qr_add_circle, _n.Circle(e._attr(), cx, cy, r)))  # type: ignore

    def add_arc(self, cx: float, cy: float, r: float, start: float, end: float, flatness: float = 1.0,
                tilt: float = 0.0, **attrs: int) -> Arc:
        """Appends an arc (angles in degrees)."""
        e = Arc(**attrs)
        s = _n.Arc(e._attr(), cx, cy, r, start, end, flatness, tilt)
        return self._entity(self._add(_n.lib.qr_add_arc, s))  # type: ignore[return-value]

    def add_point(self, x: float, y: float, **attrs: int) -> Point:
        """Appends a point."""
        e = Point(**attrs)
        return self._entity(self._add(_n.lib.qr_add_point, _n.Point(e._attr(), x, y)))  # type: ignore

    def add_mark(self, x: float, y: float, size: float, angle: float, code: int, **attrs: int) -> Mark:
        """Appends a marked point."""
        e = Mark(**attrs)
        return self._entity(self._add(_n.lib.qr_add_mark, _n.Mark(e._attr(), x, y, size, angle, code)))  # type: ignore

    def add_solid(self, points: Sequence[Tuple[float, float]], solid_color: int = 0, **attrs: int) -> Solid:
        """Appends a solid of 2, 3 or 4 points."""
        e = Solid(**attrs)
        xs = (ctypes.c_double * 4)(*[p[0] for p in points][:4])
        ys = (ctypes.c_double * 4)(*[p[1] for p in points][:4])
        s = _n.Solid(e._attr(), len(points), solid_color, xs, ys)
        return self._entity(self._add(_n.lib.qr_add_solid, s))  # type: ignore[return-value]

    def add_text(self, string: str, x: float, y: float, *, code: Union[int, str] = 0, kind: str = "ch",
                 width: float = 2.5, height: float = 2.5, spacing: float = 0.0, style: int = 0,
                 direction: Tuple[float, float] = (1.0, 0.0), font: Optional[str] = None, **attrs: int) -> Text:
        """Appends a text whose base point ``code`` lies at (x, y); sizes in paper mm."""
        t = Text(**attrs, kind=kind, code=_code(code), style=style, text_width=width, text_height=height,
                 spacing=spacing, x=x, y=y, dx=direction[0], dy=direction[1])
        index = ctypes.c_int32(-1)
        self._check(_n.lib.qr_add_text(self._handle(), ctypes.byref(t._struct()), _utf8(font), _utf8(string),
                                       ctypes.byref(index)))
        return self._entity(index.value)  # type: ignore[return-value]

    # writing
    def to_bytes(self, notice: Optional[str] = None, encoding: Optional[str] = None) -> bytes:
        """What :meth:`write` writes, as bytes."""
        self._notice(notice)
        data = ctypes.POINTER(ctypes.c_char)()
        size = ctypes.c_size_t()
        try:
            self._check(_n.lib.qr_write_buffer(self._h, _WRITE_FLAGS[encoding], ctypes.byref(data),
                                               ctypes.byref(size)))
            return ctypes.string_at(data, size.value)
        finally:
            self._notice(None)

    def write(self, path: PathLike, notice: Optional[str] = None, encoding: Optional[str] = None) -> None:
        """Replaces the file at ``path`` atomically with what the host reads back: "hd", every entity
        not deleted and not on a protected layer, and the notice ("h#", shown at the drawing's upper
        left) when given. UTF-8 files stay UTF-8, with their mark or without as they came, all others
        are written in CP932 (``encoding`` "utf-8", "utf-8-nobom" or "cp932" forces one)."""
        self._notice(notice)
        try:
            self._check(_n.lib.qr_write_file(self._h, _path(path), _WRITE_FLAGS[encoding]))
        finally:
            self._notice(None)

    def _notice(self, notice: Optional[str]) -> None:
        self._check(_n.lib.qr_set_notice(self._handle(), _utf8(notice)))


def _open(fn, *args) -> Document:
    h = ctypes.c_void_p()
    rc = fn(*args, ctypes.byref(h))
    if rc == _n.OK:
        return Document(h)
    if not h:
        raise QuorrinError(rc, "out of memory")
    err = QuorrinError(rc, _str(_n.lib.qr_errmsg(h)), int(_n.lib.qr_errline(h)))
    _n.lib.qr_close(h)
    raise err


def read(path: PathLike) -> Document:
    """Reads an exchange file (UTF-8 or UTF-16 with its mark; without one UTF-8 when the bytes are
    UTF-8 throughout, else CP932)."""
    return _open(_n.lib.qr_open_file, _path(path))


def read_bytes(data: bytes) -> Document:
    """Reads an exchange file's bytes."""
    return _open(_n.lib.qr_open_buffer, bytes(data), len(data))


def new() -> Document:
    """An empty document to add entities to (written in CP932)."""
    return _open(_n.lib.qr_new)


def write_error(path: PathLike, message: str, encoding: str = "cp932") -> None:
    """Replaces the file with "he" + message: the host shows it as an error and keeps the drawing."""
    rc = _n.lib.qr_write_error(_path(path), _utf8(message), _ERROR_ENCODINGS.get(encoding, _n.ENC_ANSI))
    if rc != _n.OK:
        raise QuorrinError(rc, f"cannot write {os.fspath(path)!r}")


def write_quit(path: PathLike) -> None:
    """Replaces the file with "hq": the host leaves the drawing as it was."""
    rc = _n.lib.qr_write_quit(_path(path))
    if rc != _n.OK:
        raise QuorrinError(rc, f"cannot write {os.fspath(path)!r}")
