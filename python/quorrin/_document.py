"""Documents: their header, the sequences and queries over their entities, their changes and the
answer they write back; reading files and the host's other answers."""

from _collections_abc import Sequence as _Sequence  # collections.abc's own, loaded with every interpreter

from . import _args as args
from . import _errors as errors
from . import _native as native
from ._entities import CLASSES, Entity, Line, Text, class_of
from ._errors import error_for
from ._ffi import POINTER, byref, c_char, c_double, c_int32, c_size_t, c_uint8, c_void_p

TYPE_CHECKING = False  # true for type checkers only: the package imports no typing at run time
if TYPE_CHECKING:
    import os
    from ._kinds import Arc, Block, Circle, Dimension, Mark, Point, Solid, SolidArc
    from typing import Any, Callable, Dict, Iterable, Iterator, List, Optional, Sequence, Tuple, Type, TypeVar, \
        Union, overload
    from ._aliases import BasePoint, Encoding, FlipType, SpanRule, TextKind, WriteEncoding
    PathLike = Union[str, "os.PathLike[str]"]
    _E = TypeVar("_E", bound=Entity, covariant=True)
    _K = TypeVar("_K", bound=Entity)

    class _SequenceOf(Sequence[_E]):
        pass
else:
    def overload(fn):
        return fn

    class _SequenceOf:
        """Run-time stand-in of ``Sequence[...]``: subscripting gives the class itself."""
        __slots__ = ()

        def __class_getitem__(cls, item):
            return cls

    _E = _K = None

lib = native.lib


_PLURALS = {native.LINE: "lines", native.CIRCLE: "circles", native.ARC: "arcs", native.TEXT: "texts",
            native.POINT: "points", native.MARK: "marks", native.DIMENSION: "dimensions", native.BLOCK: "blocks",
            native.SOLID: "solids", native.SOLID_ARC: "circular solids"}


# ---- Sequences and queries ------------------------------------------------------------------------


class EntityList(_SequenceOf[_E]):
    """A sequence of a document's entities in the host's order, of some kinds and optionally on one
    layer group and layer: ``len``, indexing (``texts[0]``, ``texts[-1]``), slicing (a list), ``in``
    and iteration. It follows the document: entities deleted are left out and entities added
    (or moved to its layer) come in. Iterating takes the entities there were when the loop began,
    leaving out those its body deletes before the loop reaches them.
    """

    __slots__ = ("_doc", "_accept", "_group", "_layer", "_cache", "_cache_key", "_what")
    if TYPE_CHECKING:
        _doc: Document
        _accept: Optional[bytes]
        _group: Optional[int]
        _layer: Optional[int]
        _cache: Optional[Sequence[int]]
        _cache_key: int
        _what: str

    def __init__(self, *args: object, **kwargs: object) -> None:
        raise errors.MisuseError("entity lists come from a document: doc.texts, doc.query(...)")

    @classmethod
    def _make(cls, doc: "Document", accept: "Optional[bytes]", group: "Optional[int]", layer: "Optional[int]",
              what: str) -> "EntityList[Any]":
        self = object.__new__(cls)
        self._doc = doc
        self._accept = accept
        self._group = group
        self._layer = layer
        self._cache = None
        self._cache_key = -1
        self._what = what
        return self

    def _indices(self) -> "Sequence[int]":
        doc = self._doc
        key = doc._sgen if self._group is None and self._layer is None else doc._gen
        if self._cache_key != key or self._cache is None or not doc._h:
            self._cache = doc._select(self._accept, self._group, self._layer)
            self._cache_key = key
        return self._cache

    def __len__(self) -> int:
        return len(self._indices())

    def __bool__(self) -> bool:
        return len(self._indices()) > 0

    @overload
    def __getitem__(self, k: int) -> "_E": ...
    @overload
    def __getitem__(self, k: "slice") -> "List[_E]": ...

    def __getitem__(self, k: "Union[int, slice]") -> "Union[_E, List[_E]]":
        indices = self._indices()
        doc = self._doc
        if isinstance(k, slice):
            kinds = doc._kinds()
            return [doc._view(i, kinds[i]) for i in indices[k]]  # type: ignore[misc]
        try:
            i = indices[args.whole(k, "index")]
        except IndexError:
            raise IndexError(f"index {k} is out of range ({self._what}: {len(indices)})") from None
        return doc._view(i, doc._kinds()[i])  # type: ignore[return-value]

    def __iter__(self) -> "Iterator[_E]":
        doc = self._doc
        indices = self._indices()
        kinds = doc._kinds()
        sgen = doc._sgen
        view = doc._view
        for i in indices:
            if doc._sgen != sgen:  # the loop's body added or deleted entities
                kinds = doc._kinds()
                sgen = doc._sgen
                if not kinds[i]:
                    continue
            yield view(i, kinds[i])  # type: ignore[misc]

    def __reversed__(self) -> "Iterator[_E]":
        doc = self._doc
        kinds = doc._kinds()
        sgen = doc._sgen
        for i in reversed(self._indices()):
            if doc._sgen != sgen:
                kinds = doc._kinds()
                sgen = doc._sgen
                if not kinds[i]:
                    continue
            yield doc._view(i, kinds[i])  # type: ignore[misc]

    def _position(self, item: object) -> int:
        """Where item stands in the sequence, or -1 (the entities' numbers rise along it)."""
        if not isinstance(item, Entity) or item._doc is not self._doc:
            return -1
        from bisect import bisect_left
        indices = self._indices()
        pos = bisect_left(indices, item._i)
        return pos if pos < len(indices) and indices[pos] == item._i else -1

    def __contains__(self, item: object) -> bool:
        return self._position(item) >= 0

    def index(self, item: object, start: int = 0, stop: "Optional[int]" = None) -> int:
        """The position of ``item`` in the sequence (ValueError when it is not there)."""
        pos = self._position(item)
        if pos < 0 or pos < start or (stop is not None and pos >= stop):
            raise ValueError(f"{item!r} is not in the {self._what}")
        return pos

    def count(self, item: object) -> int:
        """1 when ``item`` is in the sequence, else 0."""
        return 1 if item in self else 0

    def __repr__(self) -> str:
        if not self._doc._h:
            return f"<{self._what} of a closed document>"
        return f"<{self._what}: {len(self)}>"


