"""tessil.qt: a chart as a PyQt6 widget that zooms, pans and shows the point under the cursor.

Importing this module imports PyQt6 (Debian's python3-pyqt6); ``import tessil`` alone does not.
"""

from __future__ import annotations

import math
import sys
from typing import Any

from PyQt6 import QtCore, QtGui, QtWidgets

from ._chart import Chart
from ._errors import Error

__all__ = ["ChartWidget", "show"]

# The wheel's notches are 120 eighths of a degree; how far a notch, a key or a drag moves
# the view is the control's own arithmetic, shared with the window (curvetta ... --show).
_NOTCH = 120.0
# The largest size the control takes, in pixels.
_LARGEST = 32767

_Key = QtCore.Qt.Key
_Button = QtCore.Qt.MouseButton
_Modifier = QtCore.Qt.KeyboardModifier

_KEYS = {
    _Key.Key_Plus: "+",
    _Key.Key_Equal: "+",
    _Key.Key_Minus: "-",
    _Key.Key_Left: "left",
    _Key.Key_Right: "right",
    _Key.Key_Up: "up",
    _Key.Key_Down: "down",
}

# What the widget draws over the chart's picture: the crosshair, the point found and its
# readout, the rubber band and the status line, in the window's colours.
_CROSSHAIR = QtGui.QColor(0x80, 0x80, 0x80)
_POINT = QtGui.QColor(0xE0, 0x00, 0x00)
_BAND = QtGui.QColor(0x00, 0x00, 0x80)
_STATUS = QtGui.QColor(0xC0, 0x00, 0x00)
_BOX = QtGui.QColor(0xFF, 0xFF, 0xF0)
_BOX_BORDER = QtGui.QColor(0x60, 0x60, 0x60)
_PADDING = 3
_MARKER_REACH = 3


