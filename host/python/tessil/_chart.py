"""tessil.Chart: the control with Python names, sized in pixels, with pictures for notebooks."""

from __future__ import annotations

import contextlib
import datetime
import math
import os
import weakref
from typing import Any, Iterator, NamedTuple, Sequence

from . import _tessil
from ._dispatch import Dispatch
from ._errors import Error, InvalidPropertyValue, InvalidUseOfNull, Overflow

# The series a chart holds at most (the control's own limit).
_MOST_SERIES = 32


class Extents(NamedTuple):
    """The extents the last table or recordset plot stored (all 0 before any)."""

    max_x: float
    min_x: float
    max_y: float
    min_y: float


class View(NamedTuple):
    """The window of the data a chart shows, in data units."""

    min_x: float
    max_x: float
    min_y: float
    max_y: float


class NearestPoint(NamedTuple):
    """A point of a chart as ``nearest_point`` finds it: its x and y, and its series' name ("" for none)."""

    x: float
    y: float
    series_name: str


def _changed_of(chart: weakref.ReferenceType[Chart]) -> Any:
    """The call the chart's control makes after a member that may change it: the chart's watchers hear of it."""

    def changed() -> None:
        alive = chart()
        if alive is not None:
            alive._changed()

    return changed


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


class _SettingProperty:
    """A chart setting of the second interface: set by its member, read back by its getter."""

    def __init__(self, setter: str, getter: str, to_control: Any, from_control: Any) -> None:
        self._setter, self._getter = setter, getter
        self._to, self._from = to_control, from_control

    def __get__(self, chart: Chart | None, owner: type | None = None) -> Any:
        if chart is None:
            return self
        return self._from(getattr(chart.control, self._getter)())

    def __set__(self, chart: Chart, value: Any) -> None:
        getattr(chart.control, self._setter)(self._to(value))


_TICK_STYLES = {"fixed": 0, "round": 1}


def _tick_style(name: str) -> int:
    if name not in _TICK_STYLES:
        raise InvalidPropertyValue(380, f"Invalid property value: ticks are 'fixed' or 'round', not {name!r}")
    return _TICK_STYLES[name]


def _flag(value: Any) -> int:
    return 1 if value else 0


# The keywords Chart takes besides its size and title, in the order they are applied.
_SETTINGS = ("gaps", "ticks", "grid", "logx", "logy", "xlabel", "ylabel", "legend")