_Sequence.register(EntityList)  # isinstance(doc.texts, collections.abc.Sequence) holds


# ---- Header values ------------------------------------------------------------------------------


class _Values:
    """Read-only values the host passed (the header is the host's input, never written back)."""
    __slots__: "Tuple[str, ...]" = ()

    def __init__(self, **values: "Any") -> None:
        for name, value in values.items():
            object.__setattr__(self, name, value)

    def __setattr__(self, name: str, value: object) -> None:
        raise errors.MisuseError(f"{type(self).__name__}.{name} cannot be changed: the header is the host's input, "
                                 f"which an answer does not carry", field=name)

    def __eq__(self, other: object) -> bool:
        if type(other) is type(self):
            return all(getattr(self, n) == getattr(other, n) for n in self._names())
        return NotImplemented

    def __hash__(self) -> int:
        return hash(tuple(getattr(self, n) for n in self._names()))

    def __repr__(self) -> str:
        return f"{type(self).__name__}({', '.join(f'{n}={getattr(self, n)!r}' for n in self._names())})"

    def _names(self) -> "Tuple[str, ...]":
        return type(self).__slots__


class Header(_Values):
    """The header values the host passed: ``bz`` (coordinates in paper mm), ``utf8`` (the document is
    written back in UTF-8), ``axis_angle`` ("hk", degrees), ``scales`` (the 16 layer groups' scales,
    "hs", the denominators: 100 for 1:100), ``paper_width`` and ``paper_height`` ("hzs"), ``area``
    ("hn": x1, y1, x2, y2), and the host's current ``group``, ``layer``, ``color``, ``line_type``,
    ``line_width`` and ``text_style``; ``indicated_points`` is how many "hp" points it passed."""
    __slots__ = ("bz", "utf8", "axis_angle", "scales", "paper_width", "paper_height", "area", "group", "layer",
                 "color", "line_type", "line_width", "text_style", "indicated_points")
    if TYPE_CHECKING:
        bz: bool
        utf8: bool
        axis_angle: float
        scales: Tuple[float, ...]
        paper_width: float
        paper_height: float
        area: Tuple[float, float, float, float]
        group: int
        layer: int
        color: int
        line_type: int
        line_width: int
        text_style: int
        indicated_points: int


class TextStyle(_Values):
    """One of the ten text styles the host passed ("hcw", "hch", "hcd", "hcc"): ``width``, ``height``
    and ``spacing`` in paper mm, and ``color``."""
    __slots__ = ("width", "height", "spacing", "color")
    if TYPE_CHECKING:
        width: float
        height: float
        spacing: float
        color: int


# ---- Documents --------------------------------------------------------------------------------------

_OUT = POINTER(c_char)


