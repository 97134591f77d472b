"""Entities as live views of their document: each field a descriptor that reads the document's record
and writes a change through at once; a dimension's line and text as parts of it."""

from ._ffi import POINTER, byref, c_char, c_double, c_int32, c_size_t

from . import _args as args
from . import _native as native
from . import _errors as errors
from ._errors import QuorrinError

TYPE_CHECKING = False  # true for type checkers only: the package imports no typing at run time
if TYPE_CHECKING:
    from typing import Any, Dict, Generic, List, Optional, Tuple, Type, TypeVar
    from ._aliases import BasePoint, SpanRule, TextKind
    from ._document import Document
    _K = TypeVar("_K", bound="Entity")
    _T = TypeVar("_T")

    class Field(Generic[_T]):
        """How type checkers see a field of an entity: read as a _T, assigned a _T."""
        def __get__(self, obj: object, owner: Optional[type] = None) -> _T: ...
        def __set__(self, obj: object, value: _T) -> None: ...

    class Fixed(Generic[_T]):
        """How type checkers see a field that cannot be assigned."""
        def __get__(self, obj: object, owner: Optional[type] = None) -> _T: ...

lib = native.lib


# ---- Fields of entities ---------------------------------------------------------------------------
# Each field is a descriptor on the entity's class: reading it reads the document (the entity's record
# is fetched once and kept until the document next changes), assigning it changes the document at once.


class _Field:
    __slots__ = ("key", "name", "__doc__")

    def __init__(self, key: str, doc: str) -> None:
        self.key = key
        self.__doc__ = doc

    def __set_name__(self, owner: type, name: str) -> None:
        self.name = name

    def __get__(self, obj: "Optional[Entity]", owner: "Optional[type]" = None) -> "Any":
        if obj is None:
            return self
        if obj._gen != obj._doc._gen:
            obj._load()
        return getattr(obj._s, self.key)

    def __set__(self, obj: "Entity", value: object) -> None:
        obj._set_field(self.key, self._convert(value), self.name)

    def _convert(self, value: object) -> "Any":
        return args.number(value, self.name)


class _IntField(_Field):
    __slots__ = ("__doc__",)  # each class of fields holds its own: a class's __doc__ hides its base's slot

    def _convert(self, value: object) -> "Any":
        return args.whole(value, self.name)


class _AttrField(_Field):
    # One of the attributes every entity carries (written with qr_attr_set, whatever the kind).
    __slots__ = ("__doc__",)

    def __get__(self, obj: "Optional[Entity]", owner: "Optional[type]" = None) -> "Any":
        if obj is None:
            return self
        if obj._gen != obj._doc._gen:
            obj._load()
        return getattr(obj._s.attr, self.key)

    def __set__(self, obj: "Entity", value: object) -> None:
        obj._set_attr(self.key, args.whole(value, self.name), self.name)


class _ReadOnly(_Field):
    # A field the library keeps but cannot change: assigning it raises instead of being lost.
    __slots__ = ("__doc__", "why")

    def __init__(self, key: str, doc: str, why: str) -> None:
        super().__init__(key, doc)
        self.why = why

    def __set__(self, obj: "Entity", value: object) -> None:
        raise errors.MisuseError(f"{obj._label()}: {self.name} cannot be changed ({self.why})", entity=obj._i,
                                 field=self.name)


def num_field(key: str, doc: str) -> "Any":
    return _Field(key, doc)


def whole_field(key: str, doc: str) -> "Any":
    return _IntField(key, doc)


def attr_field(key: str, doc: str) -> "Any":
    return _AttrField(key, doc)


def fixed_field(key: str, doc: str, why: str) -> "Any":
    return _ReadOnly(key, doc, why)


# ---- Entities ---------------------------------------------------------------------------------------


