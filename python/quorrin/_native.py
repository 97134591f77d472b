"""ctypes bindings of the C interface (quorrin.h): structures, result codes and function signatures.

The shared library is looked for beside this package (``quorrin/_lib/``), where the wheel puts it;
the environment variable ``QUORRIN_LIBRARY`` names another one (tests run against the build tree).
"""
from __future__ import annotations

import ctypes
import os
import sys
from ctypes import POINTER, Structure, c_char_p, c_double, c_int, c_int32, c_size_t, c_uint8, c_void_p

INTERFACE_VERSION = 1

OK, ERROR, RANGE, MISUSE, NOMEM, IOERR, ENCODING, PROTECTED, INVALID = range(9)

ENC_UTF8, ENC_UTF16LE, ENC_UTF16BE, ENC_ANSI, ENC_UTF8_NOBOM = range(5)

(NONE, LINE, CIRCLE, ARC, TEXT, POINT, MARK, DIMENSION, BLOCK, SOLID, SOLID_ARC) = range(11)

WRITE_DEFAULT, WRITE_UTF8, WRITE_ANSI, WRITE_UTF8_NOBOM = 0, 1, 2, 4


class Attr(Structure):
    _fields_ = [(n, c_int32) for n in ("group", "layer", "color", "line_type", "width", "flags", "point_no")]


class Header(Structure):
    _fields_ = [("bz", c_int32), ("utf8", c_int32), ("axis_angle", c_double), ("scales", c_double * 16),
                ("paper_width", c_double), ("paper_height", c_double), ("area", c_double * 4),
                ("group", c_int32), ("layer", c_int32), ("color", c_int32), ("line_type", c_int32),
                ("width", c_int32), ("text_style", c_int32), ("indicated_points", c_int32)]


class TextStyle(Structure):
    _fields_ = [("width", c_double), ("height", c_double), ("spacing", c_double), ("color", c_int32)]


class IndicatedPoint(Structure):
    _fields_ = [("given", c_int32), ("suffix", c_int32), ("x", c_double), ("y", c_double)]


def _doubles(*names: str) -> list:
    return [(n, c_double) for n in names]


class Line(Structure):
    _fields_ = [("attr", Attr), ("curve_no", c_int32)] + _doubles("x1", "y1", "x2", "y2")


class Circle(Structure):
    _fields_ = [("attr", Attr)] + _doubles("cx", "cy", "r")


class Arc(Structure):
    _fields_ = [("attr", Attr)] + _doubles("cx", "cy", "r", "start", "end", "flatness", "tilt")


class Point(Structure):
    _fields_ = [("attr", Attr)] + _doubles("x", "y")


class Mark(Structure):
    _fields_ = [("attr", Attr)] + _doubles("x", "y", "size", "angle") + [("code", c_int32)]


class Solid(Structure):
    _fields_ = [("attr", Attr), ("points", c_int32), ("color", c_int32), ("x", c_double * 4), ("y", c_double * 4)]


class SolidArc(Structure):
    _fields_ = ([("attr", Attr), ("shape", c_int32), ("color", c_int32)] +
                _doubles("cx", "cy", "r", "flatness", "tilt", "start", "sweep") +
                [("close", c_int32), ("inner", c_double)])


class Block(Structure):
    _fields_ = [("attr", Attr)] + _doubles("x", "y")


class Text(Structure):
    _fields_ = ([("attr", Attr), ("kind", c_int32), ("code", c_int32), ("style", c_int32)] +
                _doubles("width", "height", "spacing", "x", "y", "dx", "dy"))


class Dimension(Structure):
    _fields_ = [("attr", Attr), ("line", Line), ("text", Text)]


def _library_path() -> str:
    here = os.path.join(os.path.dirname(os.path.realpath(__file__)), "_lib")
    name = "quorrin.dll" if sys.platform == "win32" else "libquorrin.so"
    if os.path.isfile(os.path.join(here, name)):
        return os.path.join(here, name)
    env = os.environ.get("QUORRIN_LIBRARY")
    if env:
        return env
    raise OSError(f"the Quorrin library {name} is neither in {here} nor named by QUORRIN_LIBRARY")