class Document:
    """One exchange file in memory: its header, its entities in the host's order, and the answer it
    writes back. Made by :func:`read`, :func:`read_bytes` or :func:`new`; a context manager (the
    ``with`` block closes it), or call :meth:`close`.

    ``len(doc)``, ``doc[i]``, slicing and iteration treat the document as the sequence of its entities
    (deleted ones left out); :attr:`texts`, :attr:`lines` ... and :meth:`query` give the sequences of
    one kind, layer group or layer.
    """

    __slots__ = ("_h", "_gen", "_sgen", "_kinds_cache", "_kinds_key", "_lists", "_path", "_source", "_header",
                 "_from_host", "__weakref__")
    if TYPE_CHECKING:
        _h: Optional[c_void_p]
        _gen: int
        _sgen: int
        _kinds_cache: bytearray
        _kinds_key: int
        _lists: Dict[Optional[bytes], EntityList[Any]]
        _path: Optional[str]
        _source: str
        _header: Optional[Header]
        _from_host: bool

    def __init__(self, *args: object, **kwargs: object) -> None:
        raise errors.MisuseError("documents come from quorrin.read(path), quorrin.read_bytes(data) or quorrin.new()")

    @classmethod
    def _open(cls, handle: "c_void_p", path: "Optional[str]", source: str, from_host: bool) -> "Document":
        self = object.__new__(cls)
        self._h = handle
        self._gen = 0       # any change: views fetch their record again
        self._sgen = 0      # entities added or deleted: the sequences find theirs again
        self._kinds_cache = bytearray()
        self._kinds_key = -1
        self._lists = {}
        self._path = path
        self._source = source
        self._header = None
        self._from_host = from_host
        return self

    # lifetime
    def close(self) -> None:
        """Releases the document; using it or one of its entities afterwards raises :class:`MisuseError`."""
        h = self._h
        if h:
            self._h = None
            self._gen += 1
            self._sgen += 1
            lib.qr_close(h)

    def __enter__(self) -> "Document":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:
            pass

    @property
    def closed(self) -> bool:
        """Whether the document was closed."""
        return not self._h

    @property
    def path(self) -> "Optional[str]":
        """The file the document was read from (:meth:`write` writes there by default); None for
        :func:`read_bytes` and :func:`new`."""
        return self._path

    def __repr__(self) -> str:
        if not self._h:
            return f"<quorrin.Document {self._source} (closed)>"
        parts = [self.encoding, f"{len(self)} entities"]
        texts = len(self.texts)
        if texts:
            parts.append(f"{texts} texts")
        if self._from_host:
            parts.append("from the host")
        return f"<quorrin.Document {self._source}: {', '.join(parts)}>"

    def _handle(self) -> "c_void_p":
        h = self._h
        if not h:
            raise errors.MisuseError(f"the document {self._source} is closed")
        return h

    def _failed(self, rc: int, *, field: "Optional[str]" = None, entity: "Optional[int]" = None,
                context: str = "") -> None:
        h = self._handle()
        message = args.utf8_str(lib.qr_errmsg(h))
        line = int(lib.qr_errline(h))
        if context:
            # The library names the entity by its number ("entity 8 is ..."); the context names it too.
            own = f"entity {entity} " if entity is not None else None
            if own is not None and message.startswith(own) and not field:
                message = f"{context} {message[len(own):]}"
            else:
                message = f"{context}: {message}"
        raise error_for(rc, message, line, entity=entity, field=field)

    def _entity_failed(self, rc: int, entity: "Entity", field: "Optional[str]" = None) -> None:
        h = self._handle()
        if rc == native.MISUSE and lib.qr_entity_kind(h, entity._i) == native.NONE:
            raise errors.MisuseError(f"{entity._label()} was deleted", entity=entity._i, field=field)
        if rc == native.RANGE and lib.qr_entity_kind(h, entity._i) < 0:
            raise errors.MisuseError(f"{entity._label()} is not in this document", entity=entity._i, field=field)
        self._failed(rc, field=field, entity=entity._i,
                     context=entity._label() + (f", {field}" if field else ""))

    def _own(self, entity: object, name: str = "entity") -> "Entity":
        if not isinstance(entity, Entity):
            raise errors.MisuseError(f"{name} must be an entity of the document (doc[i], doc.texts[i], ...), not "
                                     f"{args.describe(entity)}", field=name)
        if entity._doc is not self:
            raise errors.MisuseError(f"{entity._label()} belongs to another document (read from {entity._doc._source}; "
                                     f"each read makes a document of its own), not to this one", entity=entity._i,
                                     field=name)
        return entity

    def _rule(self, rule: object) -> int:
        if rule is None:
            return 1 if self._from_host else 0
        return args.choice(rule, args.RULES, "rule")

    # header
    @property
    def encoding(self) -> "Encoding":
        """How the file was decoded: "utf-8" (after its byte-order mark), "utf-8-nobom" (UTF-8 without a
        mark, read as UTF-8 because every byte is well-formed UTF-8), "utf-16-le", "utf-16-be" or "cp932"."""
        return args.ENCODINGS[lib.qr_encoding(self._handle())]  # type: ignore[return-value]

    @property
    def from_host(self) -> bool:
        """Whether the file came from the host: the host writes "hq" as its first line. The text box
        then takes the host's own length of a text as the host handed it over (rule "host"), since the
        host writes it into the text's direction vector; for any other file the model's count does
        (rule "model"): a file made by hand or by a program has no such length to trust."""
        self._handle()
        return self._from_host

    @property
    def header(self) -> "Header":
        """The header values ("hk", "hs", "hzs", "hn", "bz", the current layer and pen)."""
        if self._header is None:
            h = native.Header()
            rc = lib.qr_header_get(self._handle(), byref(h))
            if rc:
                self._failed(rc)
            self._header = Header(bz=bool(h.bz), utf8=bool(h.utf8), axis_angle=h.axis_angle, scales=tuple(h.scales),
                                  paper_width=h.paper_width, paper_height=h.paper_height, area=tuple(h.area),
                                  group=h.group, layer=h.layer, color=h.color, line_type=h.line_type,
                                  line_width=h.width, text_style=h.text_style, indicated_points=h.indicated_points)
        return self._header

    @property
    def drawing_file(self) -> str:
        """The drawing's file name as the host passes it ("file="; REM #hf), "" when it passed none."""
        return args.utf8_str(lib.qr_drawing_file(self._handle()))

    def text_style(self, n: int) -> "TextStyle":
        """Text style ``n``, 1..10, as the host's header gives it."""
        s = native.TextStyle()
        rc = lib.qr_text_style_get(self._handle(), args.whole(n, "n"), byref(s))
        if rc:
            self._failed(rc, field="n")
        return TextStyle(width=s.width, height=s.height, spacing=s.spacing, color=s.color)

    def indicated_point(self, n: int) -> "Optional[Tuple[float, float]]":
        """Indicated point ``n`` (1..99, "hp"), or None when the host passed none."""
        p = native.IndicatedPoint()
        rc = lib.qr_indicated_point_get(self._handle(), args.whole(n, "n"), byref(p))
        if rc:
            self._failed(rc, field="n")
        return (p.x, p.y) if p.given else None

    def _layer_args(self, group: int, layer: "Optional[int]") -> "Tuple[int, int]":
        g = args.whole(group, "group")
        if not 0 <= g <= 15:
            raise errors.RangeError(f"group {g} is outside 0..15", field="group")
        if layer is None:
            return g, -1
        y = args.whole(layer, "layer")
        if not 0 <= y <= 15:
            raise errors.RangeError(f"layer {y} is outside 0..15 (None names the group itself)", field="layer")
        return g, y

    def layer_name(self, group: int, layer: "Optional[int]" = None) -> str:
        """The name of layer group ``group`` (``layer`` None) or of a layer, as the host passed it (REM #gn)."""
        g, y = self._layer_args(group, layer)
        r = lib.qr_layer_name(self._handle(), g, y)
        if r is None:
            self._failed(lib.qr_errcode(self._h))
        return args.utf8_str(r)

    def layer_state(self, group: int, layer: "Optional[int]" = None) -> int:
        """The state the host passed for layer group ``group`` (``layer`` None) or a layer with REM #gn,
        0 when it passed none."""
        g, y = self._layer_args(group, layer)
        state = c_int32()
        rc = lib.qr_layer_state(self._handle(), g, y, byref(state))
        if rc:
            self._failed(rc)
        return state.value

    def is_protected(self, group: int, layer: int) -> bool:
        """Whether entities on that layer group and layer are protected (REM #gn states)."""
        g, y = self._layer_args(group, layer)
        return bool(lib.qr_layer_protected(self._handle(), g, y))

    @property
    def mirrored_count(self) -> int:
        """Texts drawn mirrored (a negative width or height), not on a protected layer: the host
        cannot take them back from a transform."""
        return int(lib.qr_mirrored_count(self._handle()))

    # entities
    def _kinds(self) -> bytearray:
        """Every entity's kind, a byte each, read in one call and kept (additions and deletions through
        the package mend it in place)."""
        if self._kinds_key != self._sgen:
            h = self._handle()
            n = int(lib.qr_entity_count(h))
            kinds = (c_uint8 * n)()
            rc = lib.qr_entity_kinds(h, 0, n, kinds)
            if rc:
                self._failed(rc)
            self._kinds_cache = bytearray(kinds)
            self._kinds_key = self._sgen
        return self._kinds_cache

    def _view(self, i: int, kind: int) -> "Entity":
        v = object.__new__(CLASSES.get(kind) or class_of(kind))
        v._doc = self
        v._i = i
        v._gen = -1
        return v

    def _select(self, accept: "Optional[bytes]", group: "Optional[int]", layer: "Optional[int]") -> "Sequence[int]":
        kinds = self._kinds()
        found: "Sequence[int]"
        if accept is None:
            found = range(len(kinds)) if kinds.find(0) < 0 else [i for i, k in enumerate(kinds) if k]
        elif len(accept) == 1:
            indices: "List[int]" = []
            add = indices.append
            i = kinds.find(accept)
            while i >= 0:
                add(i)
                i = kinds.find(accept, i + 1)
            found = indices
        else:
            found = [i for i, k in enumerate(kinds) if k and k in accept]
        if group is None and layer is None:
            return found
        h = self._handle()
        places = (c_uint8 * len(kinds))()
        rc = lib.qr_entity_layers(h, 0, len(kinds), places)
        if rc:
            self._failed(rc)
        at = bytes(places)
        if group is not None and layer is not None:
            return [i for i in found if at[i] == group * 16 + layer]
        if group is not None:
            return [i for i in found if at[i] >> 4 == group]
        return [i for i in found if at[i] & 15 == layer]

    def _list(self, accept: "Optional[bytes]", what: str) -> "EntityList[Any]":
        self._handle()
        found = self._lists.get(accept)
        if found is None:
            found = self._lists[accept] = EntityList._make(self, accept, None, None, what)
        return found

    def __len__(self) -> int:
        """The number of entities, deleted ones left out."""
        kinds = self._kinds()
        return len(kinds) - kinds.count(0)

    @overload
    def __getitem__(self, k: int) -> "Entity": ...
    @overload
    def __getitem__(self, k: "slice") -> "List[Entity]": ...

    def __getitem__(self, k: "Union[int, slice]") -> "Union[Entity, List[Entity]]":
        """The k-th entity of the document (deleted ones left out), or a list for a slice."""
        return self.entities[k]

    def __iter__(self) -> "Iterator[Entity]":
        return iter(self.entities)

    @property
    def entities(self) -> "EntityList[Entity]":
        """Every entity in the host's order (deleted ones left out)."""
        return self._list(None, "entities")

    @property
    def lines(self) -> "EntityList[Line]":
        """The line segments (curves' segments included)."""
        return self._list(b"\x01", "lines")

    @property
    def circles(self) -> "EntityList[Circle]":
        """The full circles."""
        return self._list(b"\x02", "circles")

    @property
    def arcs(self) -> "EntityList[Arc]":
        """The arcs and elliptic arcs."""
        return self._list(b"\x03", "arcs")

    @property
    def texts(self) -> "EntityList[Text]":
        """The texts (a dimension's value text is its dimension's, not one of these)."""
        return self._list(b"\x04", "texts")

    @property
    def points(self) -> "EntityList[Point]":
        """The points."""
        return self._list(b"\x05", "points")

    @property
    def marks(self) -> "EntityList[Mark]":
        """The marked points."""
        return self._list(b"\x06", "marks")

    @property
    def dimensions(self) -> "EntityList[Dimension]":
        """The dimensions."""
        return self._list(b"\x07", "dimensions")

    @property
    def blocks(self) -> "EntityList[Block]":
        """The block insertions."""
        return self._list(b"\x08", "blocks")

    @property
    def solids(self) -> "EntityList[Solid]":
        """The solids of 2, 3 or 4 points."""
        return self._list(b"\x09", "solids")

    @property
    def solid_arcs(self) -> "EntityList[SolidArc]":
        """The circular solids."""
        return self._list(b"\x0a", "circular solids")

    @overload
    def query(self, kind: "Type[_K]", *, group: "Optional[int]" = None,
              layer: "Optional[int]" = None) -> "EntityList[_K]": ...
    @overload
    def query(self, kind: "Union[None, Tuple[Type[Entity], ...]]" = None, *, group: "Optional[int]" = None,
              layer: "Optional[int]" = None) -> "EntityList[Entity]": ...

    def query(self, kind: "Union[None, Type[Entity], Tuple[Type[Entity], ...]]" = None, *,
              group: "Optional[int]" = None, layer: "Optional[int]" = None) -> "EntityList[Any]":
        """The entities of a kind (a class such as :class:`Text`, a tuple of them, or None for every
        kind), on layer group ``group`` and layer ``layer`` (None: any), in the host's order:
        ``doc.query(Text, group=0, layer=3)``. The sequence follows the document (an entity moved
        to another layer leaves it); iterating it takes the entities there were when the loop began."""
        kinds = kind if isinstance(kind, tuple) else (kind,)
        accept = bytearray()
        for k in kinds:
            if k is None or k is Entity:
                accept = bytearray()
                break
            if not (isinstance(k, type) and issubclass(k, Entity)):
                raise errors.MisuseError(f"kind must be an entity class (Text, Line, ...), a tuple of them or None, "
                                         f"not {args.describe(k)}", field="kind")
            if k not in CLASSES.values():
                raise errors.MisuseError(f"kind must be one of the entity classes (Text, Line, ...), not {k.__name__}",
                                         field="kind")
            accept.append(k._kind)
        g = None if group is None else self._layer_args(group, None)[0]
        y = None if layer is None else self._layer_args(0, layer)[1]
        names = " and ".join(_PLURALS[k._kind] for k in kinds if k is not None and k is not Entity) or "entities"
        where = "".join((f" in group {g:X}" if g is not None else "", f" on layer {y:X}" if y is not None else ""))
        return EntityList._make(self, bytes(sorted(set(accept))) or None, g, y, f"{names}{where}")

    # changes
    def delete(self, entities: "Union[Entity, Iterable[Entity]]") -> None:
        """Deletes an entity, or every entity of an iterable (``doc.delete(doc.query(layer=3))``), from
        the document: it is not written back, so the host's "hd" deletes it from the drawing."""
        h = self._handle()
        items = [entities] if isinstance(entities, Entity) else list(self._iter_arg(entities, "entities"))
        for e in items:  # every one checked first, so that a refusal leaves the document as it was
            self._own(e)
            if lib.qr_entity_kind(h, e._i) == native.NONE:
                raise errors.MisuseError(f"{e._label()} was deleted already", entity=e._i, field="entities")
        kept = self._kinds_key == self._sgen  # the kinds kept are mended in place, not read again
        try:
            for e in items:
                rc = lib.qr_entity_delete(h, e._i)
                if rc:
                    self._entity_failed(rc, e)
                if kept:
                    self._kinds_cache[e._i] = native.NONE
        finally:
            self._gen += 1
            self._sgen += 1
            if kept:
                self._kinds_key = self._sgen

    def move(self, entities: "Union[Entity, Iterable[Entity]]", dx: float, dy: float) -> None:
        """Moves an entity, or every entity of an iterable, by (dx, dy) (:meth:`Entity.move`)."""
        items = [entities] if isinstance(entities, Entity) else list(self._iter_arg(entities, "entities"))
        for e in items:
            self._own(e)
        for e in items:
            e.move(dx, dy)

    def copy(self, entities: "Union[Entity, Iterable[Entity]]", dx: float = 0.0,
             dy: float = 0.0) -> "List[Entity]":
        """Appends copies of an entity, or of every entity of an iterable, moved by (dx, dy), and
        returns them in the same order (:meth:`Entity.copy`)."""
        items = [entities] if isinstance(entities, Entity) else list(self._iter_arg(entities, "entities"))
        for e in items:
            self._own(e)
        return [e.copy(dx, dy) for e in items]

    def _iter_arg(self, value: object, name: str) -> "Iterable[Entity]":
        if isinstance(value, (str, bytes)) or not hasattr(value, "__iter__"):
            raise errors.MisuseError(f"{name} must be an entity or an iterable of entities, not {args.describe(value)}",
                                     field=name)
        return value

    def flip(self, flip_type: "FlipType" = "lr", rule: "Optional[SpanRule]" = None) -> int:
        """Mirrors every text's base point ("lr" left-right, "ud" up-down or "both"), keeping its
        characters in place, as quorrin-flip --type does; texts on protected layers stay. Returns the
        number of texts changed. ``rule`` as for :meth:`Text.box`."""
        t = args.choice(flip_type, args.FLIPS, "flip_type")
        n = c_int32()
        rc = lib.qr_flip_all(self._handle(), t, self._rule(rule), byref(n))
        self._gen += 1
        if rc:
            self._failed(rc)
        return n.value

    def set_base_points(self, code: "BasePoint", rule: "Optional[SpanRule]" = None) -> int:
        """Gives every text base point ``code`` (0..8 or a name), keeping its characters in place, as
        quorrin-flip --set does; texts on protected layers stay. Returns the number changed."""
        c = args.base_point(code)
        n = c_int32()
        rc = lib.qr_set_all(self._handle(), c, self._rule(rule), byref(n))
        self._gen += 1
        if rc:
            self._failed(rc, field="code")
        return n.value

    def _set_text(self, owner: "Entity", fn: "Callable[..., int]", value: bytes, field: str) -> None:
        rc = fn(self._handle(), owner._i, value)
        self._gen += 1
        if rc:
            self._entity_failed(rc, owner, field)

    def _add_struct(self, fn: "Callable[..., int]", s: "Any", kind: int) -> int:
        index = c_int32(-1)
        rc = fn(self._handle(), byref(s), byref(index))
        if rc:
            self._failed(rc)
        self._added(kind, index.value)
        return index.value

    def _added(self, kind: int, index: int) -> None:
        """Entity index of that kind was appended: the kinds kept grow by it rather than being read
        again (a loop that adds an entity for each text would otherwise read them all each time)."""
        self._gen += 1
        kept = self._kinds_key == self._sgen and index == len(self._kinds_cache)
        self._sgen += 1
        if kept:
            self._kinds_cache.append(kind)
            self._kinds_key = self._sgen

    def _append(self, kind: int, i: int) -> "Entity":
        return self._view(i, kind)

    def _new(self, fn: "Callable[..., int]", s: "Any", kind: int) -> "Entity":
        """Adds an entity with fn and s and gives its view."""
        return self._view(self._add_struct(fn, s, kind), kind)

    @staticmethod
    def _attrs(group: int, layer: int, color: int, line_type: int, line_width: int, flags: int) -> "native.Attr":
        whole = args.whole
        return native.Attr(whole(group, "group"), whole(layer, "layer"), whole(color, "color"),
                           whole(line_type, "line_type"), whole(line_width, "line_width"), whole(flags, "flags"), 0)

    def add_line(self, x1: float, y1: float, x2: float, y2: float, *, group: int = 0, layer: int = 0,
                 color: int = 1, line_type: int = 1, line_width: int = 0, flags: int = 0) -> "Line":
        """Appends a line segment from (x1, y1) to (x2, y2) and returns it."""
        s = native.Line(self._attrs(group, layer, color, line_type, line_width, flags), 0, args.number(x1, "x1"),
                        args.number(y1, "y1"), args.number(x2, "x2"), args.number(y2, "y2"))
        return self._new(lib.qr_add_line, s, native.LINE)  # type: ignore[return-value]

    def add_circle(self, cx: float, cy: float, r: float, *, group: int = 0, layer: int = 0, color: int = 1,
                   line_type: int = 1, line_width: int = 0, flags: int = 0) -> "Circle":
        """Appends a circle of centre (cx, cy) and radius r and returns it."""
        s = native.Circle(self._attrs(group, layer, color, line_type, line_width, flags), args.number(cx, "cx"),
                          args.number(cy, "cy"), args.number(r, "r"))
        return self._new(lib.qr_add_circle, s, native.CIRCLE)  # type: ignore[return-value]

    def add_arc(self, cx: float, cy: float, r: float, start: float, end: float, flatness: float = 1.0,
                tilt: float = 0.0, *, group: int = 0, layer: int = 0, color: int = 1, line_type: int = 1,
                line_width: int = 0, flags: int = 0) -> "Arc":
        """Appends an arc (angles in degrees; ``flatness`` below 1 and ``tilt`` for an elliptic one)."""
        s = native.Arc(self._attrs(group, layer, color, line_type, line_width, flags), args.number(cx, "cx"),
                       args.number(cy, "cy"), args.number(r, "r"), args.number(start, "start"), args.number(end, "end"),
                       args.number(flatness, "flatness"), args.number(tilt, "tilt"))
        return self._new(lib.qr_add_arc, s, native.ARC)  # type: ignore[return-value]

    def add_point(self, x: float, y: float, *, group: int = 0, layer: int = 0, color: int = 1, line_type: int = 1,
                  line_width: int = 0, flags: int = 0) -> "Point":
        """Appends a point."""
        s = native.Point(self._attrs(group, layer, color, line_type, line_width, flags), args.number(x, "x"),
                         args.number(y, "y"))
        return self._new(lib.qr_add_point, s, native.POINT)  # type: ignore[return-value]

    def add_mark(self, x: float, y: float, size: float, angle: float, code: int, *, group: int = 0,
                 layer: int = 0, color: int = 1, line_type: int = 1, line_width: int = 0, flags: int = 0) -> "Mark":
        """Appends a marked point: size factor, angle in degrees, mark code."""
        s = native.Mark(self._attrs(group, layer, color, line_type, line_width, flags), args.number(x, "x"),
                        args.number(y, "y"), args.number(size, "size"), args.number(angle, "angle"),
                        args.whole(code, "code"))
        return self._new(lib.qr_add_mark, s, native.MARK)  # type: ignore[return-value]

    def add_solid(self, points: "Sequence[Tuple[float, float]]", solid_color: int = 0, *, group: int = 0,
                  layer: int = 0, color: int = 1, line_type: int = 1, line_width: int = 0, flags: int = 0) -> "Solid":
        """Appends a solid of 2, 3 or 4 points, (x, y) each."""
        try:
            corners = [(args.number(x, "points"), args.number(y, "points")) for x, y in points]
        except (TypeError, ValueError):
            raise errors.MisuseError(f"points must be 2, 3 or 4 pairs (x, y), not {args.describe(points)}",
                                     field="points") from None
        if not 2 <= len(corners) <= 4:
            raise errors.RangeError(f"points: a solid has 2, 3 or 4 points, not {len(corners)}", field="points")
        xs = (c_double * 4)(*[p[0] for p in corners])
        ys = (c_double * 4)(*[p[1] for p in corners])
        s = native.Solid(self._attrs(group, layer, color, line_type, line_width, flags), len(corners),
                         args.whole(solid_color, "solid_color"), xs, ys)
        return self._new(lib.qr_add_solid, s, native.SOLID)  # type: ignore[return-value]

    def add_text(self, string: str, x: float, y: float, *, code: "BasePoint" = 0, kind: "TextKind" = "ch",
                 char_width: float = 2.5, char_height: float = 2.5, char_spacing: float = 0.0, style: int = 0,
                 direction: "Tuple[float, float]" = (1.0, 0.0), font: "Optional[str]" = None, group: int = 0,
                 layer: int = 0, color: int = 1, line_type: int = 1, line_width: int = 0, flags: int = 0) -> "Text":
        """Appends a text whose base point ``code`` lies at (x, y), running along ``direction``;
        sizes in paper mm; ``font`` None gives the host's default font."""
        try:
            dx, dy = direction
        except (TypeError, ValueError):
            raise errors.MisuseError(f"direction must be a pair (dx, dy), not {args.describe(direction)}",
                                     field="direction") from None
        s = native.Text(self._attrs(group, layer, color, line_type, line_width, flags),
                        args.choice(kind, args.TEXT_KIND_NUMBERS, "kind"), args.base_point(code),
                        args.whole(style, "style"),
                        args.number(char_width, "char_width"), args.number(char_height, "char_height"),
                        args.number(char_spacing, "char_spacing"), args.number(x, "x"), args.number(y, "y"),
                        args.number(dx, "direction"), args.number(dy, "direction"))
        index = c_int32(-1)
        rc = lib.qr_add_text(self._handle(), byref(s), None if font is None else args.text(font, "font"),
                             args.text(string, "string"), byref(index))
        if rc:
            self._failed(rc)
        self._added(native.TEXT, index.value)
        return self._append(native.TEXT, index.value)  # type: ignore[return-value]

    # writing
    def _notice(self, notice: "Optional[str]") -> None:
        rc = lib.qr_set_notice(self._handle(), None if notice is None else args.text(notice, "notice"))
        if rc:
            self._failed(rc, field="notice")

    def _write_failed(self, rc: int, notice: "Optional[str]") -> None:
        if rc != native.ENCODING:
            self._failed(rc)
        h = self._handle()
        message = args.utf8_str(lib.qr_errmsg(h))
        line = int(lib.qr_errline(h))
        hint = "nothing was written (encoding='utf-8' writes UTF-8, which the host reads too)"
        culprit = self._unrepresentable()
        if culprit is not None:
            entity, char = culprit
            what = f"{char!r} (U+{ord(char):04X})" if char else "a character"
            raise errors.EncodingError(f"{entity._label()}'s string holds {what}, which CP932, the code page the "
                                       f"answer is written in, cannot hold (line {line} of the answer); {hint}",
                                       line=line, entity=entity._i, field="string")
        char = _first_not_cp932(notice or "")
        if char:
            raise errors.EncodingError(f"the notice holds {char!r} (U+{ord(char):04X}), which CP932 cannot hold "
                                       f"(line {line} of the answer); {hint}",
                                       line=line, field="notice")
        raise errors.EncodingError(message, line=line)

    def _unrepresentable(self) -> "Optional[Tuple[Entity, str]]":
        """The first text or dimension whose string CP932 cannot hold, and the character."""
        h = self._handle()
        data = POINTER(c_char)()
        size = c_size_t()
        kinds = self._kinds()
        for i, k in enumerate(kinds):
            if (k == native.TEXT or k == native.DIMENSION) and \
                    lib.qr_text_bytes(h, i, byref(data), byref(size)) == native.ENCODING:
                e = self._view(i, k)
                string = e.text.string if k == native.DIMENSION else e.string  # type: ignore[attr-defined]
                return e, _first_not_cp932(string)
        return None

    def to_bytes(self, notice: "Optional[str]" = None, encoding: "Optional[WriteEncoding]" = None,
                 accept_loss: bool = False) -> bytes:
        """What :meth:`write` writes, as bytes."""
        flags = args.encoding_flag(encoding) | (native.WRITE_ACCEPT_LOSS if accept_loss else 0)
        self._notice(notice)
        data = _OUT()
        size = c_size_t()
        try:
            rc = lib.qr_write_buffer(self._h, flags, byref(data), byref(size))
            if rc:
                self._write_failed(rc, notice)
            return data[:size.value]  # type: ignore[return-value]  # a slice of a char pointer is bytes
        finally:
            self._notice(None)

    def write(self, path: "Optional[PathLike]" = None, notice: "Optional[str]" = None,
              encoding: "Optional[WriteEncoding]" = None, accept_loss: bool = False) -> None:
        """Replaces the file at ``path`` (by default the file the document was read from) atomically
        with the host's answer: "hd" (delete the selection), every entity not deleted and not on a
        protected layer, and ``notice`` ("h#", shown at the drawing's upper left) when given. UTF-8
        files stay UTF-8, with their mark or without as they came, all others are written in CP932;
        ``encoding`` "utf-8" (with the mark), "utf-8-nobom" or "cp932" forces one. A write whose "hd"
        would delete what the answer does not hand back (a block insertion) raises :class:`LossError`
        once the library refuses such a write, unless ``accept_loss`` is true. On failure the file is as
        it was."""
        if path is None:
            if self._path is None:
                raise errors.MisuseError(f"write needs a path: the document {self._source} was not read from a file",
                                         field="path")
            path = self._path
        raw, text = args.path(path)
        flags = args.encoding_flag(encoding) | (native.WRITE_ACCEPT_LOSS if accept_loss else 0)
        self._notice(notice)
        try:
            rc = lib.qr_write_file(self._h, raw, flags)
            if rc == native.IOERR:
                raise args.explain_path(text, writing=True)
            if rc:
                self._write_failed(rc, notice)
        finally:
            self._notice(None)


