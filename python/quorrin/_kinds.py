"""The entity kinds a transform over texts seldom meets (circles, arcs, points, marks, solids,
circular solids, block insertions, dimensions and their parts): made when first needed."""

from . import _args as args
from . import _errors as errors
from . import _native as native
from ._entities import CLASSES, Entity, fixed_field, num_field, TextFields, whole_field, xy, Text, lib

TYPE_CHECKING = False  # true for type checkers only: the package imports no typing at run time
if TYPE_CHECKING:
    from typing import Any, Dict, List, Tuple
    from ._aliases import SolidShape, TextKind
    from ._entities import Field, Fixed


class _Centred(Entity):
    """What a circle and an arc share: centre (cx, cy) and radius r."""
    __slots__ = ()
    cx: "Field[float]" = num_field("cx", "Centre, x.")
    cy: "Field[float]" = num_field("cy", "Centre, y.")
    r: "Field[float]" = num_field("r", "Radius (of an elliptic arc: half its major axis).")

    def _shift(self, s: "Any", dx: float, dy: float) -> None:
        s.cx += dx
        s.cy += dy


class Circle(_Centred):
    """A full circle: centre (cx, cy), radius r."""
    __slots__ = ()
    _kind = native.CIRCLE
    _getter, _setter, _struct = "qr_circle_get", "qr_circle_set", "Circle"
    _fields = Entity._fields + ("cx", "cy", "r")

    def _add(self, s: "Any") -> int:
        return self._doc._add_struct(lib.qr_add_circle, s, native.CIRCLE)

    def _summary(self) -> str:
        return f"centre {xy(self._s.cx, self._s.cy)} r {self._s.r:g}"


class Arc(_Centred):
    """An arc or an elliptic arc: centre (cx, cy), radius r (half the major axis), ``start`` and
    ``end`` angles in degrees, ``flatness`` the ratio of the minor to the major axis (1 for a circular
    arc), ``tilt`` the major axis's angle in degrees."""
    __slots__ = ()
    _kind = native.ARC
    _getter, _setter, _struct = "qr_arc_get", "qr_arc_set", "Arc"
    _fields = Entity._fields + ("cx", "cy", "r", "start", "end", "flatness", "tilt")
    start: "Field[float]" = num_field("start", "Start angle, degrees.")
    end: "Field[float]" = num_field("end", "End angle, degrees.")
    flatness: "Field[float]" = num_field("flatness", "Ratio of the minor to the major axis (1 for a circular arc).")
    tilt: "Field[float]" = num_field("tilt", "The major axis's angle, degrees.")

    def _add(self, s: "Any") -> int:
        return self._doc._add_struct(lib.qr_add_arc, s, native.ARC)

    def _summary(self) -> str:
        s = self._s
        return f"centre {xy(s.cx, s.cy)} r {s.r:g} {s.start:g}..{s.end:g} deg"


class _Placed(Entity):
    """What a point and a marked point share: the position (x, y)."""
    __slots__ = ()
    x: "Field[float]" = num_field("x", "Position, x.")
    y: "Field[float]" = num_field("y", "Position, y.")

    def _shift(self, s: "Any", dx: float, dy: float) -> None:
        s.x += dx
        s.y += dy


class Point(_Placed):
    """A point at (x, y)."""
    __slots__ = ()
    _kind = native.POINT
    _getter, _setter, _struct = "qr_point_get", "qr_point_set", "Point"
    _fields = Entity._fields + ("x", "y")

    def _add(self, s: "Any") -> int:
        return self._doc._add_struct(lib.qr_add_point, s, native.POINT)

    def _summary(self) -> str:
        return f"at {xy(self._s.x, self._s.y)}"


class Mark(_Placed):
    """A marked point at (x, y): ``size`` factor, ``angle`` in degrees and the mark's ``code``."""
    __slots__ = ()
    _kind = native.MARK
    _getter, _setter, _struct = "qr_mark_get", "qr_mark_set", "Mark"
    _fields = Entity._fields + ("x", "y", "size", "angle", "code")
    size: "Field[float]" = num_field("size", "Size factor.")
    angle: "Field[float]" = num_field("angle", "Angle, degrees.")
    code: "Field[int]" = whole_field("code", "The mark's code as the file writes it.")

    def _add(self, s: "Any") -> int:
        return self._doc._add_struct(lib.qr_add_mark, s, native.MARK)

    def _summary(self) -> str:
        return f"code {self._s.code} at {xy(self._s.x, self._s.y)}"


_SOLID_WHY = "the library sets a solid's attributes and moves it whole, but not its shape"


