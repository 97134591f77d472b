"""The few ctypes pieces the package calls the C library with, made from ctypes' own core.

Importing the ``ctypes`` module costs a transform's start about as much as the rest of the package
does (it defines some forty types and imports ``struct``, ``types`` and ``ctypes._endian``), while the
package needs six simple types, structures, pointers and a way to open a library. Those come from
``_ctypes``, the module ``ctypes`` itself is made of, defined the way ``ctypes`` defines them. On
Windows, where the package's tests cannot run here, and in an interpreter without ``_ctypes``, they
come from ``ctypes`` itself.
"""

import sys

TYPE_CHECKING = False  # true for type checkers only: the package imports no typing at run time
if TYPE_CHECKING:
    from ctypes import (POINTER as POINTER, Structure as Structure, byref as byref, c_char as c_char,
                        c_char_p as c_char_p, c_double as c_double, c_int as c_int, c_int32 as c_int32,
                        c_size_t as c_size_t, c_uint8 as c_uint8, c_void_p as c_void_p)
    from typing import Any

    def open_library(path: str) -> Any: ...
else:
    try:
        if sys.platform == "win32":
            raise ImportError("ctypes itself on Windows")
        from _ctypes import CFuncPtr, FUNCFLAG_CDECL, POINTER, RTLD_LOCAL, Structure, _SimpleCData, byref, sizeof
        from _ctypes import dlopen as _dlopen
    except ImportError:
        from ctypes import (CDLL, POINTER, Structure, byref, c_char, c_char_p, c_double, c_int, c_int32, c_size_t,
                            c_uint8, c_void_p)

        def open_library(path):
            return CDLL(path)
    else:
        # As ctypes defines them; each a direct subclass of _SimpleCData, so that a function's result
        # of that type comes back as a Python value (c_char_p as bytes or None).
        class c_int(_SimpleCData):
            _type_ = "i"

        class c_double(_SimpleCData):
            _type_ = "d"

        class c_uint8(_SimpleCData):
            _type_ = "B"

        class c_char(_SimpleCData):
            _type_ = "c"

        class c_char_p(_SimpleCData):
            _type_ = "z"

        class c_void_p(_SimpleCData):
            _type_ = "P"

        class c_size_t(_SimpleCData):
            _type_ = "Q" if sizeof(c_void_p) == 8 else "I"

        c_int32 = c_int  # an int is 32 bits on every platform the library is built for

        class _Function(CFuncPtr):
            _flags_ = FUNCFLAG_CDECL
            _restype_ = c_int

        class _Library:
            """An opened library: its functions by name, as ctypes.CDLL gives them."""

            def __init__(self, path):
                self._name = path
                self._handle = _dlopen(path, RTLD_LOCAL)

            def __getattr__(self, name):
                if name.startswith("__"):
                    raise AttributeError(name)
                fn = _Function((name, self))
                fn.__name__ = name
                return fn

        def open_library(path):
            return _Library(path)