def _first_not_cp932(s: str) -> str:
    """The first character of s that Python's CP932 codec cannot write, "" for none (then the message
    is the library's own, which names the output line)."""
    for ch in s:
        try:
            ch.encode("cp932")
        except UnicodeEncodeError:
            return ch
    return ""


# ---- Opening and the host's other answers -------------------------------------------------------------


def _opened(rc: int, h: "c_void_p", path: "Optional[str]", source: str) -> "Document":
    if rc == native.OK:
        return Document._open(h, path, source, bool(lib.qr_from_host(h)))
    if not h:
        raise error_for(rc, "out of memory")
    message = args.utf8_str(lib.qr_errmsg(h))
    line = int(lib.qr_errline(h))
    lib.qr_close(h)
    if rc == native.IOERR and path is not None:
        raise args.explain_path(path, writing=False)
    raise error_for(rc, message, line)


def read(path: "PathLike") -> "Document":
    """Reads an exchange file (UTF-8 or UTF-16 with their byte-order mark, else CP932) into a new
    :class:`Document`. Raises :class:`FileError` (an ``OSError``) when it cannot be read."""
    raw, text = args.path(path)
    h = c_void_p()
    rc = lib.qr_open_file(raw, byref(h))
    return _opened(rc, h, text, repr(text))


