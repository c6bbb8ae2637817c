"""tessil.qt: a chart as a PyQt6 widget that zooms, pans and reads out the point under the cursor.

Importing this module imports PyQt6 (Debian's python3-pyqt6); ``import tessil`` alone does not.
"""

from __future__ import annotations

import datetime
import math
import sys
from typing import Any, Callable

from PyQt6 import QtCore, QtGui, QtWidgets

from ._chart import Chart, NearestPoint
from ._errors import Error

__all__ = ["ChartWidget", "show"]

# The gestures of tessil::ChartWidget, the C++ widget, to the same numbers.
# One notch of the wheel (120 eighths of a degree) zooms by this factor; + and - too.
_ZOOM_STEP = 1.25
_WHEEL_NOTCH = 120.0
# The arrow keys move the data a tenth of the plot.
_KEY_PAN_FRACTION = 0.1
# A band narrower or lower than this is a click, not a rectangle to zoom to.
_SMALLEST_BAND = 3
# Zooms gathered into one multiply to no more than this, or its inverse.
_FARTHEST_FACTOR = 1e-100
# Zooms gathered into one keep their centre while the cursor moves less than this.
_SAME_CURSOR = 0.5
# The largest size the control takes, in pixels.
_LARGEST = 32767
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


def _along(low: float, high: float, fraction: float, logarithmic: bool) -> float:
    """The place ``fraction`` of the way from low to high along an axis, linear or in decades."""
    if not logarithmic:
        return low + (high - low) * fraction
    return 10 ** (math.log10(low) + (math.log10(high) - math.log10(low)) * fraction)


def _fraction_of(value: float, low: float, high: float, logarithmic: bool) -> float:
    """How far value lies from low to high, 0 to 1 inside."""
    if not logarithmic:
        return (value - low) / (high - low)
    return (math.log10(value) - math.log10(low)) / (math.log10(high) - math.log10(low))


