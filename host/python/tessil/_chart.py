"""tessil.Chart: the control with Python names, sized in pixels, with pictures for notebooks."""

from __future__ import annotations

import os
from typing import Any, NamedTuple, Sequence

from . import _tessil
from ._dispatch import Dispatch

# The control measures itself in twips; a pixel is 15 of them.
_TWIPS_PER_PIXEL = 15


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


def _element(chart: Chart, name: str) -> dict[str, Any]:
    # A label array reads as its first label: the properties set all five alike.
    dumped = chart.control.dump()[name]
    return dumped[0] if isinstance(dumped, list) else dumped


def _color_text(dumped: str) -> int:
    # The dump writes colours as 0xAARRGGBB-style texts of the 32-bit value.
    number = int(dumped, 16)
    return number - (1 << 32) if number >= 1 << 31 else number


class _ColorProperty:
    """A colour of the control: set through its member, read back from the element."""

    def __init__(self, member: str, element: str, key: str) -> None:
        self._member, self._element, self._key = member, element, key

    def __get__(self, chart: Chart | None, owner: type | None = None) -> Any:
        if chart is None:
            return self
        return _color_text(_element(chart, self._element)[self._key])

    def __set__(self, chart: Chart, value: str | int) -> None:
        getattr(chart.control, self._member)(_color(value))


class _FontSizeProperty:
    """A font size in points: set through its member, read back from the element."""

    def __init__(self, member: str, element: str) -> None:
        self._member, self._element = member, element

    def __get__(self, chart: Chart | None, owner: type | None = None) -> Any:
        if chart is None:
            return self
        return _element(chart, self._element)["fontSize"]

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

    background = _ColorProperty("setGraphBackColor", "grafico", "backColor")
    """The plot surface's background: a name (``"white"``), ``"#RRGGBB"`` or a colour value."""
    line_color = _ColorProperty("setGraphForeColor", "grafico", "foreColor")
    """The colour of the curve."""
    x_axis_color = _ColorProperty("setXAxeColor", "ejex", "foreColor")
    """The colour of the x tick labels."""
    y_axis_color = _ColorProperty("setYAxeColor", "ejey", "foreColor")
    """The colour of the y tick labels."""
    title_color = _ColorProperty("setTitleForecolor", "titulo", "foreColor")
    """The colour of the title."""
    axes_font_size = _FontSizeProperty("setAxesFontSize", "ejex")
    """The tick labels' font size in points."""
    title_font_size = _FontSizeProperty("setTitleFontSize", "titulo")
    """The title's font size in points."""

    def __init__(self, width: int = 600, height: int = 400, *, title: str | None = None) -> None:
        self.control = Dispatch("tessil.Curvetta")
        self.control.resize(width * _TWIPS_PER_PIXEL, height * _TWIPS_PER_PIXEL)
        self.control.show()
        if title is not None:
            self.title = title

    @property
    def title(self) -> str:
        """The title line's text."""
        return self.control.dump()["titulo"]["caption"]

    @title.setter
    def title(self, text: str) -> None:
        self.control.setTitle(text)

    @property
    def extents(self) -> Extents:
        """The stored extents: what the last ``plot`` or ``plot_query`` drew."""
        c = self.control
        return Extents(c.getMaxX(), c.getMinX(), c.getMaxY(), c.getMinY())

    def plot(self, x: Sequence[float] | Any, y: Sequence[float] | Any | None = None) -> Chart:
        """Draws the points (x[i], y[i]) joined in order (``drawLinear``); ``plot(y)`` takes x as 0, 1, 2...

        x and y are sequences or one-dimensional numpy arrays of the same length, copied once
        into the control's point table. The stored extents become the data's, with 10 added
        to the largest y.
        """
        if y is None:
            y = x
            x = range(len(y))
        self.control.drawLinear(_tessil.point_table(x, y), 1)
        return self

    def plot_polynomial(self, coefficients: Sequence[float], start: float, stop: float, step: float) -> Chart:
        """Draws c0 + c1 x + c2 x^2 + ... sampled from ``start`` to ``stop`` every ``step`` (``drawPolynomial``).

        The stored extents are left as they were.
        """
        column = _tessil.Array([[c] for c in coefficients]) if len(coefficients) else _tessil.Array([])
        self.control.drawPolynomial(column, start, stop, step, len(coefficients) - 1)
        return self

    def plot_query(self, records: Any, column: int = 1) -> Chart:
        """Draws a recordset (``drawFromRecordset``): x is field 0 / 1000, y the field at ``column``.

        ``records`` is a DB-API cursor that has executed a query (sqlite3, psycopg2), a
        ``tessil.SqliteQuery`` or a ``tessil.PostgresQuery``.
        """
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