class Solid(Entity):
    """A solid of 2, 3 or 4 points (``points``), filled in ``solid_color``. Its points cannot be set
    one by one (``move`` moves them all; or delete it and add a new one); its attributes can."""
    __slots__ = ()
    _kind = native.SOLID
    _getter, _struct = "qr_solid_get", "Solid"
    _fields = Entity._fields + ("points", "solid_color")
    solid_color: "Fixed[int]" = fixed_field("color", "The solid's colour value as the file writes it (an RGB value "
                                                     "with colour 10).", _SOLID_WHY)
    _why_fixed = _SOLID_WHY

    @property
    def points(self) -> "List[Tuple[float, float]]":
        """The 2, 3 or 4 corners, (x, y) each (a new list: changing it changes nothing)."""
        if self._gen != self._doc._gen:
            self._load()
        s = self._s
        return [(s.x[k], s.y[k]) for k in range(s.points)]

    def _shift(self, s: "Any", dx: float, dy: float) -> None:
        for k in range(s.points):
            s.x[k] += dx
            s.y[k] += dy

    def _add(self, s: "Any") -> int:
        return self._doc._add_struct(lib.qr_add_solid, s, native.SOLID)

    def _summary(self) -> str:
        return " ".join(xy(x, y) for x, y in self.points)


class SolidArc(Entity):
    """A circular solid: ``shape`` "sc", "se", "so" or "sg", centre (cx, cy), radius r, ``flatness``
    and ``tilt`` as an arc has them, ``start`` and ``sweep`` in degrees, ``close`` (the closing code
    of "sc" and "se") and ``inner`` (the inner radius of "so" and "sg"). Read only but for its
    attributes (and ``move``)."""
    __slots__ = ()
    _kind = native.SOLID_ARC
    _getter, _struct = "qr_solid_arc_get", "SolidArc"
    _fields = Entity._fields + ("shape", "solid_color", "cx", "cy", "r", "flatness", "tilt", "start", "sweep",
                                "close", "inner")
    solid_color: "Fixed[int]" = fixed_field("color", "The solid's colour value as the file writes it.", _SOLID_WHY)
    cx: "Fixed[float]" = fixed_field("cx", "Centre, x.", _SOLID_WHY)
    cy: "Fixed[float]" = fixed_field("cy", "Centre, y.", _SOLID_WHY)
    r: "Fixed[float]" = fixed_field("r", "Radius.", _SOLID_WHY)
    flatness: "Fixed[float]" = fixed_field("flatness", "Ratio of the minor to the major axis.", _SOLID_WHY)
    tilt: "Fixed[float]" = fixed_field("tilt", "The major axis's angle, degrees.", _SOLID_WHY)
    start: "Fixed[float]" = fixed_field("start", "Start angle, degrees.", _SOLID_WHY)
    sweep: "Fixed[float]" = fixed_field("sweep", "Angle swept, degrees.", _SOLID_WHY)
    close: "Fixed[int]" = fixed_field("close", 'Closing code of "sc" and "se".', _SOLID_WHY)
    inner: "Fixed[float]" = fixed_field("inner", 'Inner radius of "so" and "sg".', _SOLID_WHY)
    _why_fixed = _SOLID_WHY

    @property
    def shape(self) -> "SolidShape":
        """ "sc", "se", "so" or "sg", the line's keyword."""
        if self._gen != self._doc._gen:
            self._load()
        return args.SOLID_SHAPES[self._s.shape]  # type: ignore[return-value]

    def _summary(self) -> str:
        return f"{self.shape} centre {xy(self._s.cx, self._s.cy)} r {self._s.r:g}"


_BLOCK_WHY = "the host takes no block insertion back from a transform, so a change would be lost"


class Block(Entity):
    """A block insertion at (x, y) of the block ``name``: read only, since the host takes none back
    from a transform (a write whose "hd" would delete one raises :class:`LossError`)."""
    __slots__ = ()
    _kind = native.BLOCK
    _getter, _struct = "qr_block_get", "Block"
    _fields = Entity._fields + ("x", "y", "name")
    x: "Fixed[float]" = fixed_field("x", "Insertion point, x.", _BLOCK_WHY)
    y: "Fixed[float]" = fixed_field("y", "Insertion point, y.", _BLOCK_WHY)
    _why_fixed = _BLOCK_WHY

    @property
    def name(self) -> str:
        """The block's name."""
        doc = self._doc
        r = lib.qr_block_name(doc._handle(), self._i)
        if r is None:
            doc._entity_failed(lib.qr_errcode(doc._h), self)
        return args.utf8_str(r)

    def _summary(self) -> str:
        return f"{self.name!r} at {xy(self._s.x, self._s.y)}"


