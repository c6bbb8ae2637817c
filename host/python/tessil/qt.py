"""tessil.qt: a chart as a PyQt6 widget that zooms, pans and reads out the point under the cursor.

Importing this module imports PyQt6 (Debian's python3-pyqt6); ``import tessil`` alone does not.
"""

from __future__ import annotations

import math
import sys
import threading
from typing import Any, Callable

from PyQt6 import QtCore, QtGui, QtWidgets

from ._chart import Chart
from ._errors import Error

__all__ = ["ChartWidget", "show"]

# The gestures of tessil::ChartWidget, the C++ widget: the views they lead to are the
# typed chart's (wheeledView, pannedView, steppedView, bandedView), and these its numbers.
_WHEEL_NOTCH = 120.0
# Notches gathered into one turn go no further than this either way.
_MOST_NOTCHES = 1000.0
# Turns gathered into one keep their centre while the cursor moves less than this.
_SAME_CURSOR = 0.5
# The largest size the control takes, in pixels.
_LARGEST = 32767
# The last picture is shown scaled while a view is read, up to this many pixels a side.
_LARGEST_SCALED_SIDE = 100000
# A resize's read waits this long, so that an edge dragged is read once a frame.
_FRAME_MS = 16
# A read cancelled before its statement started runs on: it is cancelled again this often
# until its thread ends.
_RECANCEL_MS = 10
# How often a widget whose chart follows its query asks it for new rows; the chart reads
# only once its own interval is due.
_FOLLOW_POLL_MS = 20

_Key = QtCore.Qt.Key
_Button = QtCore.Qt.MouseButton
_Modifier = QtCore.Qt.KeyboardModifier


def _axes_of(modifiers: QtCore.Qt.KeyboardModifier) -> str:
    if modifiers & _Modifier.ControlModifier:
        return "both"
    if modifiers & _Modifier.ShiftModifier:
        return "y"
    return "x"


def _fraction_of(value: float, low: float, high: float, logarithmic: bool) -> float:
    """How far value lies from low to high, 0 to 1 inside."""
    if not logarithmic:
        return (value - low) / (high - low)
    return (math.log10(value) - math.log10(low)) / (math.log10(high) - math.log10(low))


_STEPS = {
    _Key.Key_Plus: "in",
    _Key.Key_Equal: "in",
    _Key.Key_Minus: "out",
    _Key.Key_Left: "left",
    _Key.Key_Right: "right",
    _Key.Key_Up: "up",
    _Key.Key_Down: "down",
}


class _Delivery(QtCore.QObject):
    """Brings a read's outcome from its thread to the widget's, through the widget's event loop."""

    delivered = QtCore.pyqtSignal(object)


