"""tessil: the Curvetta line-graph control for Python.

``tessil.Dispatch("tessil.Curvetta")`` creates the control through the registry and calls
its members by name, as any scripting host does; ``tessil.Chart`` is the same control with
Python names, sized in pixels, saving PNG, SVG, PDF and BMP pictures and showing itself in
notebooks.
"""

from ._chart import Chart, Extents, View
from ._dispatch import Dispatch, Member
from ._errors import (
    CannotCreateObject,
    DivisionByZero,
    Error,
    FileError,
    InvalidPropertyValue,
    InvalidUseOfNull,
    ItemNotFound,
    MemberNotFound,
    NoCurrentRecord,
    ObjectNotSet,
    OutOfMemory,
    Overflow,
    RecordsetSourceError,
    SubscriptOutOfRange,
    TypeMismatch,
    WrongNumberOfArguments,
    WrongThread,
)
from ._tessil import Array, Double, Object, PostgresQuery, SqliteQuery

__all__ = [
    "Array",
    "CannotCreateObject",
    "Chart",
    "Dispatch",
    "DivisionByZero",
    "Double",
    "Error",
    "Extents",
    "FileError",
    "InvalidPropertyValue",
    "InvalidUseOfNull",
    "ItemNotFound",
    "Member",
    "MemberNotFound",
    "NoCurrentRecord",
    "Object",
    "ObjectNotSet",
    "OutOfMemory",
    "Overflow",
    "PostgresQuery",
    "RecordsetSourceError",
    "SqliteQuery",
    "SubscriptOutOfRange",
    "TypeMismatch",
    "View",
    "WrongNumberOfArguments",
    "WrongThread",
]