def read_bytes(data: bytes) -> "Document":
    """Reads an exchange file's bytes into a new :class:`Document`."""
    if not isinstance(data, (bytes, bytearray, memoryview)):
        raise errors.MisuseError(f"data must be bytes, not {args.describe(data)}", field="data")
    data = bytes(data)
    h = c_void_p()
    rc = lib.qr_open_buffer(data, len(data), byref(h))
    return _opened(rc, h, None, "from bytes")


def new() -> "Document":
    """An empty document to add entities to (written in CP932)."""
    h = c_void_p()
    return _opened(lib.qr_new(byref(h)), h, None, "(new)")


def write_error(path: "PathLike", message: str, encoding: "WriteEncoding" = "cp932") -> None:
    """Replaces the file at ``path`` with "he" + ``message``: the host shows the message as an error
    and leaves the drawing as it was. In CP932 (a character it cannot hold becomes "?"), "utf-8" (with
    its mark) or "utf-8-nobom"."""
    raw, text = args.path(path)
    flag = args.encoding_flag(encoding)
    if flag == native.WRITE_DEFAULT:
        raise errors.RangeError("encoding for an error must be 'cp932', 'utf-8' or 'utf-8-nobom', not None",
                                field="encoding")
    rc = lib.qr_write_error(raw, args.text(message, "message"), args.ERROR_ENCODINGS[flag])
    if rc == native.IOERR:
        raise args.explain_path(text, writing=True)
    if rc:
        raise error_for(rc, f"cannot write the error {message!r} to {text!r}", field="message")


def write_quit(path: "PathLike") -> None:
    """Replaces the file at ``path`` with "hq": the host leaves the drawing as it was, without a message."""
    raw, text = args.path(path)
    rc = lib.qr_write_quit(raw)
    if rc == native.IOERR:
        raise args.explain_path(text, writing=True)
    if rc:
        raise error_for(rc, f"cannot write {text!r}")


def library_version() -> str:
    """The C library's version, e.g. "1.6.0.0"."""
    return args.utf8_str(lib.qr_libversion())


def interface_version() -> int:
    """The C interface's version (changes only with an incompatible change)."""
    return int(lib.qr_interface_version())
