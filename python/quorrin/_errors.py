"""The package's exceptions: their base here, the class of each result code in _exceptions.py."""

TYPE_CHECKING = False  # true for type checkers only: the package imports no typing at run time
if TYPE_CHECKING:
    from typing import Any, ClassVar, Optional
    from ._exceptions import (EncodingError as EncodingError, FileError as FileError, InternalError as InternalError,
                              InvalidValueError as InvalidValueError, LossError as LossError,
                              MisuseError as MisuseError, OutOfMemoryError as OutOfMemoryError,
                              ProtectedError as ProtectedError, RangeError as RangeError)


class QuorrinError(Exception):
    """Base of every exception the package raises for a failed call.

    ``code`` is the C library's result code, ``message`` the message without its context,
    ``line`` the line of the file concerned (1-based; 0 when none), ``entity`` the number
    (:attr:`Entity.index`) of the entity concerned or ``None``, ``field`` the name of the field
    or parameter concerned or ``None``.
    """

    code: "ClassVar[int]" = 1

    def __init__(self, message: str, *, line: int = 0, entity: "Optional[int]" = None,
                 field: "Optional[str]" = None) -> None:
        super().__init__(message)
        self.message = message
        self.line = line
        self.entity = entity
        self.field = field

    def __str__(self) -> str:
        return self.message if not self.line or f"line {self.line}" in self.message else \
            f"{self.message} (line {self.line})"


SUBCLASSES = ("InternalError", "RangeError", "MisuseError", "OutOfMemoryError", "FileError", "EncodingError",
              "ProtectedError", "InvalidValueError", "LossError")


def __getattr__(name: str) -> "Any":
    if name in SUBCLASSES:
        from . import _exceptions
        for sub in SUBCLASSES:
            globals()[sub] = getattr(_exceptions, sub)
        return globals()[name]
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


def error_for(code: int, message: str, line: int = 0, entity: "Optional[int]" = None,
              field: "Optional[str]" = None) -> "QuorrinError":
    """The exception for a result code of the C library."""
    from ._exceptions import BY_CODE, FileError, InternalError
    cls = BY_CODE.get(code, InternalError)
    if cls is FileError:
        return FileError(message)
    err = cls(message, line=line, entity=entity, field=field)
    if cls is InternalError and code not in BY_CODE:
        err.message = f"{message} (result code {code})"
    return err