class ChartWidget(QtWidgets.QWidget):
    """A QWidget showing ``chart`` (a new ``tessil.Chart`` when none is given), sized by the widget.

    Every paint draws the chart's own picture at the widget's size and device-pixel ratio,
    straight into the widget's image (``Chart.paint_into``). The gestures are those of the
    C++ ``tessil::ChartWidget``:

    - the wheel zooms around the cursor: x alone, with Shift y alone, with Ctrl both;
    - dragging with the left button pans;
    - dragging with the right button draws a band, and the view becomes it;
    - a double-click, or Home, shows the data's extents again;
    - ``+`` and ``-`` zoom x around the plot's centre (with Ctrl both axes), and the arrow
      keys show more of the data on their side;
    - hovering the plot draws a crosshair through the nearest point and labels it with
      its series, x (an instant on a time axis) and y.

    Wheel turns and drag motion that arrive before the chart has redrawn are gathered into
    one redraw, never queued. A chart that follows its query (``Chart.follow``) is polled
    from the event loop, and its new rows shown as they come. ``set_interactive(False)`` shows the chart as it is, without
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
        self._zoom_factor = 1.0
        self._zoom_at = QtCore.QPointF()
        self._zoom_axes = "x"
        self._pan = QtCore.QPointF()
        self._flush_queued = False
        self._dragging = False
        self._drag_from = QtCore.QPointF()
        self._band: tuple[QtCore.QPointF, QtCore.QPointF] | None = None
        self._hover: QtCore.QPointF | None = None
        self._follow_timer = QtCore.QTimer(self)
        self._follow_timer.setInterval(_FOLLOW_POLL_MS)
        self._follow_timer.timeout.connect(self._poll)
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

    def _fit(self, chart: Chart) -> None:
        # Only a change of size is given: the control lays itself out from the sizes it has
        # had, so a chart shown at the size it was made at keeps its picture exactly.
        size = (min(max(self.width(), 0), _LARGEST), min(max(self.height(), 0), _LARGEST))
        if chart.size != size:
            try:
                chart.resize(*size)
            except Error as error:
                print(f"tessil.qt.ChartWidget: {error}", file=sys.stderr)

    def resizeEvent(self, event: QtGui.QResizeEvent) -> None:
        self._fit(self.chart)
        self._picture_current = False
        super().resizeEvent(event)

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
        if self._interactive and (self._hover is not None or self._band is not None or self._status):
            try:
                self._paint_over(painter)
            except Error as error:
                print(f"tessil.qt.ChartWidget: {error}", file=sys.stderr)
        painter.end()

    def _repaint_overlay(self) -> None:
        self._overlay_only = True
        self.update()

    def _hovered(self) -> tuple[NearestPoint, QtCore.QPointF] | None:
        """The point to label for the hover, and where it is drawn in the widget."""
        if self._hover is None:
            return None
        chart = self.chart
        left, top, width, height = chart.plot_area
        point = chart.nearest_point(self._hover.x() - left, self._hover.y() - top)
        if point is None:
            return None
        view = chart.view
        fx = _fraction_of(point.x, view.min_x, view.max_x, chart.logx)
        fy = _fraction_of(point.y, view.min_y, view.max_y, chart.logy)
        return point, QtCore.QPointF(left + fx * width, top + (1 - fy) * height)

    def _x_text(self, x: float) -> str:
        """x as the axis shows it: an instant on a time axis, in the chart's zone."""
        control = self.chart.control
        if not int(control.getXAxisKind()):
            return f"{x:.10g}"
        zone = datetime.timezone.utc if str(control.getTimeZone()).lower() == "utc" else None
        try:
            instant = datetime.datetime.fromtimestamp(round(x * 1000) / 1000, tz=zone)
        except (OverflowError, OSError, ValueError):
            return f"{x:.10g}"
        return instant.strftime("%Y-%m-%d %H:%M:%S")

    def _label_of(self, point: NearestPoint) -> str:
        values = f"x = {self._x_text(point.x)}   y = {point.y:.10g}"
        return f"{point.series_name}   {values}" if point.series_name else values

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

    def _zoom_later(self, factor: float, at: QtCore.QPointF, axes: str) -> None:
        # A zoom waits for the loop, multiplied into one already waiting at the same place.
        if (self._pending != "zoom" or axes != self._zoom_axes or abs(at.x() - self._zoom_at.x()) > _SAME_CURSOR
                or abs(at.y() - self._zoom_at.y()) > _SAME_CURSOR):
            self._flush()
            self._pending, self._zoom_factor, self._zoom_at, self._zoom_axes = "zoom", 1.0, at, axes
        # Thousands of notches one way multiply past the doubles; the zoom stops far short.
        self._zoom_factor = min(max(self._zoom_factor * factor, _FARTHEST_FACTOR), 1 / _FARTHEST_FACTOR)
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
        if pending == "zoom":
            at = self._on_surface(self._zoom_at)
            factor, axes = self._zoom_factor, self._zoom_axes
            self._gesture(lambda chart: chart.zoom(factor, (at.x(), at.y()), axes))
        elif pending == "pan":
            moved = self._pan
            self._gesture(lambda chart: chart.pan(moved.x(), moved.y()))

    def _drop(self) -> None:
        """Drops what waits and what is under way."""
        self._pending = None
        self._dragging = False
        self._band = None
        self._hover = None

    def _zoom_to_band(self, corner: QtCore.QPointF, opposite: QtCore.QPointF) -> None:
        band = QtCore.QRectF(corner, opposite).normalized()
        if band.width() < _SMALLEST_BAND or band.height() < _SMALLEST_BAND:
            return
        self._flush()

        def zoom_to(chart: Chart) -> None:
            view = chart.view
            _, _, width, height = chart.plot_area
            start, end = self._on_surface(band.topLeft()), self._on_surface(band.bottomRight())
            x_from = _along(view.min_x, view.max_x, start.x() / width, chart.logx)
            x_to = _along(view.min_x, view.max_x, end.x() / width, chart.logx)
            y_from = _along(view.min_y, view.max_y, 1 - end.y() / height, chart.logy)
            y_to = _along(view.min_y, view.max_y, 1 - start.y() / height, chart.logy)
            if x_from < x_to and y_from < y_to:
                chart.set_view(x_from, x_to, y_from, y_to)

        self._gesture(zoom_to)

    def wheelEvent(self, event: QtGui.QWheelEvent) -> None:
        if not self._interactive:
            return super().wheelEvent(event)
        # Shift turns a vertical wheel horizontal on some platforms: either direction counts.
        delta = event.angleDelta()
        notches = delta.y() or delta.x()
        if notches:
            self._zoom_later(_ZOOM_STEP ** (notches / _WHEEL_NOTCH), event.position(), _axes_of(event.modifiers()))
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
            self._gesture(lambda chart: chart.auto_view())
        event.accept()

    def keyPressEvent(self, event: QtGui.QKeyEvent) -> None:
        if not self._interactive:
            return super().keyPressEvent(event)
        _, _, width, height = self.chart.plot_area
        centre = (width / 2, height / 2)
        # Shift is how many keyboards type +: only Ctrl chooses the axes here.
        axes = "both" if event.modifiers() & _Modifier.ControlModifier else "x"
        pan_x, pan_y = width * _KEY_PAN_FRACTION, height * _KEY_PAN_FRACTION
        moves: dict[Any, Callable[[Chart], Any]] = {
            _Key.Key_Home: lambda chart: chart.auto_view(),
            _Key.Key_Plus: lambda chart: chart.zoom(_ZOOM_STEP, centre, axes),
            _Key.Key_Equal: lambda chart: chart.zoom(_ZOOM_STEP, centre, axes),
            _Key.Key_Minus: lambda chart: chart.zoom(1 / _ZOOM_STEP, centre, axes),
            # An arrow shows more of the data on its side: the data moves the other way.
            _Key.Key_Left: lambda chart: chart.pan(pan_x, 0),
            _Key.Key_Right: lambda chart: chart.pan(-pan_x, 0),
            _Key.Key_Up: lambda chart: chart.pan(0, pan_y),
            _Key.Key_Down: lambda chart: chart.pan(0, -pan_y),
        }
        move = moves.get(event.key())
        if move is None:
            return super().keyPressEvent(event)
        self._flush()
        self._gesture(move)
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