class Entity:
    """An entity of a document, as a live view: reading a field reads the document, assigning one
    changes the document at once (``doc.write`` then writes it). The attributes below are every
    entity's; each kind adds its own fields.

    Entities are made by their document (``doc.add_line(...)``, ``entity.copy()``), never by calling
    the class. A view of an entity that was deleted, or of a document that was closed, raises
    :class:`MisuseError` when it is used.
    """

    __slots__ = ("_doc", "_i", "_s", "_gen")
    _kind = native.NONE
    _getter = "qr_attr_get"
    _setter = ""
    _struct = "Attr"
    _fields: "Tuple[str, ...]" = ("group", "layer", "color", "line_type", "line_width", "flags", "point_no")
    if TYPE_CHECKING:
        _doc: Document
        _i: int
        _s: Any
        _gen: int

    group: "Field[int]" = attr_field("group", "Layer group, 0..15.")
    layer: "Field[int]" = attr_field("layer", "Layer within the group, 0..15.")
    color: "Field[int]" = attr_field("color", 'Colour number as the file writes it ("lc").')
    line_type: "Field[int]" = attr_field("line_type", 'Line-type number as the file writes it ("lt").')
    line_width: "Field[int]" = attr_field("width", 'Line width as the file writes it ("lw"); a text\'s character width '
                                            'is Text.char_width.')
    flags: "Field[int]" = attr_field("flags", 'Flag bits 1, 2, 4, 8, 16 for the file\'s "z1" .. "z5".')
    point_no: "Field[int]" = attr_field("point_no", "The indicated point tied to the entity, 0 for none.")

    def __init__(self, *args: object, **kwargs: object) -> None:
        raise errors.MisuseError(f"a {type(self).__name__} is a view of a document's entity, made by the document: "
                                 f"quorrin.read(...) gives the host's, doc.add_line(...), doc.add_text(...) and the "
                                 f"other add_ methods and entity.copy() new ones")

    @property
    def index(self) -> int:
        """The entity's number in its document: its place in the host's order (added entities follow
        the host's). Numbers do not move when entities are deleted; messages name entities by it."""
        return self._i

    @property
    def document(self) -> "Document":
        """The document the entity belongs to."""
        return self._doc

    @property
    def alive(self) -> bool:
        """False once the entity was deleted or its document closed (a view is then of no use)."""
        doc = self._doc
        return bool(doc._h) and lib.qr_entity_kind(doc._h, self._i) != native.NONE

    @property
    def is_protected(self) -> bool:
        """Whether the entity lies on a protected layer group or layer (the REM #gn states): the host
        keeps such entities, so they are not written back and cannot be changed."""
        return bool(lib.qr_entity_protected(self._doc._handle(), self._i))

    def delete(self) -> None:
        """Deletes the entity from the document (``doc.delete(entity)``): it is not written back, so
        the host's "hd" deletes it from the drawing."""
        self._doc.delete(self)

    def move(self, dx: float, dy: float) -> None:
        """Moves the entity by (dx, dy), in the file's units (paper mm with "bz", else drawing units):
        every point it has (a dimension's line and text, a solid's corners). A block insertion, never
        written back, cannot be moved."""
        dx, dy = args.number(dx, "dx"), args.number(dy, "dy")
        doc = self._doc
        rc = lib.qr_entity_move(doc._handle(), self._i, dx, dy)
        doc._gen += 1
        if rc:
            doc._entity_failed(rc, self)

    def copy(self: "_K", dx: float = 0.0, dy: float = 0.0) -> "_K":
        """Appends a copy of the entity, moved by (dx, dy), to its document and returns it."""
        dx, dy = args.number(dx, "dx"), args.number(dy, "dy")
        s = self._record()
        self._shift(s, dx, dy)
        return self._doc._append(self._kind, self._add(s))  # type: ignore[return-value]

    def as_dict(self) -> "Dict[str, Any]":
        """The entity's fields and their values now, as a dict (a snapshot: changing it changes nothing)."""
        return {name: getattr(self, name) for name in self._fields}

    # the document's record behind the view
    def _load(self) -> None:
        doc = self._doc
        s = native.struct(self._struct)()
        rc = getattr(lib, self._getter)(doc._handle(), self._i, byref(s))
        if rc:
            doc._entity_failed(rc, self)
        self._s = s
        self._gen = doc._gen

    def _record(self) -> "Any":
        """A copy of the entity's record, to change and store."""
        if self._gen != self._doc._gen:
            self._load()
        return type(self._s).from_buffer_copy(self._s)

    def _store(self, s: "Any", field: "Optional[str]") -> None:
        if not self._setter:
            raise errors.MisuseError(f"{self._label()} cannot be changed: {self._why_fixed}", entity=self._i,
                                     field=field)
        doc = self._doc
        rc = getattr(lib, self._setter)(doc._handle(), self._i, byref(s))
        doc._gen += 1
        if rc:
            doc._entity_failed(rc, self, field)

    def _set_field(self, key: str, value: "Any", field: str) -> None:
        s = self._record()
        setattr(s, key, value)
        self._store(s, field)

    def _set_attr(self, key: str, value: int, field: str) -> None:
        if not self._setter and self._kind == native.BLOCK:
            raise errors.MisuseError(f"{self._label()} cannot be changed: {self._why_fixed}", entity=self._i,
                                     field=field)
        if self._gen != self._doc._gen:
            self._load()
        a = native.Attr.from_buffer_copy(self._s.attr)
        setattr(a, key, value)
        doc = self._doc
        rc = lib.qr_attr_set(doc._handle(), self._i, byref(a))
        doc._gen += 1
        if rc:
            doc._entity_failed(rc, self, field)

    _why_fixed = "the library has no way to change its geometry; delete it and add a new one"

    def _shift(self, s: "Any", dx: float, dy: float) -> None:
        raise errors.MisuseError(f"{self._label()} cannot be moved or copied: {self._why_fixed}", entity=self._i)

    def _add(self, s: "Any") -> int:
        raise errors.MisuseError(f"{self._label()} cannot be copied: the library has no way to add a "
                                 f"{type(self).__name__}", entity=self._i)

    def _label(self) -> str:
        return f"{type(self).__name__} {self._i}"

    def __eq__(self, other: object) -> bool:
        if isinstance(other, Entity):
            return self._doc is other._doc and self._i == other._i
        return NotImplemented

    def __hash__(self) -> int:
        return hash((id(self._doc), self._i))

    def __repr__(self) -> str:
        if not self._doc._h:
            return f"<{self._label()} (its document is closed)>"
        try:
            if self._gen != self._doc._gen:
                self._load()
            return f"<{self._label()} {self._summary()} [{self._s.attr.group:X}-{self._s.attr.layer:X}]>"
        except QuorrinError as e:
            return f"<{self._label()} ({e.message})>"

    def _summary(self) -> str:
        return ""


