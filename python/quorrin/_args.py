"""Argument checks (every one names the parameter or field and says what it takes: the C library
sees only numbers) and the tables of names the package accepts."""

import os
import sys

from . import _native as native
from . import _errors as errors

TYPE_CHECKING = False  # true for type checkers only: the package imports no typing at run time
if TYPE_CHECKING:
    from typing import Dict, Optional, Tuple

#: Base-point codes by name (0 lower left ... 8 upper right), also under the host's own names.
BASE_POINTS = {
    "lower-left": 0, "lower-centre": 1, "lower-right": 2, "middle-left": 3, "centre": 4, "middle-right": 5,
    "upper-left": 6, "upper-centre": 7, "upper-right": 8, "center": 4, "lower-center": 1, "upper-center": 7,
    "左下": 0, "中下": 1, "右下": 2, "左中": 3, "中中": 4, "右中": 5, "左上": 6, "中上": 7, "右上": 8,
}

#: The ten text kinds, by their keyword in the file, in the order of their numbers 0..9.
TEXT_KINDS = ("ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2")
TEXT_KIND_NUMBERS = {k: n for n, k in enumerate(TEXT_KINDS)}
SOLID_SHAPES = ("sc", "se", "so", "sg")
FLIPS = {"lr": 0, "ud": 1, "both": 2}
RULES = {"model": 0, "host": 1}
ENCODINGS = {native.ENC_UTF8: "utf-8", native.ENC_UTF16LE: "utf-16-le", native.ENC_UTF16BE: "utf-16-be",
             native.ENC_ANSI: "cp932", native.ENC_UTF8_NOBOM: "utf-8-nobom"}
_WRITE_ENCODINGS = {"utf-8": native.WRITE_UTF8, "cp932": native.WRITE_ANSI, "utf-8-nobom": native.WRITE_UTF8_NOBOM}
# The encodings of an error line ("he"): the C library's QR_ENC_* numbers.
ERROR_ENCODINGS = {native.WRITE_UTF8: native.ENC_UTF8, native.WRITE_ANSI: native.ENC_ANSI,
                   native.WRITE_UTF8_NOBOM: native.ENC_UTF8_NOBOM}
# Other spellings Python's codecs take for the two encodings the host reads back.
_ENCODING_ALIASES = {"utf8": "utf-8", "utf_8": "utf-8", "u8": "utf-8", "utf-8-sig": "utf-8", "utf_8_sig": "utf-8",
                     "932": "cp932", "ms932": "cp932", "mskanji": "cp932", "ms-kanji": "cp932",
                     "windows-31j": "cp932", "windows_31j": "cp932", "utf_8_nobom": "utf-8-nobom"}
_INT32 = 2 ** 31

def describe(value: object) -> str:
    return f"{type(value).__name__} {value!r}"


def choice(value: object, table: "Dict[str, int]", name: str) -> int:
    if isinstance(value, str):
        found = table.get(value)
        if found is not None:
            return found
        raise errors.RangeError(f"{name} {value!r} is not one of {', '.join(map(repr, table))}", field=name)
    raise errors.MisuseError(f"{name} must be one of {', '.join(map(repr, table))}, not {describe(value)}", field=name)


def whole(value: object, name: str) -> int:
    index = getattr(type(value), "__index__", None)
    if index is None:
        raise errors.MisuseError(f"{name} must be a whole number, not {describe(value)}", field=name)
    number = int(index(value))
    if not -_INT32 <= number < _INT32:
        raise errors.RangeError(f"{name} {number} is outside the range of a 32-bit number", field=name)
    return number


def number(value: object, name: str) -> float:
    if isinstance(value, float):
        return value
    convert = getattr(type(value), "__float__", None)
    if convert is None or isinstance(value, (str, bytes)):
        raise errors.MisuseError(f"{name} must be a number, not {describe(value)}", field=name)
    return float(convert(value))


def text(value: object, name: str) -> bytes:
    """A string as the C library takes it (UTF-8). A string becomes part of one line of the file:
    a line break in it would write lines of its own, which the host would carry out (a forged entity
    or "hd"), and a NUL would cut it short, so all three are refused here, before any call."""
    if not isinstance(value, str):
        raise errors.MisuseError(f"{name} must be a str, not {describe(value)}", field=name)
    for ch, what in (("\r", "a carriage return (CR)"), ("\n", "a line feed (LF)"), ("\0", "a NUL character")):
        if ch in value:
            raise errors.InvalidValueError(f"{name} holds {what} at {value.index(ch)}: it would break the line it "
                                           f"is written in, so nothing was changed", field=name)
    try:
        return value.encode("utf-8")
    except UnicodeEncodeError as e:
        raise errors.InvalidValueError(f"{name} holds {value[e.start]!r} (a lone surrogate), which no file can hold",
                                       field=name) from None


