"""Read and write Jw_cad's exchange file JWC_TEMP.TXT exactly, from Python.

A ten-line transform::

    import quorrin

    with quorrin.read("JWC_TEMP.TXT") as doc:
        for text in doc.texts:
            text.set_base_point("lower-right")   # the characters stay where they are
        doc.write(notice="done")                 # back into JWC_TEMP.TXT

The edit model, kept by every call: an entity is a live view of its document, so reading a field
reads the document and assigning a field or calling a method changes the document at once, and
``doc.write`` writes every change (a view of a deleted entity or of a closed document raises
:class:`MisuseError` rather than letting a change be lost).

``read`` decodes the file as the host writes it (UTF-8 with its mark, UTF-16, else CP932);
``Document.write`` hands the host back "hd" and every entity of the selection, in the bytes the host
reads. ``doc.texts``, ``doc.lines``, ... and ``doc.query(Text, group=0, layer=3)`` are sequences
of entities of one kind (:class:`Line`, :class:`Circle`, :class:`Arc`, :class:`Point`,
:class:`Mark`, :class:`Solid`, :class:`SolidArc`, :class:`Block`, :class:`Text`,
:class:`Dimension`). Failures raise a :class:`QuorrinError` of the kind of the failure, each also
the standard exception that fits (:class:`FileError` is an ``OSError``, :class:`RangeError` and
:class:`InvalidValueError` are ``ValueError``\\ s, ...), naming the parameter, the field, the
entity or the line concerned.
"""
from ._errors import QuorrinError
from ._args import BASE_POINTS, TEXT_KINDS
from ._entities import Entity, Line, Text
from ._document import (Document, EntityList, Header, TextStyle, read, read_bytes, new, write_error, write_quit,
                        library_version, interface_version)

TYPE_CHECKING = False  # true for type checkers only: the package imports no typing at run time
if TYPE_CHECKING:
    from ._kinds import (Arc as Arc, Block as Block, Circle as Circle, Dimension as Dimension,
                         DimensionLine as DimensionLine, DimensionText as DimensionText, Mark as Mark, Point as Point,
                         Solid as Solid, SolidArc as SolidArc)
    from ._exceptions import (EncodingError as EncodingError, FileError as FileError, InternalError as InternalError,
                              InvalidValueError as InvalidValueError, LossError as LossError,
                              MisuseError as MisuseError, OutOfMemoryError as OutOfMemoryError,
                              ProtectedError as ProtectedError, RangeError as RangeError)
    from ._aliases import (BasePoint as BasePoint, BasePointName as BasePointName, Encoding as Encoding,
                           FlipType as FlipType, SolidShape as SolidShape, SpanRule as SpanRule,
                           TextKind as TextKind, WriteEncoding as WriteEncoding)

__version__ = "1.6.0"

_ALIASES = ("BasePoint", "BasePointName", "Encoding", "FlipType", "SolidShape", "SpanRule", "TextKind",
            "WriteEncoding")

__all__ = [
    "read", "read_bytes", "new", "write_error", "write_quit", "library_version", "interface_version",
    "Document", "EntityList", "Header", "TextStyle",
    "Entity", "Line", "Circle", "Arc", "Point", "Mark", "Solid", "SolidArc", "Block", "Text", "Dimension",
    "DimensionLine", "DimensionText",
    "QuorrinError", "InternalError", "RangeError", "MisuseError", "OutOfMemoryError", "FileError", "EncodingError",
    "ProtectedError", "InvalidValueError", "LossError",
    "BASE_POINTS", "TEXT_KINDS", *_ALIASES,
]


_LAZY_ERRORS = ("InternalError", "RangeError", "MisuseError", "OutOfMemoryError", "FileError", "EncodingError",
                "ProtectedError", "InvalidValueError", "LossError")
_LAZY_KINDS = ("Circle", "Arc", "Point", "Mark", "Solid", "SolidArc", "Block", "Dimension", "DimensionLine",
               "DimensionText")


def __getattr__(name: str) -> object:
    """The names made when first asked for: the exceptions of each result code and the entity kinds
    other than lines and texts (a transform that meets none does not pay for them), and the Literal
    type aliases (they need the typing module, which costs more to import than the package)."""
    if name in _LAZY_ERRORS or name in _LAZY_KINDS:
        import importlib
        value = getattr(importlib.import_module("._errors" if name in _LAZY_ERRORS else "._kinds", __name__), name)
        globals()[name] = value
        return value
    if name in _ALIASES:
        try:
            from . import _aliases
        except ImportError:  # Python 3.7 has no typing.Literal: the aliases are then plain str / int
            return int if name == "BasePoint" else str
        value = getattr(_aliases, name)
        globals()[name] = value
        return value
    raise AttributeError(f"module 'quorrin' has no attribute {name!r}")


def __dir__() -> "list[str]":
    """The package's names, those made when first asked for included."""
    return sorted(set(globals()) | set(_ALIASES) | set(_LAZY_ERRORS) | set(_LAZY_KINDS))


del TYPE_CHECKING