def _load() -> ctypes.CDLL:
    lib = ctypes.CDLL(_library_path())
    doc = c_void_p
    p = POINTER
    sig = {
        "qr_libversion": (c_char_p, []),
        "qr_libversion_number": (c_int32, []),
        "qr_interface_version": (c_int32, []),
        "qr_open_file": (c_int, [c_char_p, p(doc)]),
        "qr_open_buffer": (c_int, [c_char_p, c_size_t, p(doc)]),
        "qr_new": (c_int, [p(doc)]),
        "qr_close": (None, [doc]),
        "qr_errcode": (c_int, [doc]),
        "qr_errmsg": (c_char_p, [doc]),
        "qr_errline": (c_int32, [doc]),
        "qr_encoding": (c_int, [doc]),
        "qr_header_get": (c_int, [doc, p(Header)]),
        "qr_drawing_file": (c_char_p, [doc]),
        "qr_text_style_get": (c_int, [doc, c_int32, p(TextStyle)]),
        "qr_indicated_point_get": (c_int, [doc, c_int32, p(IndicatedPoint)]),
        "qr_layer_state": (c_int, [doc, c_int32, c_int32, p(c_int32)]),
        "qr_layer_name": (c_char_p, [doc, c_int32, c_int32]),
        "qr_layer_protected": (c_int32, [doc, c_int32, c_int32]),
        "qr_entity_count": (c_int32, [doc]),
        "qr_entity_kind": (c_int, [doc, c_int32]),
        "qr_entity_kinds": (c_int, [doc, c_int32, c_int32, p(c_uint8)]),
        "qr_text_string": (c_char_p, [doc, c_int32]),
        "qr_text_font": (c_char_p, [doc, c_int32]),
        "qr_block_name": (c_char_p, [doc, c_int32]),
        "qr_text_bytes": (c_int, [doc, c_int32, p(ctypes.POINTER(ctypes.c_char)), p(c_size_t)]),
        "qr_text_set_string": (c_int, [doc, c_int32, c_char_p]),
        "qr_text_set_font": (c_int, [doc, c_int32, c_char_p]),
        "qr_entity_delete": (c_int, [doc, c_int32]),
        "qr_entity_protected": (c_int32, [doc, c_int32]),
        "qr_text_box": (c_int, [doc, c_int32, c_int, c_double * 8]),
        "qr_text_set_base_point": (c_int, [doc, c_int32, c_int32, c_int]),
        "qr_flip_all": (c_int, [doc, c_int, c_int, p(c_int32)]),
        "qr_set_all": (c_int, [doc, c_int32, c_int, p(c_int32)]),
        "qr_mirrored_count": (c_int32, [doc]),
        "qr_add_text": (c_int, [doc, p(Text), c_char_p, c_char_p, p(c_int32)]),
        "qr_set_notice": (c_int, [doc, c_char_p]),
        "qr_write_file": (c_int, [doc, c_char_p, c_int]),
        "qr_write_buffer": (c_int, [doc, c_int, p(ctypes.POINTER(ctypes.c_char)), p(c_size_t)]),
        "qr_write_error": (c_int, [c_char_p, c_char_p, c_int]),
        "qr_write_quit": (c_int, [c_char_p]),
    }
    for kind, struct in (("attr", Attr), ("line", Line), ("circle", Circle), ("arc", Arc), ("point", Point),
                         ("mark", Mark), ("solid", Solid), ("solid_arc", SolidArc), ("block", Block),
                         ("text", Text), ("dimension", Dimension)):
        sig[f"qr_{kind}_get"] = (c_int, [doc, c_int32, p(struct)])
        if kind not in ("solid", "solid_arc", "block", "dimension"):
            sig[f"qr_{kind}_set"] = (c_int, [doc, c_int32, p(struct)])
        if kind in ("line", "circle", "arc", "point", "mark", "solid"):
            sig[f"qr_add_{kind}"] = (c_int, [doc, p(struct), p(c_int32)])
    for name, (restype, argtypes) in sig.items():
        try:
            fn = getattr(lib, name)
        except AttributeError:
            raise OSError(f"the library at {_library_path()} has no {name}, which this package calls: it is "
                          f"an older Quorrin library than the package, or not Quorrin's") from None
        fn.restype = restype
        fn.argtypes = argtypes
    if lib.qr_interface_version() != INTERFACE_VERSION:
        raise OSError(f"the Quorrin library at {_library_path()} has interface version "
                      f"{lib.qr_interface_version()}, this package needs {INTERFACE_VERSION}")
    return lib


lib = _load()