class ChartWidget(QtWidgets.QWidget):
    """A QWidget showing ``chart`` (a new ``tessil.Chart`` when none is given), sized by the widget.

    Every paint draws the chart's own picture at the widget's size and device-pixel ratio,
    straight into the widget's image (``Chart.paint_into``). The gestures are those of the
    C++ ``tessil::ChartWidget``:

    - the wheel zooms around the cursor: x alone, with Shift y alone, with Ctrl both;
    - dragging with the left button pans;
    - dragging with the right button draws a band, and the view becomes it;
    - a double-click, or Home, shows the data's extents again;
    - ``+`` and ``-`` zoom both axes around the plot's centre, and the arrow keys show
      more of the data on their side;
    - hovering the plot draws a crosshair through the nearest point and labels it as the
      chart reads it out: its series, x (an instant on a time axis) and y.

    Wheel turns and drag motion that arrive before the chart has redrawn are gathered into
    one redraw, never queued. A chart drawn from a query it keeps (``Chart.plot_sqlite``,
    ``plot_postgres``) is read for each view on a thread of its own, the last picture shown
    scaled to the view until the rows come; a newer view cancels the read of an older one,
    whose rows are never drawn. A new width reads the view again there, once a frame while
    an edge is dragged, and Home reads the whole query there and draws it as ``auto_view``.
    A chart that follows its query (``Chart.follow``) is polled from the event loop, and its
    new rows shown as they come. ``set_interactive(False)`` shows the chart as it is, without
    gestures or hover. A gesture the chart refuses keeps the picture and writes its error
    in a status line (``status``) until a gesture works. Use the widget and its chart from
    the GUI thread only.
    """

    def __init__(self, chart: Chart | None = None, parent: QtWidgets.QWidget | None = None) -> None:
        super().__init__(parent)
        self._chart: Chart | None = None
        self._picture = QtGui.QImage()
        # The picture kept is the chart's as it stands, and the paint asked for changes only
        # what is drawn over it: the hover and the band cost no repainting of the chart.
        self._picture_current = False
        self._overlay_only = False
        self._interactive = True
        self._status = ""
        # The gesture waiting for the event loop to turn: a zoom (its factor, place and
        # axes) or a pan (its pixels), gathered from every event that came before.
        self._pending: str | None = None
        self._zoom_notches = 0.0
        self._zoom_at = QtCore.QPointF()
        self._zoom_axes = "x"
        self._pan = QtCore.QPointF()
        self._flush_queued = False
        self._dragging = False
        self._drag_from = QtCore.QPointF()
        self._band: tuple[QtCore.QPointF, QtCore.QPointF] | None = None
        self._hover: QtCore.QPointF | None = None
        # A chart with a query source is read for each view on a thread of its own; the
        # newest read alone is drawn, the picture shown meanwhile scaled to its view.
        self._target: tuple[float, float, float, float] | None = None
        # Whether the read under way is of the whole query (Home).
        self._whole = False
        self._readers: list[tuple[Any, threading.Thread]] = []
        self._cancelled: list[tuple[Any, threading.Thread]] = []
        self._recancel = QtCore.QTimer(self)
        self._recancel.setInterval(_RECANCEL_MS)
        self._recancel.timeout.connect(self._cancel_again)
        self._generation = 0
        self._delivery = _Delivery(self)
        self._delivery.delivered.connect(self._delivered)
        self._follow_timer = QtCore.QTimer(self)
        self._follow_timer.setInterval(_FOLLOW_POLL_MS)
        self._follow_timer.timeout.connect(self._poll)
        # A new width's read waits for the frame; the width changed since the last one.
        self._resized = QtCore.QTimer(self)
        self._resized.setSingleShot(True)
        self._resized.setInterval(_FRAME_MS)
        self._resized.timeout.connect(self._read_at_new_size)
        self._width_changed = False
        # Every pixel comes from the chart's picture: Qt need not clear what is painted over.
        self.setAttribute(QtCore.Qt.WidgetAttribute.WA_OpaquePaintEvent)
        self.chart = chart if chart is not None else Chart()
        self.resize(*self.chart.size)
        self.set_interactive(True)

    # The chart shown.

    @property
    def chart(self) -> Chart:
        """The chart the widget shows; assigning another shows that one, sized to the widget."""
        assert self._chart is not None
        return self._chart

    @chart.setter
    def chart(self, chart: Chart) -> None:
        if not isinstance(chart, Chart):
            raise TypeError(f"a ChartWidget shows a tessil.Chart, not {type(chart).__name__}")
        if self._chart is not None:
            self._chart._unwatch(self)
            self._fit(chart)
        self._chart = chart
        chart._watch(self)
        self._drop()
        self._chart_changed()

    def _chart_changed(self) -> None:
        self._picture_current = False
        try:
            self.update()
            # A chart that follows its query is polled from the event loop while it does.
            if self.chart.following != self._follow_timer.isActive():
                self._follow_timer.start() if self.chart.following else self._follow_timer.stop()
        except RuntimeError:
            # The widget's Qt side is gone; its Python side outlived it.
            pass

    def _poll(self) -> None:
        if not self.chart.following:
            self._follow_timer.stop()
            return
        try:
            if self.chart.poll():
                self._status = ""
        except Error as error:
            # The picture stays; the next poll that is due reads again.
            self._status = f"error {error.number}: {error.description}"
            self.update()

    def sizeHint(self) -> QtCore.QSize:
        return QtCore.QSize(600, 400)

    def set_interactive(self, interactive: bool) -> None:
        """Turns the gestures and the hover on or off; off, the widget shows the chart as it is."""
        self._drop()
        self._status = ""
        self._interactive = bool(interactive)
        self.setMouseTracking(self._interactive)
        self.setFocusPolicy(QtCore.Qt.FocusPolicy.StrongFocus if self._interactive else QtCore.Qt.FocusPolicy.NoFocus)
        self.update()

    def is_interactive(self) -> bool:
        """Whether the gestures and the hover are on (they are on a new widget)."""
        return self._interactive

    @property
    def status(self) -> str:
        """The error the last gesture ended with, as the status line shows it ("" after one that worked)."""
        return self._status

    @property
    def hover_text(self) -> str:
        """The hover's label as drawn: the nearest point's series, x and y ("" with no hover)."""
        if not self._interactive:
            return ""
        try:
            hovered = self._hovered()
        except Error:
            return ""
        return self._label_of(hovered[0]) if hovered else ""

    # Painting.

    def _fit(self, chart: Chart) -> bool:
        """Sizes ``chart`` to the widget; whether its plot surface changed width."""
        # Only a change of size is given: the control lays itself out from the sizes it has
        # had, so a chart shown at the size it was made at keeps its picture exactly.
        size = (min(max(self.width(), 0), _LARGEST), min(max(self.height(), 0), _LARGEST))
        if chart.size == size:
            return False
        try:
            surface_width = chart.plot_area[2]
            # Never a read on the GUI thread: the view is read for the new width on a worker.
            chart.resize(*size, read_view=False)
            return chart.plot_area[2] != surface_width
        except Error as error:
            print(f"tessil.qt.ChartWidget: {error}", file=sys.stderr)
            return False

    def resizeEvent(self, event: QtGui.QResizeEvent) -> None:
        # A query chart's rows belong to the old width's pixel columns: they are drawn at the
        # new width until its view is read again, once a frame however fast the edge moves.
        if self._fit(self.chart):
            self._width_changed = True
            if not self._resized.isActive():
                self._resized.start()
        self._picture_current = False
        super().resizeEvent(event)

    def _read_at_new_size(self) -> None:
        if not self._width_changed:
            return
        self._width_changed = False
        try:
            reader = self.chart._chart.view_reader()
            if reader is None:
                return
            # A view being read is read again for the new width, else the view the chart
            # shows; a chart at its data's extents without a view has no view columns to keep.
            reading = self._target is not None and bool(self._readers)
            if reading and self._whole:
                self._start_read(reader, self._target, whole=True)
                return
            view = self._target if reading else reader.view_set
            if view is not None:
                self._start_read(reader, view, whole=False)
        except Error as error:
            self._status = f"error {error.number}: {error.description}"
            self.update()

    def paintEvent(self, event: QtGui.QPaintEvent) -> None:
        # The painter's scale nearest the screen's, so the picture is as sharp as the screen;
        # the image covers the widget, and where the control is smaller (beyond its largest
        # size) the rest shows the widget's background.
        scale = min(max(math.ceil(self.devicePixelRatioF()), 1), 4)
        size = self.size() * scale
        if self._picture.size() != size:
            self._picture = QtGui.QImage(size, QtGui.QImage.Format.Format_ARGB32_Premultiplied)
            self._picture_current = False
        # A fixed widget paints the chart afresh each time; an explorable one keeps its
        # picture while only the hover or the band moved.
        kept = self._interactive and self._picture_current and self._overlay_only
        self._overlay_only = False
        if not kept and not self._picture.isNull():
            self._picture.fill(self.palette().window().color())
            bits = self._picture.bits()
            bits.setsize(self._picture.sizeInBytes())
            try:
                self.chart.paint_into(bits, self._picture.width(), self._picture.height(),
                                      self._picture.bytesPerLine(), scale)
                self._picture_current = True
            except Error as error:
                print(f"tessil.qt.ChartWidget: {error}", file=sys.stderr)
        self._picture.setDevicePixelRatio(scale)
        painter = QtGui.QPainter(self)
        painter.setClipRegion(event.region())
        painter.drawImage(QtCore.QPoint(0, 0), self._picture)
        if self._target is not None:
            self._paint_scaled(painter, scale)
        if self._interactive and (self._hover is not None or self._band is not None or self._status):
            try:
                self._paint_over(painter)
            except Error as error:
                print(f"tessil.qt.ChartWidget: {error}", file=sys.stderr)
        painter.end()

    def _paint_scaled(self, painter: QtGui.QPainter, scale: int) -> None:
        """While a view is read, the last picture's plot drawn where that view puts it."""
        chart = self.chart
        shown, to = chart.view, self._target
        assert to is not None
        left, top, width, height = chart.plot_area
        try:
            x_from = _fraction_of(shown.min_x, to[0], to[1], chart.logx)
            x_to = _fraction_of(shown.max_x, to[0], to[1], chart.logx)
            y_from = _fraction_of(shown.min_y, to[2], to[3], chart.logy)
            y_to = _fraction_of(shown.max_y, to[2], to[3], chart.logy)
        except (ValueError, ZeroDivisionError):
            return
        surface = QtCore.QRect(left, top, width, height)
        painter.save()
        painter.setClipRect(surface)
        painter.fillRect(surface, QtGui.QColor(chart._chart.color("setGraphBackColor")))
        place = QtCore.QRectF(left + x_from * width, top + (1 - y_to) * height, (x_to - x_from) * width,
                              (y_to - y_from) * height)
        # Zoomed far in, the old picture is a blur of one pixel: the plot's background alone shows.
        if place.isValid() and place.width() < _LARGEST_SCALED_SIDE and place.height() < _LARGEST_SCALED_SIDE:
            painter.drawImage(place, self._picture, QtCore.QRectF(left * scale, top * scale, width * scale,
                                                                  height * scale))
        painter.restore()

    def _repaint_overlay(self) -> None:
        self._overlay_only = True
        self.update()

    def _hovered(self) -> tuple[tuple[Any, ...], QtCore.QPointF] | None:
        """The point to label for the hover, and where it is drawn in the widget."""
        if self._hover is None or self._target is not None:
            return None
        chart = self.chart
        left, top, width, height = chart.plot_area
        point = chart._chart.nearest_point(self._hover.x() - left, self._hover.y() - top)
        if point is None:
            return None
        view = chart.view
        fx = _fraction_of(point[0], view.min_x, view.max_x, chart.logx)
        fy = _fraction_of(point[1], view.min_y, view.max_y, chart.logy)
        return point, QtCore.QPointF(left + fx * width, top + (1 - fy) * height)

    def _label_of(self, point: tuple[Any, ...]) -> str:
        return self.chart._chart.readout(*point)

    def _paint_over(self, painter: QtGui.QPainter) -> None:
        """The hover's crosshair and label, the band and the status line, over the picture."""
        hovered = self._hovered()
        if hovered is not None:
            point, at = hovered
            left, top, width, height = self.chart.plot_area
            painter.setPen(QtGui.QPen(QtGui.QColor(96, 96, 96), 1))
            painter.drawLine(QtCore.QPointF(left, at.y()), QtCore.QPointF(left + width, at.y()))
            painter.drawLine(QtCore.QPointF(at.x(), top), QtCore.QPointF(at.x(), top + height))
            painter.drawEllipse(at, 3, 3)
            label = self._label_of(point)
            box = painter.fontMetrics().boundingRect(label).adjusted(-4, -2, 4, 2)
            box.moveTopLeft((at + QtCore.QPointF(8, 8)).toPoint())
            if box.right() > self.width() - 1:
                box.moveRight(int(at.x()) - 8)
            if box.bottom() > self.height() - 1:
                box.moveBottom(int(at.y()) - 8)
            painter.fillRect(box, QtGui.QColor(255, 255, 225))
            painter.setPen(QtGui.QColor(0, 0, 0))
            painter.drawRect(box.adjusted(0, 0, -1, -1))
            painter.drawText(box, QtCore.Qt.AlignmentFlag.AlignCenter, label)
        if self._band is not None:
            painter.setPen(QtGui.QPen(QtGui.QColor(0, 90, 200), 1, QtCore.Qt.PenStyle.DashLine))
            painter.setBrush(QtGui.QColor(0, 90, 200, 40))
            painter.drawRect(QtCore.QRectF(*self._band).normalized())
            painter.setBrush(QtCore.Qt.BrushStyle.NoBrush)
        if self._status:
            metrics = painter.fontMetrics()
            line = QtCore.QRect(0, self.height() - metrics.height() - 4, self.width(), metrics.height() + 4)
            painter.fillRect(line, QtGui.QColor(250, 230, 200))
            painter.setPen(QtGui.QColor(120, 0, 0))
            painter.drawText(line.adjusted(4, 0, -4, 0),
                             QtCore.Qt.AlignmentFlag.AlignVCenter | QtCore.Qt.AlignmentFlag.AlignLeft,
                             metrics.elidedText(self._status, QtCore.Qt.TextElideMode.ElideRight, line.width() - 8))

    # Gestures.

    def _gesture(self, run: Callable[[Chart], Any]) -> None:
        """Runs a gesture on the chart: a refusal goes to the status line, and a gesture that works clears it."""
        try:
            run(self.chart)
            self._status = ""
        except Error as error:
            self._status = f"error {error.number}: {error.description}"
        self.update()

    def _on_surface(self, position: QtCore.QPointF) -> QtCore.QPointF:
        """The widget's place on the plot, in its pixels from its top-left corner."""
        left, top, _, _ = self.chart.plot_area
        return position - QtCore.QPointF(left, top)

    def _inside_surface(self, position: QtCore.QPointF) -> bool:
        left, top, width, height = self.chart.plot_area
        return QtCore.QRectF(left, top, width, height).contains(position)

    def _wheel_later(self, notches: float, at: QtCore.QPointF, axes: str) -> None:
        # A wheel's turn waits for the loop, added to one already waiting at the same place.
        if (self._pending != "zoom" or axes != self._zoom_axes or abs(at.x() - self._zoom_at.x()) > _SAME_CURSOR
                or abs(at.y() - self._zoom_at.y()) > _SAME_CURSOR):
            self._flush()
            self._pending, self._zoom_notches, self._zoom_at, self._zoom_axes = "zoom", 0.0, at, axes
        self._zoom_notches = min(max(self._zoom_notches + notches, -_MOST_NOTCHES), _MOST_NOTCHES)
        self._schedule()

    def _pan_later(self, moved: QtCore.QPointF) -> None:
        if self._pending != "pan":
            self._flush()
            self._pending, self._pan = "pan", QtCore.QPointF()
        self._pan += moved
        self._schedule()

    def _schedule(self) -> None:
        # One redraw for everything that arrives before the event loop turns again.
        if not self._flush_queued:
            self._flush_queued = True
            QtCore.QTimer.singleShot(0, self._flush)

    def _flush(self) -> None:
        """Carries out the gesture waiting, as one redraw."""
        self._flush_queued = False
        pending, self._pending = self._pending, None
        typed = self.chart._chart
        if pending == "zoom":
            at = self._on_surface(self._zoom_at)
            notches, axes = self._zoom_notches, self._zoom_axes
            self._request(lambda start: typed.wheeled_view(start, notches, at.x(), at.y(), axes))
        elif pending == "pan":
            moved = self._pan
            self._request(lambda start: typed.panned_view(start, moved.x(), moved.y()))

    def _drop(self) -> None:
        """Drops what waits and what is under way."""
        self._pending = None
        self._dragging = False
        self._band = None
        self._hover = None
        self._resized.stop()
        self._width_changed = False
        self._forget_reads()

    def _request(self, next_view: Callable[[tuple[float, float, float, float]], tuple[float, float, float, float]]) -> None:
        """A gesture: ``next_view`` gives the view it leads to from the one shown, which is then shown."""
        try:
            start = self._target or tuple(self.chart.view)
            view = next_view(start)
            if view != start:
                self._show(view)
        except Error as error:
            self._status = f"error {error.number}: {error.description}"
            self.update()

    def _show(self, view: tuple[float, float, float, float]) -> None:
        """Shows ``view``: a chart of kept points drawn for it at once, one with a query source read for it."""
        reader = self.chart._chart.view_reader()
        if reader is None:
            self._gesture(lambda chart: chart.set_view(*view))
            return
        self._start_read(reader, view, whole=False)

    def _start_read(self, reader: Any, view: tuple[float, float, float, float], whole: bool) -> None:
        """Reads ``view`` (or, ``whole``, the whole query that shows it) with ``reader`` on a thread of its own."""
        self._forget_reads()
        self._target, self._whole, self._hover = view, whole, None
        generation, delivery = self._generation, self._delivery

        def read() -> None:
            try:
                rows = reader.read_whole() if whole else reader.read(view, reader.pixel_width)
                outcome: Any = (generation, view, rows, None)
            except Error as error:
                outcome = (generation, view, None, error)
            try:
                delivery.delivered.emit(outcome)
            except RuntimeError:
                pass  # the widget is gone

        thread = threading.Thread(target=read, name="tessil view read", daemon=True)
        self._readers.append((reader, thread))
        thread.start()
        self._chart_changed()

    def _forget_reads(self) -> None:
        """Stops every read under way: none of them is drawn any more."""
        self._generation += 1
        self._cancelled += self._readers
        self._readers.clear()
        self._cancel_again()

    def _cancel_again(self) -> None:
        self._cancelled = [(reader, thread) for reader, thread in self._cancelled if thread.is_alive()]
        for reader, _ in self._cancelled:
            reader.cancel()
        if not self._cancelled:
            self._recancel.stop()
        elif not self._recancel.isActive():
            self._recancel.start()
        self._target = None
        self._whole = False

    def _delivered(self, outcome: tuple[int, Any, Any, Error | None]) -> None:
        generation, view, rows, error = outcome
        if generation != self._generation:
            return  # an older read's: a newer view was asked for since
        self._readers.clear()
        if error is None:
            self._gesture(lambda chart: chart._show_view(view, rows))
            if not self._status:
                self._target = None
                self._whole = False
        else:
            # The last picture stays, scaled to the view asked for; the next gesture reads again.
            self._status = f"error {error.number}: {error.description}"
        self._chart_changed()

    def _go_home(self) -> None:
        # A query chart's whole query is read on a worker, as auto_view would read it here,
        # and drawn as auto_view draws it; the last picture is shown scaled to the data's
        # extents meanwhile.
        try:
            reader = self.chart._chart.view_reader()
        except Error as error:
            self._status = f"error {error.number}: {error.description}"
            self.update()
            return
        if reader is None:
            self._gesture(lambda chart: chart.auto_view())
            return
        # Already at its extents, without a view, and nothing else asked for: nothing to read.
        if self._target is None and reader.view_set is None:
            return
        home = reader.home_view
        self._start_read(reader, home if home is not None else tuple(self.chart.view), whole=True)

    def _zoom_to_band(self, corner: QtCore.QPointF, opposite: QtCore.QPointF) -> None:
        self._flush()
        a, b = self._on_surface(corner), self._on_surface(opposite)
        typed = self.chart._chart
        self._request(lambda start: typed.banded_view(start, a.x(), a.y(), b.x(), b.y()))

    def wheelEvent(self, event: QtGui.QWheelEvent) -> None:
        if not self._interactive:
            return super().wheelEvent(event)
        # Shift turns a vertical wheel horizontal on some platforms: either direction counts.
        delta = event.angleDelta()
        notches = delta.y() or delta.x()
        if notches:
            self._wheel_later(notches / _WHEEL_NOTCH, event.position(), _axes_of(event.modifiers()))
        event.accept()

    def mousePressEvent(self, event: QtGui.QMouseEvent) -> None:
        if not self._interactive:
            return super().mousePressEvent(event)
        if event.button() == _Button.LeftButton:
            self._dragging, self._drag_from, self._hover = True, event.position(), None
        elif event.button() == _Button.RightButton:
            self._band, self._hover = (event.position(), event.position()), None
        self._repaint_overlay()
        event.accept()

    def mouseMoveEvent(self, event: QtGui.QMouseEvent) -> None:
        if not self._interactive:
            return super().mouseMoveEvent(event)
        at = event.position()
        if self._dragging:
            moved = at - self._drag_from
            self._drag_from = at
            self._pan_later(moved)
        elif self._band is not None:
            self._band = (self._band[0], at)
            self._repaint_overlay()
        else:
            was = self._hover is not None
            self._hover = at if self._inside_surface(at) else None
            if was or self._hover is not None:
                self._repaint_overlay()
        event.accept()

    def mouseReleaseEvent(self, event: QtGui.QMouseEvent) -> None:
        if not self._interactive:
            return super().mouseReleaseEvent(event)
        if event.button() == _Button.LeftButton and self._dragging:
            self._dragging = False
            self._flush()
        elif event.button() == _Button.RightButton and self._band is not None:
            corner, self._band = self._band[0], None
            self._zoom_to_band(corner, event.position())
            self.update()
        event.accept()

    def mouseDoubleClickEvent(self, event: QtGui.QMouseEvent) -> None:
        if not self._interactive:
            return super().mouseDoubleClickEvent(event)
        if event.button() == _Button.LeftButton:
            self._dragging = False
            self._flush()
            self._go_home()
        event.accept()

    def keyPressEvent(self, event: QtGui.QKeyEvent) -> None:
        if not self._interactive:
            return super().keyPressEvent(event)
        key = event.key()
        if key == _Key.Key_Home:
            self._flush()
            self._go_home()
        elif key in _STEPS:
            self._flush()
            typed, step = self.chart._chart, _STEPS[key]
            self._request(lambda start: typed.stepped_view(start, step))
        else:
            return super().keyPressEvent(event)
        event.accept()

    def leaveEvent(self, event: QtCore.QEvent) -> None:
        if self._hover is not None:
            self._hover = None
            self._repaint_overlay()
        super().leaveEvent(event)


# The application show() made, run again by its later calls.
_own_application: QtWidgets.QApplication | None = None


def show(chart: Chart) -> ChartWidget | None:
    """Opens ``chart`` in a window of its own.

    Where a Qt application already runs (IPython's ``%gui qt``, a program of the user's), the
    window opens and its widget is returned at once. Otherwise an application is made and
    runs until the window is closed; then None is returned.
    """
    global _own_application
    application = QtWidgets.QApplication.instance()
    runs_here = application is None or application is _own_application
    if application is None:
        application = _own_application = QtWidgets.QApplication(sys.argv[:1] or ["tessil"])
    widget = ChartWidget(chart)
    widget.setWindowTitle(chart.title or "tessil")
    widget.show()
    if not runs_here:
        return widget
    application.exec()
    return None
