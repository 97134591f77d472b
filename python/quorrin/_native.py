"""ctypes bindings of the C interface (quorrin.h): structures, result codes and function signatures.

The shared library is looked for beside this package (``quorrin/_lib/``), where the wheel puts it;
the environment variable ``QUORRIN_LIBRARY`` names another one (tests run against the build tree).
The library is opened when the package is imported; each structure is made and each function bound
when first used, so that a transform pays at its start only for what it uses (making every
structure and pointer type up front took longer than a small transform's whole work).
"""

import os
import sys

from ._ffi import POINTER, Structure, c_char, c_char_p, c_double, c_int, c_int32, c_size_t, c_uint8, c_void_p, \
    open_library

TYPE_CHECKING = False  # true for type checkers only: the package imports no typing at run time
if TYPE_CHECKING:
    from typing import Any, Callable, Dict, List, Tuple
    # ctypes structures: their fields are Any to a type checker either way.
    Attr: Any
    Header: Any
    TextStyle: Any
    IndicatedPoint: Any
    Line: Any
    Circle: Any
    Arc: Any
    Point: Any
    Mark: Any
    Solid: Any
    SolidArc: Any
    Block: Any
    Text: Any
    Dimension: Any

INTERFACE_VERSION = 1
#: The oldest library this package runs with (major * 1000000 + minor * 1000 + patch).
MIN_LIBRARY = 1006000

OK, ERROR, RANGE, MISUSE, NOMEM, IOERR, ENCODING, PROTECTED, INVALID, LOSS = range(10)

ENC_UTF8, ENC_UTF16LE, ENC_UTF16BE, ENC_ANSI, ENC_UTF8_NOBOM = range(5)

(NONE, LINE, CIRCLE, ARC, TEXT, POINT, MARK, DIMENSION, BLOCK, SOLID, SOLID_ARC) = range(11)

WRITE_DEFAULT, WRITE_UTF8, WRITE_ANSI, WRITE_UTF8_NOBOM = 0, 1, 2, 4
# The flag that lets a write delete what the answer does not hand back: the C interface has none yet
# (4 is QR_WRITE_UTF8_NOBOM), and no write is refused for a loss until it has, so nothing is passed.
WRITE_ACCEPT_LOSS = 0


def _doubles(*names: str) -> "List[Tuple[str, Any]]":
    return [(n, c_double) for n in names]


def _attr() -> "List[Tuple[str, Any]]":
    return [("attr", struct("Attr"))]


# The fields of each structure of quorrin.h, in its order.
_LAYOUTS: "Dict[str, Callable[[], List[Tuple[str, Any]]]]" = {
    "Attr": lambda: [(n, c_int32) for n in ("group", "layer", "color", "line_type", "width", "flags", "point_no")],
    "Header": lambda: [("bz", c_int32), ("utf8", c_int32), ("axis_angle", c_double), ("scales", c_double * 16),
                       ("paper_width", c_double), ("paper_height", c_double), ("area", c_double * 4),
                       ("group", c_int32), ("layer", c_int32), ("color", c_int32), ("line_type", c_int32),
                       ("width", c_int32), ("text_style", c_int32), ("indicated_points", c_int32)],
    "TextStyle": lambda: _doubles("width", "height", "spacing") + [("color", c_int32)],
    "IndicatedPoint": lambda: [("given", c_int32), ("suffix", c_int32)] + _doubles("x", "y"),
    "Line": lambda: _attr() + [("curve_no", c_int32)] + _doubles("x1", "y1", "x2", "y2"),
    "Circle": lambda: _attr() + _doubles("cx", "cy", "r"),
    "Arc": lambda: _attr() + _doubles("cx", "cy", "r", "start", "end", "flatness", "tilt"),
    "Point": lambda: _attr() + _doubles("x", "y"),
    "Mark": lambda: _attr() + _doubles("x", "y", "size", "angle") + [("code", c_int32)],
    "Solid": lambda: _attr() + [("points", c_int32), ("color", c_int32), ("x", c_double * 4), ("y", c_double * 4)],
    "SolidArc": lambda: (_attr() + [("shape", c_int32), ("color", c_int32)] +
                         _doubles("cx", "cy", "r", "flatness", "tilt", "start", "sweep") +
                         [("close", c_int32), ("inner", c_double)]),
    "Block": lambda: _attr() + _doubles("x", "y"),
    "Text": lambda: (_attr() + [("kind", c_int32), ("code", c_int32), ("style", c_int32)] +
                     _doubles("width", "height", "spacing", "x", "y", "dx", "dy")),
    "Dimension": lambda: _attr() + [("line", struct("Line")), ("text", struct("Text"))],
}


def struct(name: str) -> "Any":
    """The ctypes structure of that name, made on first use (also reached as ``_native.Text`` etc.)."""
    made = globals().get(name)
    if made is None:
        made = type(name, (Structure,), {"_fields_": _LAYOUTS[name](), "__module__": __name__})
        globals()[name] = made
    return made


def __getattr__(name: str) -> "Any":
    if name in _LAYOUTS:
        return struct(name)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


_doc = c_void_p
_p = POINTER