def xy(x: float, y: float) -> str:
    return f"({x:g}, {y:g})"


class Line(Entity):
    """A line segment from (x1, y1) to (x2, y2); ``curve_no`` names the curve (polyline) it belongs to,
    0 for none."""
    __slots__ = ()
    _kind = native.LINE
    _getter, _setter, _struct = "qr_line_get", "qr_line_set", "Line"
    _fields = Entity._fields + ("x1", "y1", "x2", "y2", "curve_no")
    x1: "Field[float]" = num_field("x1", "Start point, x.")
    y1: "Field[float]" = num_field("y1", "Start point, y.")
    x2: "Field[float]" = num_field("x2", "End point, x.")
    y2: "Field[float]" = num_field("y2", "End point, y.")
    curve_no: "Field[int]" = whole_field("curve_no", "The curve (polyline) the segment belongs to, 0 for none.")

    def _shift(self, s: "Any", dx: float, dy: float) -> None:
        s.x1 += dx
        s.y1 += dy
        s.x2 += dx
        s.y2 += dy

    def _add(self, s: "Any") -> int:
        s.curve_no = 0  # a copy is a segment of its own, not part of the original's curve
        return self._doc._add_struct(lib.qr_add_line, s, native.LINE)

    def _summary(self) -> str:
        s = self._s
        return f"{xy(s.x1, s.y1)} - {xy(s.x2, s.y2)}"


class TextFields:
    """What a text and a dimension's text share: the text's own fields and its box."""
    __slots__ = ()
    if TYPE_CHECKING:
        def _owner(self) -> Entity: ...

    @property
    def string(self) -> str:
        """The text's characters (a dimension's: its value)."""
        owner = self._owner()
        doc = owner._doc
        r = lib.qr_text_string(doc._handle(), owner._i)
        if r is None:
            doc._entity_failed(lib.qr_errcode(doc._h), owner, "string")
        return args.utf8_str(r)

    @string.setter
    def string(self, value: str) -> None:
        self._owner()._doc._set_text(self._owner(), lib.qr_text_set_string, args.text(value, "string"), "string")

    @property
    def font(self) -> str:
        """The font's name as the file writes it (for example "<ＭＳ ゴシック>"); "" for the host's default."""
        owner = self._owner()
        doc = owner._doc
        r = lib.qr_text_font(doc._handle(), owner._i)
        if r is None:
            doc._entity_failed(lib.qr_errcode(doc._h), owner, "font")
        return args.utf8_str(r)

    @font.setter
    def font(self, value: str) -> None:
        self._owner()._doc._set_text(self._owner(), lib.qr_text_set_font, args.text(value, "font"), "font")

    @property
    def raw_string(self) -> bytes:
        """The string as the bytes written for it (CP932, or UTF-8 for a document written in UTF-8).
        Raises :class:`EncodingError` when CP932 cannot hold it."""
        owner = self._owner()
        doc = owner._doc
        data = POINTER(c_char)()
        size = c_size_t()
        rc = lib.qr_text_bytes(doc._handle(), owner._i, byref(data), byref(size))
        if rc:
            doc._entity_failed(rc, owner, "string")
        return data[:size.value]  # type: ignore[return-value]  # a slice of a char pointer is bytes

    def box(self, rule: "Optional[SpanRule]" = None) -> "List[Tuple[float, float]]":
        """The four corners of the text's box as the host draws it (its count of characters, the
        layer group's scale, "bz"): the points of codes 0, 2, 8 and 6, counter-clockwise for a text
        that is not mirrored. ``rule`` says where the text's length comes from: "host" (the default
        for a file the host wrote, :attr:`Document.from_host`) takes the host's own length, which it
        writes as the text's direction vector, for a text as the host handed it over; "model" (the
        default otherwise) counts the characters as the host does."""
        owner = self._owner()
        doc = owner._doc
        corners = (c_double * 8)()
        rc = lib.qr_text_box(doc._handle(), owner._i, doc._rule(rule), corners)
        if rc:
            doc._entity_failed(rc, owner)
        return [(corners[0], corners[1]), (corners[2], corners[3]), (corners[4], corners[5]), (corners[6], corners[7])]


