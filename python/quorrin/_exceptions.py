"""The exceptions of each result code, made when first used (a transform that raises none does not
pay for making them): each also the standard exception that fits."""

from ._errors import QuorrinError

TYPE_CHECKING = False  # true for type checkers only: the package imports no typing at run time
if TYPE_CHECKING:
    from typing import Dict, Optional, Tuple, Type


class InternalError(QuorrinError):
    """The library failed in a way no argument explains (``QR_ERROR``)."""
    code = 1


class RangeError(QuorrinError, ValueError):
    """A number, code, index or option outside what it accepts (``QR_RANGE``); also a ``ValueError``."""
    code = 2


class MisuseError(QuorrinError, TypeError):
    """A call that cannot be made this way (``QR_MISUSE``): an argument of the wrong type, an entity
    of the wrong kind for the call or of another document, a view of a deleted entity or of a closed
    document, a field the library cannot change; also a ``TypeError``."""
    code = 3


class OutOfMemoryError(QuorrinError, MemoryError):
    """The library ran out of memory (``QR_NOMEM``); also a ``MemoryError``."""
    code = 4


class FileError(QuorrinError, OSError):
    """A file that cannot be read or written (``QR_IOERR``); also an ``OSError``, with ``filename``
    and, where the system said why, ``errno`` and ``strerror``. A file being replaced is left as it was."""
    code = 5

    def __init__(self, message: str, *, filename: "Optional[str]" = None, errno: "Optional[int]" = None,
                 strerror: "Optional[str]" = None) -> None:
        super().__init__(message)
        self.filename = filename
        self.errno = errno  # type: ignore[assignment]
        self.strerror = strerror  # type: ignore[assignment]

    def __str__(self) -> str:
        return self.message


class EncodingError(QuorrinError, UnicodeError):
    """A character the output's encoding (CP932) cannot hold (``QR_ENCODING``); also a
    ``UnicodeError`` (and so a ``ValueError``). Nothing was written."""
    code = 6


class ProtectedError(QuorrinError):
    """An edit or addition on a protected layer group or layer (``QR_PROTECTED``): the host keeps
    such entities as they are, so the change is refused."""
    code = 7


class InvalidValueError(QuorrinError, ValueError):
    """A value the host cannot take (``QR_INVALID``): a string holding a line break or NUL, a
    number that is infinite or NaN, an entity the host would not draw; also a ``ValueError``."""
    code = 8


class LossError(QuorrinError):
    """A write whose "hd" would delete from the drawing what the answer does not hand back
    (``QR_LOSS``); pass ``accept_loss=True`` to write it anyway."""
    code = 9


CLASSES: "Tuple[Type[QuorrinError], ...]" = (InternalError, RangeError, MisuseError, OutOfMemoryError, FileError,
                                             EncodingError, ProtectedError, InvalidValueError, LossError)
BY_CODE: "Dict[int, Type[QuorrinError]]" = {cls.code: cls for cls in CLASSES}