class Chart:
    """A Curvetta control of ``width`` x ``height`` pixels, drawn with Python names.

    >>> chart = tessil.Chart(600, 400, title="Lecturas")
    >>> chart.plot([0, 10, 20], [0, 5, 2]).extents
    Extents(max_x=20.0, min_x=0.0, max_y=15.0, min_y=0.0)
    >>> chart.save("lecturas.png")

    A plot without a label replaces what the chart shows; ``plot(x, y, label="a")`` and a
    DataFrame of several columns add series over it, each in the next colour, named for
    the legend. ``xlabel``, ``ylabel``, ``legend``, ``grid``, ``ticks`` (``"fixed"``, the
    five labels, or ``"round"`` numbers), ``logx``, ``logy`` and ``gaps`` (NaN, masked values and
    pandas NA break the line rather than fail) are keywords here and properties after.
    ``control`` is the control itself, for its members by name. In a notebook a chart shows
    itself as its PNG picture.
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
    xlabel = _SettingProperty("setXAxisTitle", "getXAxisTitle", str, str)
    """The title centred under the x labels ("" for none, which takes no room)."""
    ylabel = _SettingProperty("setYAxisTitle", "getYAxisTitle", str, str)
    """The title read upwards left of the y labels."""
    legend = _SettingProperty("setShowLegend", "getShowLegend", _flag, bool)
    """Whether a legend box names the series, in the corner where it hides the fewest points."""
    grid = _SettingProperty("setShowGrid", "getShowGrid", _flag, bool)
    """Whether light lines are drawn at the ticks, under the curves."""
    ticks = _SettingProperty("setTickStyle", "getTickStyle", _tick_style, lambda style: ("fixed", "round")[int(style)])
    """``"fixed"``: the five labels at the quarter points; ``"round"``: steps of 1, 2 or 5 x 10^k."""
    logx = _SettingProperty("setXScale", "getXScale", _flag, bool)
    """Whether the x axis is logarithmic (every x drawn must then be above zero)."""
    logy = _SettingProperty("setYScale", "getYScale", _flag, bool)
    """Whether the y axis is logarithmic (every y drawn must then be above zero)."""
    gaps = _SettingProperty("setGaps", "getGaps", _flag, bool)
    """Whether a NaN, a masked value or pandas NA breaks the line; without it they are errors."""

    def __init__(
        self,
        width: int = 600,
        height: int = 400,
        *,
        title: str | None = None,
        xlabel: str | None = None,
        ylabel: str | None = None,
        legend: bool | None = None,
        grid: bool | None = None,
        ticks: str | None = None,
        logx: bool | None = None,
        logy: bool | None = None,
        gaps: bool | None = None,
    ) -> None:
        self._chart = _tessil.TypedChart(width, height)
        self._color_texts: dict[str, tuple[str, str]] = {}
        # Whoever shows the chart (a widget) hears of every change, held weakly so that a
        # closed widget is not kept alive by its chart.
        self._watchers: list[weakref.ReferenceType[Any]] = []
        self.control = Dispatch._of(self._chart.control(), _changed_of(weakref.ref(self)))
        if title is not None:
            self.title = title
        given = {"xlabel": xlabel, "ylabel": ylabel, "legend": legend, "grid": grid, "ticks": ticks, "logx": logx,
                 "logy": logy, "gaps": gaps}
        for name in _SETTINGS:
            if given[name] is not None:
                setattr(self, name, given[name])

    def resize(self, width: int, height: int, *, read_view: bool = True) -> Chart:
        """Gives the chart a new size in pixels; what it shows is laid out again.

        A chart that keeps its query and shows a view reads the view again for a new width
        (its rows belong to the old width's pixel columns), here; with ``read_view=False``
        the rows read for the old width are drawn at the new one, for a host that reads the
        view on a thread of its own."""
        with self._changing():
            self._chart.resize(width, height, read_view)
        return self

    @property
    def size(self) -> tuple[int, int]:
        """The chart's width and height in pixels: those of its picture at scale 1."""
        return self._chart.size

    @property
    def plot_area(self) -> tuple[int, int, int, int]:
        """Where the plot lies in the chart: (left, top, width, height) in its pixels.

        ``zoom``'s ``around`` and ``nearest_point`` count pixels from its top-left corner.
        """
        return self._chart.plot_area

    @property
    def view(self) -> View:
        """The window of the data the plot shows, in data units: the view set, else the one drawn (all 0 before any)."""
        return View(*self._chart.view)

    def set_view(self, min_x: float, max_x: float, min_y: float, max_y: float) -> Chart:
        """Shows this window of the data (``setView``); a minimum not below its maximum is tessil.InvalidPropertyValue."""
        with self._changing():
            self._chart.set_view(min_x, max_x, min_y, max_y)
        return self

    def auto_view(self) -> Chart:
        """Shows the data's extents again (``autoView``)."""
        with self._changing():
            self._chart.auto_view()
        return self

    def zoom(self, factor: float, around: tuple[float, float] | None = None, axes: str = "x") -> Chart:
        """Zooms the view by ``factor`` (above 1 closer, below 1 farther) around a pixel of the plot.

        ``around`` is (x, y) in pixels from the plot's top-left corner (``plot_area`` places
        the plot in the chart), its centre when not given: the data under it stays under it.
        ``axes`` is ``"x"``, ``"y"`` or ``"both"``. Closer than double precision can tell the
        pixel columns apart the view stops at the smallest width that still maps distinct
        columns. A chart with nothing drawn keeps its view. A factor that is not a finite
        number above 0, or other axes, are tessil.InvalidPropertyValue.
        """
        factor = float(factor)
        if not (math.isfinite(factor) and factor > 0):
            raise InvalidPropertyValue(380, f"Invalid property value: a zoom factor is a finite number above 0, not {factor!r}")
        if around is None:
            _, _, width, height = self.plot_area
            around = (width / 2, height / 2)
        x, y = around
        with self._changing():
            self._chart.zoom(factor, x, y, axes)
        return self

    def pan(self, dx: float, dy: float) -> Chart:
        """Moves the view with the data dragged by (dx, dy) pixels: right and down move the data right and down.

        A move beyond the finite numbers keeps the view; a move that is not finite is
        tessil.InvalidPropertyValue.
        """
        dx, dy = float(dx), float(dy)
        if not (math.isfinite(dx) and math.isfinite(dy)):
            raise InvalidPropertyValue(380, f"Invalid property value: a pan is by finite pixels, not ({dx!r}, {dy!r})")
        with self._changing():
            self._chart.pan(dx, dy)
        return self

    def nearest_point(self, x: float, y: float) -> NearestPoint | None:
        """The point drawn nearest the plot's pixel (x, y), in data units, with its series' name.

        (x, y) counts from the plot's top-left corner, as ``zoom`` does. Distances are
        measured on the plot in pixels, for the view shown, among the points drawn inside
        it; gaps are never found. None when no point lies there; a place that is not finite
        is tessil.InvalidPropertyValue.
        """
        found = self._chart.nearest_point(x, y)
        return None if found is None else NearestPoint(*found[:3])

    def paint_into(self, buffer: Any, width: int, height: int, stride: int, scale: int = 1) -> None:
        """Paints the whole control at ``scale`` (1 to 4) into a writable buffer of the caller's.

        The buffer holds ``width`` x ``height`` 32-bit pixels 0xAARRGGBB in native byte
        order, ``stride`` bytes a row: a QImage of Format_ARGB32_Premultiplied (through its
        ``bits()``), a cairo ARGB32 surface, a bytearray or a numpy array of uint32. The
        picture's top-left part lands there, as far as the buffer reaches, opaque; nothing
        is copied on the way. A buffer too small for those pixels is tessil.InvalidPropertyValue,
        and nothing is written.
        """
        self._chart.paint_into(buffer, width, height, stride, scale)

    @contextlib.contextmanager
    def _changing(self) -> Iterator[None]:
        """A change of what the chart shows: its watchers hear of it once the change ends, however it ends."""
        try:
            yield
        finally:
            self._changed()

    def _changed(self) -> None:
        live = [watcher for watcher in (ref() for ref in self._watchers) if watcher is not None]
        self._watchers = [weakref.ref(watcher) for watcher in live]
        for watcher in live:
            watcher._chart_changed()

    def _show_view(self, view: tuple[float, float, float, float], rows: Any) -> None:
        """Draws ``rows``, read for ``view`` by a reader of this chart on another thread, as the chart's series."""
        with self._changing():
            self._chart.show_view(view, rows)

    def _watch(self, watcher: Any) -> None:
        """Has ``watcher._chart_changed()`` called after each change, while ``watcher`` lives."""
        self._watchers.append(weakref.ref(watcher))

    def _unwatch(self, watcher: Any) -> None:
        self._watchers = [ref for ref in self._watchers if ref() is not None and ref() is not watcher]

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

    @property
    def labels(self) -> list[str]:
        """The names of the series drawn, first to last ("" for a plot without a label)."""
        return [self.control.getSeriesName(i) for i in range(int(self.control.getSeriesCount()))]

    def plot(
        self,
        x: Sequence[float] | Any,
        y: Sequence[float] | Any | None = None,
        *,
        reduce: bool = False,
        label: str | None = None,
    ) -> Chart:
        """Draws the points (x[i], y[i]) joined in order (``drawLinear``); ``plot(y)`` takes x as 0, 1, 2...

        x and y are sequences or one-dimensional numpy arrays of the same length, copied once
        into the control's point table. The stored extents become the data's, with 10 added
        to the largest y. The control draws at most 32,767 points: past them, ``reduce=True``
        keeps of each pixel column's run of points the first, the last, the lowest and the
        highest (the same picture and extents, as ``curvetta table --reduce`` draws), and
        without it the arrays are refused (tessil.Overflow) before they are read.

        With ``label`` the points are added as one more series (``addSeries``) over what
        the chart shows, and the extents become those of all series; ``reduce`` reduces it
        to the pixel columns of its own x range. A pandas DataFrame as
        y (or as the only argument, x then its index) adds one series per column, named
        after it. An x of datetime64, datetime or pandas timestamps makes the x axis a time
        axis (a naive time is UTC).
        """
        if y is None:
            y = x
            x = y.index if _is_frame(y) else range(len(y))
        gaps = self.gaps if _may_hold_gaps(x) or _may_hold_gaps(y) else False
        x, is_time = _x_values(x, gaps)
        if _is_frame(y):
            if label is not None:
                raise ValueError("a DataFrame's series are named after its columns: plot it without label")
            # Every column's table is made and checked before the first is added, so that a
            # column the chart refuses leaves the chart as it was.
            tables = [(str(name), self._chart.series_table(x, _gapped(y[name], gaps), reduce)) for name in y.columns]
            _check_columns(y, gaps, len(self.labels), self.logy)
            with self._x_kind(is_time):
                for name, table in tables:
                    self.control.addSeries(table, name)
            return self
        y = _gapped(y, gaps)
        with self._x_kind(is_time), self._changing():
            if label is None:
                self._chart.plot(x, y, reduce)
            else:
                self.control.addSeries(self._chart.series_table(x, y, reduce), str(label))
        return self

    def clear(self) -> Chart:
        """Removes every series (``clearSeries``): the chart shows what a new one shows."""
        self.control.clearSeries()
        return self

    @contextlib.contextmanager
    def _x_kind(self, is_time: bool) -> Iterator[None]:
        """The x axis a time axis or a number axis for a draw, as it was again if the draw fails."""
        was_time = bool(int(self.control.getXAxisKind()))
        # Only a change is set: the number axis of a chart without times is left untouched.
        if was_time != is_time:
            self.control.setXAxisKind(1 if is_time else 0)
        try:
            yield
        except BaseException:
            if was_time != is_time:
                self.control.setXAxisKind(1 if was_time else 0)
            raise

    def plot_polynomial(self, coefficients: Sequence[float], start: float, stop: float, step: float) -> Chart:
        """Draws c0 + c1 x + c2 x^2 + ... sampled from ``start`` to ``stop`` every ``step`` (``drawPolynomial``).

        The stored extents are left as they were.
        """
        with self._changing():
            self._chart.plot_polynomial(coefficients, start, stop, step)
        return self

    def plot_query(self, records: Any, column: int = 1, *, label: str | None = None) -> Chart:
        """Draws a recordset (``drawFromRecordset``): x is field 0 / 1000, y the field at ``column``.

        ``records`` is a DB-API cursor that has executed a query (sqlite3, psycopg2), a
        ``tessil.SqliteQuery`` or a ``tessil.PostgresQuery``. As with ``plot``, a ``label``
        adds the field as one more series (``addSeriesFromRecordset``) over what the chart
        shows; a cursor is read once, so each field added needs its own.
        """
        if not isinstance(records, _tessil.Object) and hasattr(records, "fetchmany"):
            # Fetched here, so that a time in a field drawn is named as such.
            records = _tessil.recordset_of_cursor(records, [0, column] if isinstance(column, int) and -(2**31) <= column < 2**31 else [0])
        if label is None:
            self.control.drawFromRecordset(records, column)
        else:
            self.control.addSeriesFromRecordset(records, column, str(label))
        return self

    def plot_sqlite(self, path: str | os.PathLike[str], sql: str, column: int = 1, *, reduce: bool = False) -> Chart:
        """Draws an SQLite query as ``plot_query`` does (x field 0 / 1000, y the field at ``column``) and keeps it as the chart's source.

        The file is opened read-only. With ``reduce=True`` the database returns only the
        rows the chart needs at its size, four a pixel column, however many the table holds;
        once a view is set (``set_view``, ``zoom``, ``pan``, the widget's gestures) the query
        is read again for the view, only its rows inside it, so every zoom step is as exact
        as the whole picture. A kept source is what ``follow`` follows.
        """
        with self._changing():
            self._chart.plot_sqlite(os.fspath(path), sql, column, reduce)
        return self

    def plot_postgres(
        self,
        conninfo: str,
        sql: str,
        column: int = 1,
        *,
        reduce: bool = False,
        notify: str | None = None,
        allow_privileged_role: bool = False,
    ) -> Chart:
        """As ``plot_sqlite``, on a PostgreSQL server in a read-only transaction; the server does the reducing.

        ``notify`` names a channel whose notifications (NOTIFY) tell a followed chart to read
        again, in place of reading every interval. A role that can write server files, run
        server programs or signal other sessions is refused unless ``allow_privileged_role``.
        """
        with self._changing():
            self._chart.plot_postgres(conninfo, sql, column, reduce, notify or "", allow_privileged_role)
        return self

    def follow(self, interval: float) -> Chart:
        """Follows the query last drawn by ``plot_sqlite`` or ``plot_postgres`` as its table grows.

        The query is read whole now; then each ``poll()`` due every ``interval`` seconds (or
        at each notification of its channel) reads only the rows past the largest x read so
        far. New rows extend the line, a view that showed the end slides with it, and the
        points kept stay four a pixel column however long the table grows. A ``ChartWidget``
        polls its chart itself. tessil.ObjectNotSet (91) for a chart drawn from no query
        source, tessil.InvalidPropertyValue for an interval below 0 or not finite.
        """
        with self._changing():
            self._chart.follow(float(interval))
        return self

    def poll(self, wait: float = 0.0) -> bool:
        """Reads and draws the rows new since the last read, once one is due; waits at most ``wait`` seconds for it.

        True when the chart was drawn again; False at once while not following. A read that
        fails raises the source's error and keeps the picture; the next poll tries again.
        """
        drawn = False
        try:
            drawn = self._chart.poll(float(wait))
        finally:
            if drawn:
                self._changed()
        return drawn

    def stop_following(self) -> Chart:
        """Ends following; the picture stays."""
        self._chart.stop_following()
        return self

    @property
    def following(self) -> bool:
        """Whether the chart follows its query."""
        return self._chart.following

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


def _is_pandas(values: Any) -> bool:
    return type(values).__module__.partition(".")[0] == "pandas"


def _is_frame(values: Any) -> bool:
    return _is_pandas(values) and hasattr(values, "columns")


def _may_hold_gaps(values: Any) -> bool:
    # Only objects that can hold a missing value make the chart ask for its gaps setting.
    return not isinstance(values, range)


_EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)