class _Part:
    """A part of a dimension, read from the dimension's record."""
    __slots__ = ("_dim",)

    def __init__(self, dim: "Dimension") -> None:
        self._dim = dim

    def _part(self) -> "Any":
        raise NotImplementedError

    def __setattr__(self, name: str, value: object) -> None:
        if name == "_dim" or (name in ("string", "font") and isinstance(self, DimensionText)):
            object.__setattr__(self, name, value)
            return
        part = type(self).__name__[len("Dimension"):].lower()
        raise errors.MisuseError(f"{self._dim._label()}: its {part}'s {name} cannot be changed (of a dimension's "
                                 f"parts the library sets the value string and font; dimension.move moves it "
                                 f"whole)", entity=self._dim._i, field=name)

    def __eq__(self, other: object) -> bool:
        if isinstance(other, type(self)):
            return self._dim == other._dim
        return NotImplemented

    def __hash__(self) -> int:
        return hash((type(self), self._dim))


def part_field(key: str, doc: str) -> "Any":
    def get(self: "_Part") -> "Any":
        return getattr(self._part(), key)
    return property(get, doc=doc)


class DimensionLine(_Part):
    """A dimension's measured line, from (x1, y1) to (x2, y2); read only."""
    __slots__ = ()
    x1: "Fixed[float]" = part_field("x1", "Start point, x.")
    y1: "Fixed[float]" = part_field("y1", "Start point, y.")
    x2: "Fixed[float]" = part_field("x2", "End point, x.")
    y2: "Fixed[float]" = part_field("y2", "End point, y.")

    def _part(self) -> "Any":
        return self._dim._record_now().line

    def as_dict(self) -> "Dict[str, Any]":
        """The line's fields now, as a dict."""
        return {name: getattr(self, name) for name in ("x1", "y1", "x2", "y2")}

    def __repr__(self) -> str:
        return f"<line of {self._dim._label()} {xy(self.x1, self.y1)} - {xy(self.x2, self.y2)}>"


class DimensionText(TextFields, _Part):
    """A dimension's value text: the fields of a :class:`Text`, read only but for ``string`` and
    ``font``; its box as a text's."""
    __slots__ = ()
    code: "Fixed[int]" = part_field("code", "Base-point code 0..8.")
    style: "Fixed[int]" = part_field("style", "Text style 1..10, 0 for a free size.")
    char_width: "Fixed[float]" = part_field("width", "Character width, paper mm.")
    char_height: "Fixed[float]" = part_field("height", "Character height, paper mm.")
    char_spacing: "Fixed[float]" = part_field("spacing", "Gap between characters, paper mm.")
    x: "Fixed[float]" = part_field("x", "The point the base-point code names, x.")
    y: "Fixed[float]" = part_field("y", "The point the base-point code names, y.")
    dx: "Fixed[float]" = part_field("dx", "Direction vector, x.")
    dy: "Fixed[float]" = part_field("dy", "Direction vector, y.")

    @property
    def kind(self) -> "TextKind":
        """The text's kind ("cs" for the host's dimensions)."""
        k = self._part().kind
        return args.TEXT_KINDS[k] if 0 <= k <= 9 else "ch"  # type: ignore[return-value]

    def _part(self) -> "Any":
        return self._dim._record_now().text

    def _owner(self) -> "Entity":
        return self._dim

    def as_dict(self) -> "Dict[str, Any]":
        """The text's fields now, as a dict."""
        return {name: getattr(self, name) for name in Text._fields[len(Entity._fields):]}

    def __repr__(self) -> str:
        return f"<text of {self._dim._label()} {self.string!r} code {self.code} at {xy(self.x, self.y)}>"


class Dimension(Entity):
    """A dimension: its measured ``line`` and its value ``text``, parts that read the dimension live.
    Its attributes and its text's string and font can be changed, and ``move`` moves it whole; its
    points cannot be set one by one."""
    __slots__ = ()
    _kind = native.DIMENSION
    _getter, _struct = "qr_dimension_get", "Dimension"
    _fields = Entity._fields + ("line", "text")
    _why_fixed = "the library sets a dimension's attributes, value string and font and moves it whole, not its points"

    @property
    def line(self) -> "DimensionLine":
        """The measured line (read only)."""
        return DimensionLine(self)

    @property
    def text(self) -> "DimensionText":
        """The value text (its string and font can be changed)."""
        return DimensionText(self)

    def _record_now(self) -> "Any":
        if self._gen != self._doc._gen:
            self._load()
        return self._s

    def as_dict(self) -> "Dict[str, Any]":
        """The dimension's fields now, its line's and text's as dicts."""
        d = super().as_dict()
        d["line"] = self.line.as_dict()
        d["text"] = self.text.as_dict()
        return d

    def _summary(self) -> str:
        ln = self._s.line
        return f"{self.text.string!r} {xy(ln.x1, ln.y1)} - {xy(ln.x2, ln.y2)}"


CLASSES.update({native.CIRCLE: Circle, native.ARC: Arc, native.POINT: Point, native.MARK: Mark,
                native.DIMENSION: Dimension, native.BLOCK: Block, native.SOLID: Solid, native.SOLID_ARC: SolidArc})
