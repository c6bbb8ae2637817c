"""tessil.Chart: the control with Python names, sized in pixels, with pictures for notebooks."""

from __future__ import annotations

import os
from typing import Any, NamedTuple, Sequence

from . import _tessil
from ._dispatch import Dispatch


class Extents(NamedTuple):
    """The extents the last table or recordset plot stored (all 0 before any)."""

    max_x: float
    min_x: float
    max_y: float
    min_y: float


def _color(value: str | int) -> int:
    if isinstance(value, str):
        return _tessil.parse_color(value)
    return int(value)


class _ColorProperty:
    """A colour of the control: set through its member, read back from the chart.

    It reads as ``#RRGGBB``, or as the text it was set by (``"navy"``) while the colour
    is still the one that text names.
    """

    def __init__(self, member: str) -> None:
        self._member = member

    def __get__(self, chart: Chart | None, owner: type | None = None) -> Any:
        if chart is None:
            return self
        hex_text = chart._chart.color(self._member)
        named = chart._color_texts.get(self._member)
        return named[0] if named is not None and named[1] == hex_text else hex_text

    def __set__(self, chart: Chart, value: str | int) -> None:
        getattr(chart.control, self._member)(_color(value))
        if isinstance(value, str):
            chart._color_texts[self._member] = (value, chart._chart.color(self._member))
        else:
            chart._color_texts.pop(self._member, None)


class _FontSizeProperty:
    """A font size in points: set through its member, read back from the chart."""

    def __init__(self, member: str, reading: str) -> None:
        self._member, self._reading = member, reading

    def __get__(self, chart: Chart | None, owner: type | None = None) -> Any:
        if chart is None:
            return self
        return getattr(chart._chart, self._reading)

    def __set__(self, chart: Chart, value: float) -> None:
        getattr(chart.control, self._member)(value)


class Chart:
    """A Curvetta control of ``width`` x ``height`` pixels, drawn with Python names.

    >>> chart = tessil.Chart(600, 400, title="Lecturas")
    >>> chart.plot([0, 10, 20], [0, 5, 2]).extents
    Extents(max_x=20.0, min_x=0.0, max_y=15.0, min_y=0.0)
    >>> chart.save("lecturas.png")

    Each plot replaces the last one. ``control`` is the control itself, for its members
    by name. In a notebook a chart shows itself as its PNG picture.
    """

    background = _ColorProperty("setGraphBackColor")
    """The plot surface's background: set by a name (``"white"``), ``"#RRGGBB"`` or a colour
    value; read as ``#RRGGBB`` or the name it was set by."""
    line_color = _ColorProperty("setGraphForeColor")
    """The colour of the curve."""
    x_axis_color = _ColorProperty("setXAxeColor")
    """The colour of the x tick labels."""
    y_axis_color = _ColorProperty("setYAxeColor")
    """The colour of the y tick labels."""
    title_color = _ColorProperty("setTitleForecolor")
    """The colour of the title."""
    axes_font_size = _FontSizeProperty("setAxesFontSize", "axes_font_size")
    """The tick labels' font size in points."""
    title_font_size = _FontSizeProperty("setTitleFontSize", "title_font_size")
    """The title's font size in points."""

    def __init__(self, width: int = 600, height: int = 400, *, title: str | None = None) -> None:
        self._chart = _tessil.TypedChart(width, height)
        self._color_texts: dict[str, tuple[str, str]] = {}
        self.control = Dispatch._of(self._chart.control())
        if title is not None:
            self.title = title

    def resize(self, width: int, height: int) -> Chart:
        """Gives the chart a new size in pixels; what it shows is laid out again."""
        self._chart.resize(width, height)
        return self

    @property
    def title(self) -> str:
        """The title line's text."""
        return self._chart.title

    @title.setter
    def title(self, text: str) -> None:
        self.control.setTitle(text)

    @property
    def extents(self) -> Extents:
        """The stored extents: what the last ``plot`` or ``plot_query`` drew."""
        return Extents(*self._chart.extents)

    def plot(self, x: Sequence[float] | Any, y: Sequence[float] | Any | None = None, *, reduce: bool = False) -> Chart:
        """Draws the points (x[i], y[i]) joined in order (``drawLinear``); ``plot(y)`` takes x as 0, 1, 2...

        x and y are sequences or one-dimensional numpy arrays of the same length, copied once
        into the control's point table. The stored extents become the data's, with 10 added
        to the largest y. The control draws at most 32,767 points: past them, ``reduce=True``
        keeps of each pixel column's run of points the first, the last, the lowest and the
        highest (the same picture and extents, as ``curvetta table --reduce`` draws), and
        without it the arrays are refused (tessil.Overflow) before they are read.
        """
        if y is None:
            y = x
            x = range(len(y))
        self._chart.plot(x, y, reduce)
        return self

    def plot_polynomial(self, coefficients: Sequence[float], start: float, stop: float, step: float) -> Chart:
        """Draws c0 + c1 x + c2 x^2 + ... sampled from ``start`` to ``stop`` every ``step`` (``drawPolynomial``).

        The stored extents are left as they were.
        """
        self._chart.plot_polynomial(coefficients, start, stop, step)
        return self

    def plot_query(self, records: Any, column: int = 1) -> Chart:
        """Draws a recordset (``drawFromRecordset``): x is field 0 / 1000, y the field at ``column``.

        ``records`` is a DB-API cursor that has executed a query (sqlite3, psycopg2), a
        ``tessil.SqliteQuery`` or a ``tessil.PostgresQuery``.
        """
        if not isinstance(records, _tessil.Object) and hasattr(records, "fetchmany"):
            # Fetched here, so that a time in a field drawn is named as such.
            records = _tessil.recordset_of_cursor(records, [0, column] if isinstance(column, int) and -(2**31) <= column < 2**31 else [0])
        self.control.drawFromRecordset(records, column)
        return self

    def save(self, path: str | os.PathLike[str], scale: int = 1) -> None:
        """Writes the whole control to ``path`` in the format its extension names.

        ``.png`` and ``.bmp`` are pixels, ``.svg`` and ``.pdf`` drawings with the text as text.
        At ``scale`` 2 to 4 every length is that many times larger (a sharper PNG for a
        high-density screen). The file is replaced atomically; a failure raises
        tessil.FileError and leaves an existing file as it was.
        """
        path = os.fspath(path)
        self.control._control.save_picture(path, _format_of(path), scale)

    def to_png(self, scale: int = 1) -> bytes:
        """The whole control as the bytes of a PNG file."""
        return self.control._control.picture("png", scale)

    def _repr_png_(self) -> bytes:
        return self.to_png()

    def __repr__(self) -> str:
        return f"<tessil.Chart {self.title!r} {self.extents}>"


def _format_of(path: str) -> str:
    extension = os.path.splitext(path)[1].lower()
    names = _tessil.picture_formats()
    if extension[1:] not in names:
        listed = ", ".join("." + name for name in names[:-1]) + " and ." + names[-1]
        raise ValueError(f"save writes {listed} files, not {extension or 'a path without extension'!r}")
    return extension[1:]