def _seconds_of(moment: Any) -> float:
    if moment is None or (_is_pandas(moment) and str(moment) in ("NaT", "<NA>")):
        return math.nan
    if not moment.tzinfo:
        moment = moment.replace(tzinfo=datetime.timezone.utc)
    return (moment - _EPOCH).total_seconds()


def _x_values(x: Any, gaps: bool) -> tuple[Any, bool]:
    """x as numbers for the point table, and whether it held times (seconds since 1970 UTC)."""
    dtype = getattr(x, "dtype", None)
    if dtype is not None and getattr(dtype, "kind", "") == "M":
        import numpy

        if getattr(dtype, "tz", None) is not None:
            # A Series converts its values through .dt (its own tz_convert is its index's).
            x = x.dt.tz_convert("UTC").dt.tz_localize(None) if hasattr(x, "dt") else x.tz_convert("UTC").tz_localize(None)
        times = numpy.asarray(x).astype("datetime64[ns]")
        seconds = times.astype("int64") / 1e9
        seconds[numpy.isnat(times)] = numpy.nan
        return seconds, True
    if isinstance(x, (list, tuple)) and any(isinstance(v, datetime.datetime) for v in x):
        return [_seconds_of(v) if v is None or isinstance(v, datetime.datetime) else v for v in x], True
    return _gapped(x, gaps), False


