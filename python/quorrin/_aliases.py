"""The package's type aliases (``Literal`` types), for type checkers and for ``quorrin.BasePoint``
and the like, which the package makes from here only when they are first asked for."""
from __future__ import annotations

from typing import Literal, Union

#: A base point by name: the names of quorrin-flip --set and the host's own.
BasePointName = Literal[
    "lower-left", "lower-centre", "lower-right", "middle-left", "centre", "middle-right", "upper-left",
    "upper-centre", "upper-right", "center", "lower-center", "upper-center",
    "左下", "中下", "右下", "左中", "中中", "右中", "左上", "中上", "右上"]
#: A base point: a code 0..8 (0 lower left ... 8 upper right) or a name.
BasePoint = Union[int, BasePointName]
#: A flip of every text's base point: left-right, up-down or both.
FlipType = Literal["lr", "ud", "both"]
#: Where a text's length comes from: the host's own length or the model's count of its characters.
SpanRule = Literal["model", "host"]
#: A text's kind, its line's keyword.
TextKind = Literal["ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"]
#: A circular solid's shape, its line's keyword.
SolidShape = Literal["sc", "se", "so", "sg"]
#: How a file was decoded: "utf-8" after its byte-order mark, "utf-8-nobom" without one.
Encoding = Literal["utf-8", "utf-8-nobom", "utf-16-le", "utf-16-be", "cp932"]
#: What an answer can be written in.
WriteEncoding = Literal["utf-8", "utf-8-nobom", "cp932"]
