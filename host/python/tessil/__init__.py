"""tessil: the Curvetta line-graph control for Python.

``tessil.Dispatch("tessil.Curvetta")`` creates the control through the registry and calls
its members by name, as any scripting host does; ``tessil.Chart`` is the same control with
Python names, sized in pixels, saving PNG, SVG, PDF and BMP pictures and showing itself in
notebooks. ``tessil.show(chart)`` opens a chart in a window that zooms and pans;
``tessil.qt.ChartWidget`` is that window as a PyQt6 widget (PyQt6 is needed for these two
only).
"""

from typing import Any

from ._chart import Chart, Extents, NearestPoint, View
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



def show(chart: Chart) -> Any:
    """Opens ``chart`` in a window that zooms, pans and hovers (a ``tessil.qt.ChartWidget``).

    Where a Qt application already runs, returns the widget at once; otherwise runs until
    the window is closed and returns None. Needs PyQt6 (Debian's python3-pyqt6).
    """
    try:
        from . import qt
    except ImportError as error:
        raise ImportError(f"tessil.show needs PyQt6 (Debian's python3-pyqt6): {error}") from error
    return qt.show(chart)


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
    "NearestPoint",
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
    "show",
]