class ChartWidget(QtWidgets.QWidget):
    """A QWidget showing ``chart`` (a new ``tessil.Chart`` when none is given), sized by the widget.

    Every paint draws the chart's own picture at the widget's size and device-pixel ratio,
    straight into the widget's image (``Chart.paint_into``). Over the plot, the gestures
    change the chart's view as the window of ``curvetta ... --show`` does:

    - the wheel zooms around the cursor: x alone, with Shift y alone, with Ctrl both;
    - dragging with the left button pans;
    - dragging with the right button draws a rectangle, and the view becomes it;
    - a double-click, or Home, shows the data's extents again;
    - ``+`` and ``-`` zoom both axes around the plot's centre, the arrow keys show what
      lies that way;
    - hovering draws a crosshair, marks the nearest point and reads out its x, y and series.

    Wheel notches and drag motion that arrive faster than the chart redraws are added up
    and applied once, never queued. ``set_interactive(False)`` turns the gestures and the
    hover off. A gesture that fails keeps the picture and writes its error in a status line
    at the bottom of the plot (``status``); the next gesture tries again. Use the widget
    and its chart from the GUI thread only.
    """

    def __init__(self, chart: Chart | None = None, parent: QtWidgets.QWidget | None = None) -> None:
        super().__init__(parent)
        self._chart: Chart | None = None
        self._picture = QtGui.QImage()
        self._interactive = True
        self._status = ""
        # What waits for the next turn of the event loop: wheel notches by modifiers (Shift,
        # Ctrl) at the last cursor place, and the drag's latest place.
        self._notches: dict[tuple[bool, bool], float] = {}
        self._wheel_at = QtCore.QPointF()
        self._flush_queued = False
        # A drag pans from the view it started on, by the whole way moved: motion left out
        # of a batch loses nothing.
        self._drag_from: QtCore.QPointF | None = None
        self._drag_to: QtCore.QPointF | None = None
        self._drag_view: tuple[float, float, float, float] = (0.0, 0.0, 0.0, 0.0)
        self._band_from: QtCore.QPointF | None = None
        self._band_to: QtCore.QPointF | None = None
        self._hover_at: QtCore.QPointF | None = None
        # Every pixel comes from the chart's picture: Qt need not clear what is painted over.
        self.setAttribute(QtCore.Qt.WidgetAttribute.WA_OpaquePaintEvent)
        self.setFocusPolicy(QtCore.Qt.FocusPolicy.StrongFocus)
        self.setMouseTracking(True)
        self.chart = chart if chart is not None else Chart()
        self.resize(*self.chart.size)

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
            self._fit_chart(chart)
        self._chart = chart
        chart._watch(self)
        self._cancel_gestures()
        self.update()

    def _chart_changed(self) -> None:
        try:
            self.update()
        except RuntimeError:
            # The widget's Qt side is gone; its Python side outlived it.
            pass

    def sizeHint(self) -> QtCore.QSize:
        return QtCore.QSize(600, 400)

    @property
    def status(self) -> str:
        """The error the last gesture ended with, as the status line shows it ("" after one that worked)."""
        return self._status

    def set_interactive(self, interactive: bool) -> None:
        """Turns the gestures and the hover on or off; off, the widget shows the chart as it is."""
        self._interactive = bool(interactive)
        self._cancel_gestures()
        self.setMouseTracking(self._interactive)
        self.update()

    def is_interactive(self) -> bool:
        """Whether the gestures and the hover are on (they are on a new widget)."""
        return self._interactive

    def _cancel_gestures(self) -> None:
        self._notches.clear()
        self._drag_from = self._drag_to = self._band_from = self._band_to = self._hover_at = None

    # Painting.

    def _control_size(self) -> tuple[int, int]:
        return (min(max(self.width(), 0), _LARGEST), min(max(self.height(), 0), _LARGEST))

    def _fit_chart(self, chart: Chart) -> None:
        # Only a change of size is given: the control lays itself out from the sizes it has
        # had, so a chart shown at the size it was made at keeps its picture exactly.
        size = self._control_size()
        if chart.size != size:
            self._try(lambda: chart.resize(*size), keep_status=True)

    def resizeEvent(self, event: QtGui.QResizeEvent) -> None:
        self._fit_chart(self.chart)
        super().resizeEvent(event)

    def paintEvent(self, event: QtGui.QPaintEvent) -> None:
        # The painter's scale nearest the screen's, so the picture is as sharp as the screen;
        # the image covers the widget, and where the control is smaller (beyond its largest
        # size) the rest shows the widget's background.
        scale = min(max(math.ceil(self.devicePixelRatioF()), 1), 4)
        size = self.size() * scale
        if self._picture.size() != size:
            self._picture = QtGui.QImage(size, QtGui.QImage.Format.Format_ARGB32_Premultiplied)
        if not self._picture.isNull():
            self._picture.fill(self.palette().window().color())
            bits = self._picture.bits()
            bits.setsize(self._picture.sizeInBytes())
            picture = self._picture
            self._try(
                lambda: self.chart.paint_into(bits, picture.width(), picture.height(), picture.bytesPerLine(), scale),
                keep_status=True,
            )
        self._picture.setDevicePixelRatio(scale)
        painter = QtGui.QPainter(self)
        painter.setClipRegion(event.region())
        painter.drawImage(QtCore.QPoint(0, 0), self._picture)
        if self._interactive and (self._hover_at or self._band_from or self._status):
            self._paint_overlay(painter)
        painter.end()

    def _paint_overlay(self, painter: QtGui.QPainter) -> None:
        left, top, width, height = self.chart.plot_area
        surface = QtCore.QRect(left, top, width, height)
        painter.setClipRect(surface, QtCore.Qt.ClipOperation.IntersectClip)
        painter.setBrush(QtCore.Qt.BrushStyle.NoBrush)
        if self._hover_at is not None:
            x, y = int(self._hover_at.x()), int(self._hover_at.y())
            painter.fillRect(QtCore.QRect(left, y, width, 1), _CROSSHAIR)
            painter.fillRect(QtCore.QRect(x, top, 1, height), _CROSSHAIR)
            found = self._try(lambda: self.chart._chart.nearest(x, y), keep_status=True)
            if found is not None:
                px, py, readout = found[2], found[3], found[5]
                if abs(px) < _LARGEST and abs(py) < _LARGEST:
                    reach = _MARKER_REACH
                    painter.setPen(_POINT)
                    painter.drawRect(QtCore.QRect(round(px) - reach, round(py) - reach, 2 * reach, 2 * reach))
                box = self._text_box(painter, readout, surface, surface.top() + _PADDING)
                # A box over the cursor goes to the bottom edge, out of its way.
                if box.contains(x, y):
                    box.moveBottom(surface.bottom() - _PADDING)
                self._paint_box(painter, box, readout, QtGui.QColor(0, 0, 0))
        if self._band_from is not None and self._band_to is not None:
            painter.setPen(_BAND)
            painter.drawRect(QtCore.QRectF(self._band_from, self._band_to).normalized().toRect())
        if self._status:
            box = self._text_box(painter, self._status, surface, 0)
            box.moveBottom(surface.bottom() - _PADDING)
            self._paint_box(painter, box, self._status, _STATUS)

    @staticmethod
    def _text_box(painter: QtGui.QPainter, line: str, surface: QtCore.QRect, top: int) -> QtCore.QRect:
        metrics = painter.fontMetrics()
        return QtCore.QRect(
            surface.left() + _PADDING, top, metrics.horizontalAdvance(line) + 2 * _PADDING, metrics.height() + 2 * _PADDING
        )

    @staticmethod
    def _paint_box(painter: QtGui.QPainter, box: QtCore.QRect, line: str, color: QtGui.QColor) -> None:
        painter.fillRect(box, _BOX)
        painter.setPen(_BOX_BORDER)
        painter.drawRect(box.adjusted(0, 0, -1, -1))
        painter.setPen(color)
        text_box = box.adjusted(_PADDING, _PADDING, -_PADDING, -_PADDING)
        painter.drawText(text_box, QtCore.Qt.AlignmentFlag.AlignLeft | QtCore.Qt.AlignmentFlag.AlignVCenter, line)

    # Gestures.

    def _try(self, call: Any, keep_status: bool = False) -> Any:
        """Runs a call on the chart: its tessil.Error goes to the status line, not to the event loop."""
        try:
            result = call()
        except Error as error:
            self._status = f"error {error.number}: {error.description}"
            self.update()
            return None
        if not keep_status and self._status:
            self._status = ""
            self.update()
        return result

    def _on_surface(self, at: QtCore.QPointF) -> bool:
        left, top, width, height = self.chart.plot_area
        return left <= at.x() < left + width and top <= at.y() < top + height

    def _queue_flush(self) -> None:
        # One application for everything that arrives before the event loop turns again.
        if not self._flush_queued:
            self._flush_queued = True
            QtCore.QTimer.singleShot(0, self._flush)

    def _flush(self) -> None:
        self._flush_queued = False
        notches, self._notches = self._notches, {}
        at = self._wheel_at
        for (shift, ctrl), count in notches.items():
            if count:
                self._try(lambda: self.chart._gesture("wheel", count, at.x(), at.y(), shift, ctrl))
        if self._drag_from is not None and self._drag_to is not None:
            moved = self._drag_to - self._drag_from
            self._try(lambda: self.chart._gesture("pan_from", self._drag_view, moved.x(), moved.y()))

    def wheelEvent(self, event: QtGui.QWheelEvent) -> None:
        at = event.position()
        if not self._interactive or not self._on_surface(at):
            event.ignore()
            return
        delta = event.angleDelta()
        # Some systems turn Shift and the wheel into a sideways wheel.
        count = (delta.y() or delta.x()) / _NOTCH
        modifiers = event.modifiers()
        held = (bool(modifiers & _Modifier.ShiftModifier), bool(modifiers & _Modifier.ControlModifier))
        self._notches[held] = self._notches.get(held, 0.0) + count
        self._wheel_at = at
        self._queue_flush()
        event.accept()

    def mousePressEvent(self, event: QtGui.QMouseEvent) -> None:
        at = event.position()
        if not self._interactive or not self._on_surface(at):
            return super().mousePressEvent(event)
        if event.button() == _Button.LeftButton:
            self._drag_from, self._drag_to = at, None
            self._drag_view = self.chart._chart.gesture_start_view
        elif event.button() == _Button.RightButton:
            self._band_from, self._band_to = at, at
        else:
            return super().mousePressEvent(event)
        self._hover_at = None
        self.update()
        event.accept()

    def mouseMoveEvent(self, event: QtGui.QMouseEvent) -> None:
        if not self._interactive:
            return super().mouseMoveEvent(event)
        at = event.position()
        if self._drag_from is not None:
            self._drag_to = at
            self._queue_flush()
        elif self._band_from is not None:
            self._band_to = at
        else:
            self._hover_at = at if self._on_surface(at) else None
        self.update()
        event.accept()

    def mouseReleaseEvent(self, event: QtGui.QMouseEvent) -> None:
        if not self._interactive:
            return super().mouseReleaseEvent(event)
        at = event.position()
        if event.button() == _Button.LeftButton and self._drag_from is not None:
            if at != self._drag_from:
                self._drag_to = at
                self._flush()
            self._drag_from = self._drag_to = None
        elif event.button() == _Button.RightButton and self._band_from is not None:
            start, self._band_from, self._band_to = self._band_from, None, None
            self._try(lambda: self.chart._gesture("band", start.x(), start.y(), at.x(), at.y()))
        else:
            return super().mouseReleaseEvent(event)
        self._hover_at = at if self._on_surface(at) else None
        self.update()
        event.accept()

    def mouseDoubleClickEvent(self, event: QtGui.QMouseEvent) -> None:
        if not self._interactive or event.button() != _Button.LeftButton or not self._on_surface(event.position()):
            return super().mouseDoubleClickEvent(event)
        self._drag_from = self._drag_to = None
        self._try(self.chart.auto_view)
        event.accept()

    def leaveEvent(self, event: QtCore.QEvent) -> None:
        self._hover_at = None
        self.update()
        super().leaveEvent(event)

    def keyPressEvent(self, event: QtGui.QKeyEvent) -> None:
        if not self._interactive:
            return super().keyPressEvent(event)
        key = event.key()
        if key == _Key.Key_Home:
            self._try(self.chart.auto_view)
        elif key in _KEYS:
            self._try(lambda: self.chart._gesture("key", _KEYS[key]))
        else:
            return super().keyPressEvent(event)
        event.accept()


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