def base_point(value: object, name: str = "code") -> int:
    if isinstance(value, str):
        found = BASE_POINTS.get(value)
        if found is None:
            names = ", ".join(map(repr, list(BASE_POINTS)[:9]))
            raise errors.RangeError(f"{name} {value!r} is not a base point: 0..8 or one of {names} (or the host's "
                                    f"左下 ... 右上)", field=name)
        return found
    code = whole(value, name)
    if not 0 <= code <= 8:
        raise errors.RangeError(f"{name} {code} is not a base point: 0 (lower left) .. 8 (upper right)", field=name)
    return code


def encoding_flag(encoding: object) -> int:
    if encoding is None:
        return native.WRITE_DEFAULT
    if not isinstance(encoding, str):
        raise errors.MisuseError(f"encoding must be None, 'utf-8', 'utf-8-nobom' or 'cp932', not "
                                 f"{describe(encoding)}", field="encoding")
    key = encoding.strip().lower()
    key = _ENCODING_ALIASES.get(key, key)
    flag = _WRITE_ENCODINGS.get(key)
    if flag is not None:
        return flag
    if key.replace("_", "-") in ("utf-16-le", "utf-16-be", "utf-16", "utf16"):
        why = "the host reads UTF-16 files but this library writes answers in 'utf-8', 'utf-8-nobom' or 'cp932' only"
    else:
        why = "the host reads answers in 'utf-8' (with its mark), 'utf-8-nobom' or 'cp932' only"
    raise errors.RangeError(f"encoding {encoding!r}: {why} (None writes the file's own: UTF-8 stays UTF-8, with "
                            f"its mark or without as it came, anything else becomes CP932)", field="encoding")


def path(p: object, name: str = "path") -> "Tuple[bytes, str]":
    """The C library's form of a path (UTF-8 on Windows, the file system's bytes elsewhere) and its text."""
    try:
        text = os.fspath(p)  # type: ignore[call-overload]
    except TypeError:
        raise errors.MisuseError(f"{name} must be a str or an os.PathLike, not {describe(p)}", field=name) from None
    if isinstance(text, bytes):
        text = os.fsdecode(text)
    if "\0" in text:
        raise errors.InvalidValueError(f"{name} holds a NUL character", field=name)
    return (text.encode("utf-8") if sys.platform == "win32" else os.fsencode(text)), text


def utf8_str(b: "Optional[bytes]") -> str:
    return "" if b is None else b.decode("utf-8", "replace")


def explain_path(text: str, writing: bool) -> "errors.FileError":
    """Why a file cannot be read or written, as the system tells it (a folder is not "no such file")."""
    import errno as codes
    verb = "write" if writing else "read"
    target = text
    try:
        st = os.stat(text)
    except FileNotFoundError:
        if writing:
            folder = os.path.dirname(os.path.abspath(text))
            if not os.path.isdir(folder):
                return errors.FileError(f"cannot write {text!r}: there is no folder {folder!r}", filename=text,
                                        errno=codes.ENOENT, strerror=os.strerror(codes.ENOENT))
            target = folder
        else:
            return errors.FileError(f"cannot read {text!r}: no such file", filename=text, errno=codes.ENOENT,
                                    strerror=os.strerror(codes.ENOENT))
    except OSError as e:
        return errors.FileError(f"cannot {verb} {text!r}: {e.strerror}", filename=text, errno=e.errno,
                                strerror=e.strerror)
    else:
        import stat
        if stat.S_ISDIR(st.st_mode):
            return errors.FileError(f"cannot {verb} {text!r}: it is a folder, not a file", filename=text,
                                    errno=codes.EISDIR, strerror=os.strerror(codes.EISDIR))
    if not os.access(target, os.W_OK if writing else os.R_OK):
        return errors.FileError(f"cannot {verb} {text!r}: permission denied", filename=text, errno=codes.EACCES,
                                strerror=os.strerror(codes.EACCES))
    return errors.FileError(f"cannot {verb} {text!r}", filename=text)