# Functions of plain arguments only.
_PLAIN: "Dict[str, Tuple[Any, List[Any]]]" = {
    "qr_libversion": (c_char_p, []),
    "qr_libversion_number": (c_int32, []),
    "qr_interface_version": (c_int32, []),
    "qr_close": (None, [_doc]),
    "qr_errcode": (c_int, [_doc]),
    "qr_errmsg": (c_char_p, [_doc]),
    "qr_errline": (c_int32, [_doc]),
    "qr_encoding": (c_int, [_doc]),
    "qr_drawing_file": (c_char_p, [_doc]),
    "qr_layer_name": (c_char_p, [_doc, c_int32, c_int32]),
    "qr_layer_protected": (c_int32, [_doc, c_int32, c_int32]),
    "qr_entity_count": (c_int32, [_doc]),
    "qr_entity_kind": (c_int, [_doc, c_int32]),
    "qr_text_string": (c_char_p, [_doc, c_int32]),
    "qr_text_font": (c_char_p, [_doc, c_int32]),
    "qr_block_name": (c_char_p, [_doc, c_int32]),
    "qr_text_set_string": (c_int, [_doc, c_int32, c_char_p]),
    "qr_text_set_font": (c_int, [_doc, c_int32, c_char_p]),
    "qr_entity_delete": (c_int, [_doc, c_int32]),
    "qr_entity_protected": (c_int32, [_doc, c_int32]),
    "qr_text_set_base_point": (c_int, [_doc, c_int32, c_int32, c_int]),
    "qr_mirrored_count": (c_int32, [_doc]),
    "qr_from_host": (c_int32, [_doc]),
    "qr_entity_move": (c_int, [_doc, c_int32, c_double, c_double]),
    "qr_set_notice": (c_int, [_doc, c_char_p]),
    "qr_write_file": (c_int, [_doc, c_char_p, c_int]),
    "qr_write_error": (c_int, [c_char_p, c_char_p, c_int]),
    "qr_write_quit": (c_int, [c_char_p]),
}

# qr_<kind>_get, qr_<kind>_set and qr_add_<kind> take the structure of their kind.
_KINDS = {"attr": "Attr", "line": "Line", "circle": "Circle", "arc": "Arc", "point": "Point", "mark": "Mark",
          "solid": "Solid", "solid_arc": "SolidArc", "block": "Block", "text": "Text", "dimension": "Dimension"}


def _signature(name: str) -> "Tuple[Any, List[Any]]":
    """restype and argtypes of a function the package calls (KeyError for one it does not)."""
    plain = _PLAIN.get(name)
    if plain is not None:
        return plain
    kind = name[3:]
    if kind[-4:] in ("_get", "_set") and kind[:-4] in _KINDS:
        return c_int, [_doc, c_int32, _p(struct(_KINDS[kind[:-4]]))]
    if kind == "add_text":
        return c_int, [_doc, _p(struct("Text")), c_char_p, c_char_p, _p(c_int32)]
    if kind.startswith("add_") and kind[4:] in _KINDS:
        return c_int, [_doc, _p(struct(_KINDS[kind[4:]])), _p(c_int32)]
    out = _p(_p(c_char))
    others: "Dict[str, Callable[[], Tuple[Any, List[Any]]]]" = {
        "qr_open_file": lambda: (c_int, [c_char_p, _p(_doc)]),
        "qr_open_buffer": lambda: (c_int, [c_char_p, c_size_t, _p(_doc)]),
        "qr_new": lambda: (c_int, [_p(_doc)]),
        "qr_header_get": lambda: (c_int, [_doc, _p(struct("Header"))]),
        "qr_text_style_get": lambda: (c_int, [_doc, c_int32, _p(struct("TextStyle"))]),
        "qr_indicated_point_get": lambda: (c_int, [_doc, c_int32, _p(struct("IndicatedPoint"))]),
        "qr_layer_state": lambda: (c_int, [_doc, c_int32, c_int32, _p(c_int32)]),
        "qr_entity_kinds": lambda: (c_int, [_doc, c_int32, c_int32, _p(c_uint8)]),
        "qr_entity_layers": lambda: (c_int, [_doc, c_int32, c_int32, _p(c_uint8)]),
        "qr_text_bytes": lambda: (c_int, [_doc, c_int32, out, _p(c_size_t)]),
        "qr_text_box": lambda: (c_int, [_doc, c_int32, c_int, c_double * 8]),
        "qr_flip_all": lambda: (c_int, [_doc, c_int, c_int, _p(c_int32)]),
        "qr_set_all": lambda: (c_int, [_doc, c_int32, c_int, _p(c_int32)]),
        "qr_write_buffer": lambda: (c_int, [_doc, c_int, out, _p(c_size_t)]),
    }
    return others[name]()


def _library_path() -> str:
    here = os.path.join(os.path.dirname(os.path.realpath(__file__)), "_lib")
    name = "quorrin.dll" if sys.platform == "win32" else "libquorrin.so"
    if os.path.isfile(os.path.join(here, name)):
        return os.path.join(here, name)
    env = os.environ.get("QUORRIN_LIBRARY")
    if env:
        return env
    raise OSError(f"the Quorrin library {name} is neither in {here} nor named by QUORRIN_LIBRARY")


class _Library:
    """The shared library's functions as attributes, each given its signature when first asked for."""

    def __init__(self, path: str) -> None:
        self._path = path
        self._cdll = open_library(path)

    def __getattr__(self, name: str) -> "Any":
        try:
            restype, argtypes = _signature(name)
            fn = getattr(self._cdll, name)
        except (KeyError, AttributeError):
            raise OSError(f"the library at {self._path} has no {name}, which this package calls: it is an older "
                          f"Quorrin library than the package, or not Quorrin's") from None
        fn.restype = restype
        fn.argtypes = argtypes
        setattr(self, name, fn)
        return fn


def _load() -> "_Library":
    lib = _Library(_library_path())
    if lib.qr_interface_version() != INTERFACE_VERSION:
        raise OSError(f"the Quorrin library at {lib._path} has interface version "
                      f"{lib.qr_interface_version()}, this package needs {INTERFACE_VERSION}")
    if lib.qr_libversion_number() < MIN_LIBRARY:
        raise OSError(f"the Quorrin library at {lib._path} is version {lib.qr_libversion().decode()}, older than "
                      f"this package needs")
    return lib


lib = _load()