def _check_columns(frame: Any, gaps: bool, drawn: int, logy: bool) -> None:
    """Refuses, before any is drawn, the columns the control would refuse one at a time."""
    import numpy

    if drawn + len(frame.columns) > _MOST_SERIES:
        raise Overflow(6, f"Overflow: a chart holds at most {_MOST_SERIES} series, and {drawn} are drawn "
                          f"before the frame's {len(frame.columns)}")
    for name in frame.columns:
        values = frame[name].to_numpy(dtype=float, na_value=numpy.nan)
        missing = ~numpy.isfinite(values)
        if gaps and missing.all():
            raise InvalidUseOfNull(94, f"Invalid use of Null: column {name!r} holds gaps alone")
        if not gaps and missing.any():
            at = int(missing.argmax())
            raise Overflow(6, f"Overflow: column {name!r} row {at} is {values[at]}, and the chart draws finite "
                              "numbers only (gaps=True leaves gaps for missing values)")
        at_or_below_zero = ~missing & (values <= 0)
        if logy and at_or_below_zero.any():
            at = int(at_or_below_zero.argmax())
            raise Error(5, f"Invalid procedure call or argument: column {name!r} row {at} is {values[at]}, "
                           "at or below zero on a logarithmic y axis")


def _gapped(values: Any, gaps: bool) -> Any:
    """With gaps on, values with masked or missing elements as floats with NaN in their place.

    With gaps off they pass as they are, so the point table names the first missing one.
    """
    if not gaps:
        return values
    if _is_pandas(values) and hasattr(values, "to_numpy"):
        import numpy

        return values.to_numpy(dtype=float, na_value=numpy.nan)
    if type(values).__module__.startswith("numpy"):
        import numpy

        if numpy.ma.isMaskedArray(values):
            return numpy.ma.filled(values.astype(float), numpy.nan)
        return values
    if isinstance(values, (list, tuple)):
        return [math.nan if v is None or _is_pandas(v) and str(v) == "<NA>" else v for v in values]
    return values


def _format_of(path: str) -> str:
    extension = os.path.splitext(path)[1].lower()
    names = _tessil.picture_formats()
    if extension[1:] not in names:
        listed = ", ".join("." + name for name in names[:-1]) + " and ." + names[-1]
        raise ValueError(f"save writes {listed} files, not {extension or 'a path without extension'!r}")
    return extension[1:]