class Text(TextFields, Entity):
    """A text of one of the ten kinds (``kind``: "ch", "cv", ... "c2"), with its base point ``code``
    0..8 (0 lower left, 2 lower right, 8 upper right) at (x, y), its direction (dx, dy), its size in
    paper mm (``char_width``, ``char_height``, ``char_spacing``), ``style`` 1..10 or 0 for a free
    size, ``font`` and ``string``."""
    __slots__ = ()
    _kind = native.TEXT
    _getter, _setter, _struct = "qr_text_get", "qr_text_set", "Text"
    _fields = Entity._fields + ("kind", "code", "style", "char_width", "char_height", "char_spacing", "x", "y",
                                "dx", "dy", "font", "string")
    code: "Field[int]" = whole_field("code", "Base-point code 0..8 = 3 * row + column: 0 lower left, 1 lower centre, "
                                           "2 lower right ... 8 upper right. Assigning it moves the characters; "
                                           "set_base_point keeps them in place.")
    style: "Field[int]" = whole_field("style", "Text style 1..10 (sizes from the host's header), 0 for a free size.")
    char_width: "Field[float]" = num_field("width", "Character width, paper mm.")
    char_height: "Field[float]" = num_field("height", "Character height, paper mm.")
    char_spacing: "Field[float]" = num_field("spacing", "Gap between characters, paper mm.")
    x: "Field[float]" = num_field("x", "The point the base-point code names, x.")
    y: "Field[float]" = num_field("y", "The point the base-point code names, y.")
    dx: "Field[float]" = num_field("dx", "Direction vector, x (the host writes the text's end minus its start).")
    dy: "Field[float]" = num_field("dy", "Direction vector, y.")

    @property
    def kind(self) -> "TextKind":
        """The text's kind, its line's keyword: "ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz" or "c2"."""
        if self._gen != self._doc._gen:
            self._load()
        k = self._s.kind
        return args.TEXT_KINDS[k] if 0 <= k <= 9 else "ch"  # type: ignore[return-value]

    @kind.setter
    def kind(self, value: "TextKind") -> None:
        self._set_field("kind", args.choice(value, args.TEXT_KIND_NUMBERS, "kind"), "kind")

    def set_base_point(self, code: "BasePoint", rule: "Optional[SpanRule]" = None) -> None:
        """Gives the text base point ``code`` (0..8 or a name such as "lower-right" or 右下) and moves
        its insertion point so the characters stay where they are. ``rule`` as for :meth:`box`."""
        doc = self._doc
        rc = lib.qr_text_set_base_point(doc._handle(), self._i, args.base_point(code), doc._rule(rule))
        doc._gen += 1
        if rc:
            doc._entity_failed(rc, self, "code")

    def _owner(self) -> "Entity":
        return self

    def _shift(self, s: "Any", dx: float, dy: float) -> None:
        s.x += dx
        s.y += dy

    def _add(self, s: "Any") -> int:
        doc = self._doc
        index = c_int32(-1)
        rc = lib.qr_add_text(doc._handle(), byref(s), args.text(self.font, "font"), args.text(self.string, "string"),
                             byref(index))
        if rc:
            doc._entity_failed(rc, self)
        doc._added(native.TEXT, index.value)
        return index.value

    def _summary(self) -> str:
        s = self._s
        return f"{self.string!r} {self.kind} code {s.code} at {xy(s.x, s.y)}"


CLASSES: "Dict[int, Type[Entity]]" = {native.LINE: Line, native.TEXT: Text}
"""The class of each kind of entity: lines and texts here; the others come with _kinds.py, which a
transform imports only when it meets one (or asks for the class)."""


def class_of(kind: int) -> "Type[Entity]":
    """The entity class of a kind of the C interface."""
    found = CLASSES.get(kind)
    if found is None:
        from . import _kinds  # noqa: F401  (it adds its classes to CLASSES)
        found = CLASSES[kind]
    return found
