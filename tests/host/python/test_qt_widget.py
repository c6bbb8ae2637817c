"""tessil.qt.ChartWidget on Qt's offscreen platform: the picture it paints, its size, and tessil.show."""

import io
import math
import os
import subprocess
import sys

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

import numpy as np  # noqa: E402
import pytest  # noqa: E402
from PIL import Image  # noqa: E402
from PyQt6 import QtCore, QtGui, QtWidgets  # noqa: E402
from PyQt6.QtTest import QTest  # noqa: E402

import tessil  # noqa: E402
from tessil.qt import ChartWidget  # noqa: E402


@pytest.fixture(scope="module")
def app():
    return QtWidgets.QApplication.instance() or QtWidgets.QApplication(["tessil-tests"])


def scale_of(widget):
    return min(max(math.ceil(widget.devicePixelRatioF()), 1), 4)


def picture(chart, scale=1):
    """The chart's own picture, read back from its PNG by an independent decoder, as RGB rows."""
    return np.asarray(Image.open(io.BytesIO(chart.to_png(scale))).convert("RGB"))


def grabbed(widget):
    """What the widget paints, as RGB rows at its device pixels."""
    image = widget.grab().toImage().convertToFormat(widget.grab().toImage().Format.Format_RGB32)
    pixels = np.frombuffer(image.constBits().asstring(image.sizeInBytes()), dtype=np.uint32)
    pixels = pixels.reshape(image.height(), image.bytesPerLine() // 4)[:, : image.width()]
    return np.stack([(pixels >> 16) & 0xFF, (pixels >> 8) & 0xFF, pixels & 0xFF], axis=-1).astype(np.uint8)


class PaintCounter(QtCore.QObject):
    def __init__(self, widget):
        super().__init__()
        self.count = 0
        widget.installEventFilter(self)

    def eventFilter(self, watched, event):
        if event.type() == QtCore.QEvent.Type.Paint:
            self.count += 1
        return False


def shown(widget):
    widget.show()
    assert QtWidgets.QApplication.instance() is not None
    for _ in range(50):
        QtWidgets.QApplication.processEvents()
        if widget.isVisible() and widget.windowHandle() is not None and widget.windowHandle().isExposed():
            break
    return widget


@pytest.fixture
def chart():
    return tessil.Chart(300, 200, title="Lecturas").plot([0, 1, 2, 3, 4], [0, 5, 2, 8, 3])


def test_the_widget_paints_its_chart_at_its_size_and_pixel_ratio(app, chart):
    widget = shown(ChartWidget(chart))
    assert widget.chart is chart
    assert (widget.width(), widget.height()) == (300, 200)
    scale = scale_of(widget)
    assert (grabbed(widget) == picture(chart, scale)).all()
    widget.resize(420, 260)
    app.processEvents()
    assert chart.size == (420, 260)
    assert (grabbed(widget) == picture(chart, scale)).all()


def test_every_change_of_the_chart_repaints_the_widget_and_a_reading_does_not(app, chart):
    widget = shown(ChartWidget(chart))
    counter = PaintCounter(widget)
    changes = {
        "plot": lambda: chart.plot([0, 1, 2], [3, 1, 4]),
        "title": lambda: setattr(chart, "title", "Otra"),
        "member": lambda: chart.control.setShowGrid(1),
        "view": lambda: chart.set_view(0.5, 1.5, 0, 5),
        "failed view": lambda: pytest.raises(tessil.InvalidPropertyValue, chart.set_view, 1, 0, 0, 1),
    }
    for name, change in changes.items():
        app.processEvents()
        counter.count = 0
        change()
        app.processEvents()
        assert counter.count >= 1, name
        assert (grabbed(widget) == picture(chart, scale_of(widget))).all(), name
    app.processEvents()
    counter.count = 0
    assert (chart.xlabel, chart.grid, chart.view, chart.size) == ("", True, (0.5, 1.5, 0, 5), (300, 200))
    app.processEvents()
    assert counter.count == 0


def test_a_widget_makes_its_own_chart_or_takes_another_at_its_own_size(app, chart):
    widget = shown(ChartWidget())
    assert isinstance(widget.chart, tessil.Chart)
    widget.resize(350, 250)
    widget.chart = chart
    app.processEvents()
    assert chart.size == (350, 250)
    assert (grabbed(widget) == picture(chart, scale_of(widget))).all()
    with pytest.raises(TypeError):
        widget.chart = tessil.Dispatch("tessil.Curvetta")
    # A widget whose Qt side is gone no longer hears of the chart, and the chart still draws.
    widget.deleteLater()
    app.processEvents(QtCore.QEventLoop.ProcessEventsFlag.AllEvents)
    QtCore.QCoreApplication.sendPostedEvents(None, QtCore.QEvent.Type.DeferredDelete.value)
    chart.plot([0, 1], [1, 0])
    assert chart.extents.max_x == 1.0


def test_show_returns_the_widget_while_an_application_runs(app, chart):
    widget = tessil.show(chart)
    assert isinstance(widget, ChartWidget) and widget.isVisible() and widget.chart is chart
    assert widget.windowTitle() == "Lecturas"
    widget.close()


def run_python(code):
    environment = {**os.environ, "QT_QPA_PLATFORM": "offscreen"}
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=environment, timeout=120)
    assert run.returncode == 0, run.stderr
    return run.stdout


def test_show_without_an_application_runs_one_until_the_window_is_closed():
    out = run_python(
        "import threading, time\n"
        "from PyQt6 import QtCore, QtWidgets\n"
        "import tessil\n"
        "def close_when_shown():\n"
        "    while QtWidgets.QApplication.instance() is None: time.sleep(0.01)\n"
        "    QtCore.QMetaObject.invokeMethod(QtWidgets.QApplication.instance(), 'closeAllWindows',\n"
        "                                    QtCore.Qt.ConnectionType.QueuedConnection)\n"
        "threading.Thread(target=close_when_shown, daemon=True).start()\n"
        "chart = tessil.Chart(200, 150).plot([0, 1], [0, 1])\n"
        "print(tessil.show(chart), chart.size)\n"
    )
    assert out == "None (200, 150)\n"


def test_the_package_imports_without_pyqt6_and_show_says_what_it_needs():
    out = run_python(
        "import sys\n"
        "sys.modules['PyQt6'] = None\n"
        "import tessil\n"
        "chart = tessil.Chart().plot([0, 1], [0, 1])\n"
        "try:\n"
        "    tessil.show(chart)\n"
        "except ImportError as error:\n"
        "    print(error)\n"
    )
    assert out.startswith("tessil.show needs PyQt6 (Debian's python3-pyqt6)")
    assert "PyQt6" not in run_python("import sys, tessil; print(sorted(m for m in sys.modules if m.startswith('PyQt')))")


# The gestures, as synthetic events sent straight to the widget.

Type, Button, Modifier, Key = QtCore.QEvent.Type, QtCore.Qt.MouseButton, QtCore.Qt.KeyboardModifier, QtCore.Qt.Key
DATA = ([0, 1, 2, 3, 4], [0, 5, 2, 8, 3])
# What a plot of DATA shows: its extents, the largest y raised by 10.
START = (0.0, 4.0, 0.0, 18.0)


def mouse(widget, kind, x, y, button=Button.NoButton, buttons=Button.NoButton):
    at = QtCore.QPointF(x, y)
    QtWidgets.QApplication.sendEvent(
        widget, QtGui.QMouseEvent(kind, at, widget.mapToGlobal(at), button, buttons, Modifier.NoModifier))


def wheel(widget, x, y, notches, modifiers=Modifier.NoModifier):
    at = QtCore.QPointF(x, y)
    QtWidgets.QApplication.sendEvent(widget, QtGui.QWheelEvent(
        at, widget.mapToGlobal(at), QtCore.QPoint(), QtCore.QPoint(0, round(120 * notches)), Button.NoButton,
        modifiers, QtCore.Qt.ScrollPhase.NoScrollPhase, False))


def drag(widget, button, start, end):
    mouse(widget, Type.MouseButtonPress, *start, button, button)
    mouse(widget, Type.MouseMove, *end, Button.NoButton, button)
    mouse(widget, Type.MouseButtonRelease, *end, button, Button.NoButton)


def key(widget, which, modifiers=Modifier.NoModifier):
    QTest.keyClick(widget, which, modifiers)


def zoomed(low, high, factor, share):
    """low..high zoomed by factor around the point `share` of the way along it."""
    width = (high - low) / factor
    new_low = low + (high - low) * share - width * share
    return new_low, new_low + width


def shown_view_picture(view):
    """The picture of DATA drawn through `view`, by a chart of its own."""
    reference = tessil.Chart(400, 300).plot(*DATA)
    reference.set_view(*view)
    return reference


@pytest.fixture
def explored(app):
    widget = shown(ChartWidget(tessil.Chart(400, 300).plot(*DATA)))
    assert widget.chart.view == START
    return widget


def surface_of(widget):
    return widget.chart.plot_area


def gesture_cases():
    # Each: a name, the gesture on (widget, left, top, width, height) of the plot, and the
    # view it leads to from START, worked out here from the rule each gesture follows.
    return [
        ("wheel x", lambda g, l, t, w, h: wheel(g, l + w / 4, t + h / 2, 1),
         lambda w, h: (*zoomed(0, 4, 1.25, 0.25), 0, 18)),
        ("wheel out", lambda g, l, t, w, h: wheel(g, l + w / 4, t + h / 2, -1),
         lambda w, h: (*zoomed(0, 4, 1 / 1.25, 0.25), 0, 18)),
        ("shift wheel y", lambda g, l, t, w, h: wheel(g, l + w / 4, t + h / 4, 1, Modifier.ShiftModifier),
         lambda w, h: (0, 4, *zoomed(0, 18, 1.25, 0.75))),
        ("ctrl wheel both", lambda g, l, t, w, h: wheel(g, l + w / 2, t + h / 2, 2, Modifier.ControlModifier),
         lambda w, h: (*zoomed(0, 4, 1.25**2, 0.5), *zoomed(0, 18, 1.25**2, 0.5))),
        ("left drag pans", lambda g, l, t, w, h: drag(g, Button.LeftButton, (l + 100, t + 50), (l + 140, t + 29)),
         lambda w, h: (-4 * 40 / w, 4 - 4 * 40 / w, 18 * -21 / h, 18 + 18 * -21 / h)),
        ("right drag zooms to the band",
         lambda g, l, t, w, h: drag(g, Button.RightButton, (l + w / 2, t + h / 2), (l + w / 4, t)),
         lambda w, h: (1, 2, 9, 18)),
        ("+ zooms both", lambda g, l, t, w, h: key(g, Key.Key_Plus),
         lambda w, h: (*zoomed(0, 4, 1.5, 0.5), *zoomed(0, 18, 1.5, 0.5))),
        ("-", lambda g, l, t, w, h: key(g, Key.Key_Minus),
         lambda w, h: (*zoomed(0, 4, 1 / 1.5, 0.5), *zoomed(0, 18, 1 / 1.5, 0.5))),
        ("a band past the plot is held to it",
         lambda g, l, t, w, h: drag(g, Button.RightButton, (l + w / 2, t + h + 30), (l + w + 30, t + h / 2)),
         lambda w, h: (2, 4, 0, 9)),
        ("left arrow shows smaller x", lambda g, l, t, w, h: key(g, Key.Key_Left), lambda w, h: (-0.4, 3.6, 0, 18)),
        ("right arrow", lambda g, l, t, w, h: key(g, Key.Key_Right), lambda w, h: (0.4, 4.4, 0, 18)),
        ("up arrow shows larger y", lambda g, l, t, w, h: key(g, Key.Key_Up), lambda w, h: (0, 4, 1.8, 19.8)),
        ("down arrow", lambda g, l, t, w, h: key(g, Key.Key_Down), lambda w, h: (0, 4, -1.8, 16.2)),
    ]


@pytest.mark.parametrize("name, gesture, expected", gesture_cases(), ids=[case[0] for case in gesture_cases()])
def test_each_gesture_sets_the_view_it_names_and_the_widget_shows_it(app, explored, name, gesture, expected):
    left, top, width, height = surface_of(explored)
    gesture(explored, left, top, width, height)
    app.processEvents()
    assert explored.chart.view == pytest.approx(expected(width, height), rel=1e-9, abs=1e-9)
    QtWidgets.QApplication.sendEvent(explored, QtCore.QEvent(Type.Leave))
    assert (grabbed(explored) == picture(shown_view_picture(explored.chart.view), scale_of(explored))).all()


def test_a_double_click_and_home_show_the_data_again(app, explored):
    left, top, width, height = surface_of(explored)
    for back in (lambda: QTest.mouseDClick(explored, Button.LeftButton, pos=QtCore.QPoint(left + 10, top + 10)),
                 lambda: key(explored, Key.Key_Home)):
        key(explored, Key.Key_Plus)
        assert explored.chart.view != START
        back()
        app.processEvents()
        assert explored.chart.view == START
        QtWidgets.QApplication.sendEvent(explored, QtCore.QEvent(Type.Leave))
        reference = tessil.Chart(400, 300).plot(*DATA).auto_view()
        assert (grabbed(explored) == picture(reference, scale_of(explored))).all()


def test_a_band_too_small_and_gestures_on_an_empty_chart_change_nothing(app, explored):
    left, top, width, height = surface_of(explored)
    drag(explored, Button.RightButton, (left + 10, top + 10), (left + 12, top + 60))
    app.processEvents()
    assert explored.chart.view == START
    empty = shown(ChartWidget(tessil.Chart(400, 300)))
    wheel(empty, left + 20, top + 20, 1)
    drag(empty, Button.LeftButton, (left + 20, top + 20), (left + 50, top + 40))
    key(empty, Key.Key_Plus)
    app.processEvents()
    assert empty.chart.view == (0, 0, 0, 0) and empty.status == ""


def counting(chart, monkeypatch, *names):
    calls = []
    for name in names:
        original = getattr(chart, name)

        def counted(*arguments, _name=name, _original=original):
            calls.append(_name)
            return _original(*arguments)

        monkeypatch.setattr(chart, name, counted)
    return calls


def test_wheel_turns_and_drag_motion_that_arrive_together_are_one_redraw(app, explored, monkeypatch):
    left, top, width, height = surface_of(explored)
    # Every gesture ends in the chart's set_view: one call, one redraw.
    calls = counting(explored.chart, monkeypatch, "set_view")
    for _ in range(1000):
        wheel(explored, left + width / 4, top + height / 2, 0.1)
    app.processEvents()
    assert calls == ["set_view"]
    assert explored.chart.view == pytest.approx((*zoomed(0, 4, 1.25**100, 0.25), 0, 18), rel=1e-9)
    # Another axis is another zoom, after the one waiting.
    calls.clear()
    wheel(explored, left + width / 4, top + height / 2, 1)
    wheel(explored, left + width / 4, top + height / 2, 1, Modifier.ShiftModifier)
    app.processEvents()
    assert calls == ["set_view", "set_view"]
    before = explored.chart.view
    calls.clear()
    mouse(explored, Type.MouseButtonPress, left + 10, top + 10, Button.LeftButton, Button.LeftButton)
    for step in range(1, 31):
        mouse(explored, Type.MouseMove, left + 10 + step, top + 10, Button.NoButton, Button.LeftButton)
    app.processEvents()
    mouse(explored, Type.MouseButtonRelease, left + 40, top + 10, Button.LeftButton, Button.NoButton)
    assert calls == ["set_view"]
    shift = (before.max_x - before.min_x) * 30 / width
    assert explored.chart.view == pytest.approx((before.min_x - shift, before.max_x - shift, before.min_y, before.max_y),
                                                rel=1e-9)


def colour_at(image, x, y):
    return tuple(int(c) for c in image[round(y), round(x)])


def colour_near(image, x, y, s):
    """The colours within a pixel of the widget's (x, y), at its device-pixel ratio s."""
    return {colour_at(image, (x + dx) * s + ds, (y + dy) * s + ds)
            for dx in (-1, 0, 1) for dy in (-1, 0, 1) for ds in range(s)}


def test_hovering_draws_a_crosshair_through_the_nearest_point_and_labels_it_until_the_cursor_leaves(app, explored):
    left, top, width, height = surface_of(explored)
    s = scale_of(explored)
    plain = grabbed(explored)
    # Beside the point (1, 5): where the plot draws it, worked out from the view.
    px, py = left + width / 4, top + (1 - 5 / 18) * height
    mouse(explored, Type.MouseMove, px + 6, py + 4)
    app.processEvents()
    assert explored.hover_text == "x = 1  y = 5"
    hovered = grabbed(explored)
    assert (96, 96, 96) in colour_near(hovered, left + 3, py, s)
    assert (96, 96, 96) in colour_near(hovered, px, top + height - 3, s)
    # The label's box, below and right of the point.
    assert colour_at(hovered, (px + 12) * s, (py + 12) * s) == (255, 255, 225)
    assert (hovered[: (top - 1) * s] == plain[: (top - 1) * s]).all()  # nothing above the plot
    QtWidgets.QApplication.sendEvent(explored, QtCore.QEvent(Type.Leave))
    assert explored.hover_text == ""
    assert (grabbed(explored) == plain).all()


def test_the_hover_names_the_series_and_writes_x_as_an_instant_on_a_time_axis(app):
    import datetime

    moments = [datetime.datetime(2027, 1, 3, hour, tzinfo=datetime.timezone.utc) for hour in (0, 6, 12)]
    chart = tessil.Chart(400, 300).plot(moments, [1, 3, 2], label="norte")
    widget = shown(ChartWidget(chart))
    left, top, width, height = surface_of(widget)
    view = chart.view
    seconds = moments[1].timestamp()
    px = left + (seconds - view.min_x) / (view.max_x - view.min_x) * width
    py = top + (view.max_y - 3) / (view.max_y - view.min_y) * height
    mouse(widget, Type.MouseMove, px + 2, py + 2)
    assert widget.hover_text == "norte  x = 2027-01-03 06:00:00  y = 3"


def test_a_widget_not_interactive_shows_the_chart_as_it_is(app, explored):
    left, top, width, height = surface_of(explored)
    explored.set_interactive(False)
    assert not explored.is_interactive()
    plain = grabbed(explored)
    mouse(explored, Type.MouseMove, left + 50, top + 50)
    wheel(explored, left + 50, top + 50, 1)
    drag(explored, Button.LeftButton, (left + 50, top + 50), (left + 90, top + 70))
    key(explored, Key.Key_Plus)
    app.processEvents()
    assert explored.chart.view == START and explored.hover_text == ""
    assert (grabbed(explored) == plain).all()
    explored.set_interactive(True)
    key(explored, Key.Key_Plus)
    assert explored.chart.view != START


def test_a_refused_gesture_writes_its_error_in_the_status_line_until_one_works(app, explored, monkeypatch):
    s = scale_of(explored)

    def refused(*arguments):
        raise tessil.Overflow(6, "Overflow: the view cannot be drawn")

    monkeypatch.setattr(explored.chart, "set_view", refused)
    key(explored, Key.Key_Plus)
    app.processEvents()
    assert explored.status == "error 6: Overflow: the view cannot be drawn"
    assert explored.chart.view == START
    assert colour_at(grabbed(explored), 1 * s, (explored.height() - 2) * s) == (250, 230, 200)
    monkeypatch.undo()
    key(explored, Key.Key_Plus)
    app.processEvents()
    assert explored.status == ""
    assert (grabbed(explored) == picture(explored.chart, s)).all()


def test_a_widget_shows_the_rows_a_followed_query_gains(app, sqlite_file):
    import sqlite3

    path = sqlite_file("CREATE TABLE r (t INTEGER, v REAL); INSERT INTO r VALUES (0, 1), (1000, 3), (2000, 2);")
    chart = tessil.Chart(400, 300).plot_sqlite(path, "SELECT t, v FROM r", reduce=True)
    widget = shown(ChartWidget(chart))
    chart.follow(0.01)
    with sqlite3.connect(path) as db:
        db.execute("INSERT INTO r VALUES (3000, 9), (4000, 4)")
    db.close()
    for _ in range(200):
        QTest.qWait(10)
        if chart.extents.max_x == 4.0:
            break
    assert chart.extents == (4.0, 0.0, 19.0, 1.0)
    app.processEvents()
    assert (grabbed(widget) == picture(chart, scale_of(widget))).all()
    chart.stop_following()


# A chart that keeps its query: each view read on a thread of its own.

QUERY = "SELECT t, v FROM r ORDER BY t"


@pytest.fixture
def readings(sqlite_file):
    rows = ",".join(f"({i * 500}, {(i * 7919) % 1000 / 10})" for i in range(20000))
    return sqlite_file(f"CREATE TABLE r (t INTEGER, v REAL); INSERT INTO r VALUES {rows}; CREATE INDEX r_t ON r (t);")


def settled(widget, before):
    """Runs the event loop until the widget's chart shows a view other than `before` (two seconds at most)."""
    for _ in range(200):
        QTest.qWait(10)
        if widget.chart.view != before:
            break
    return widget.chart.view


def test_a_query_charts_views_are_read_off_the_gui_thread_and_only_the_newest_is_drawn(app, readings, monkeypatch):
    widget = shown(ChartWidget(tessil.Chart(400, 300).plot_sqlite(readings, QUERY, reduce=True)))
    start = widget.chart.view
    left, top, width, height = surface_of(widget)
    drawn = counting(widget.chart, monkeypatch, "_show_view", "set_view")
    # Two turns at two places in one go: the first is read, then the second's view (from the
    # first's) is asked for, and the first read is dropped.
    wheel(widget, left + width / 4, top + height / 2, 5)
    wheel(widget, left + width * 3 / 4, top + height / 2, 5)
    view = settled(widget, start)
    assert drawn == ["_show_view"]
    first = zoomed(start.min_x, start.max_x, 1.25**5, 0.25)
    assert view == pytest.approx((*zoomed(*first, 1.25**5, 0.75), start.min_y, start.max_y), rel=1e-9)
    reference = tessil.Chart(400, 300).plot_sqlite(readings, QUERY, reduce=True)
    reference.set_view(*view)
    QtWidgets.QApplication.sendEvent(widget, QtCore.QEvent(Type.Leave))
    assert (grabbed(widget) == picture(reference, scale_of(widget))).all()


def test_a_failed_read_keeps_the_picture_says_so_and_the_next_view_reads_again(app, readings, tmp_path):
    import shutil

    widget = shown(ChartWidget(tessil.Chart(400, 300).plot_sqlite(readings, QUERY, reduce=True)))
    start = widget.chart.view
    moved = str(tmp_path / "away.sqlite")
    shutil.move(readings, moved)
    key(widget, Key.Key_Plus)
    for _ in range(200):
        QTest.qWait(10)
        if widget.status:
            break
    assert widget.status.startswith("error 3146:")
    assert widget.chart.view == start
    s = scale_of(widget)
    assert colour_at(grabbed(widget), 1 * s, (widget.height() - 2) * s) == (250, 230, 200)
    shutil.move(moved, readings)
    key(widget, Key.Key_Plus)
    settled(widget, start)
    assert widget.status == "" and widget.chart.view != start


class Source:
    """4000 readings of a sine read through the view src, which can be made endless (a read of
    it runs until it is cancelled). The file is in write-ahead mode, so src changes under a read
    that runs, and a connection of its own tells whether a read runs."""

    QUERY = "SELECT x, y FROM src"

    def __init__(self, sqlite_file):
        import sqlite3

        rows = ",".join(f"({i}, {math.sin(i * 0.01) * 50})" for i in range(4000))
        self.path = sqlite_file("PRAGMA journal_mode = WAL; CREATE TABLE t (x INTEGER, y REAL); "
                                f"CREATE INDEX t_x ON t (x); INSERT INTO t VALUES {rows}; "
                                "CREATE VIEW src AS SELECT x, y FROM t;", "source.sqlite")
        self.probe = sqlite3.connect(self.path, isolation_level=None)

    def chart(self, width, height):
        return tessil.Chart(width, height).plot_sqlite(self.path, self.QUERY, reduce=True)

    def endless(self):
        self.probe.executescript("DROP VIEW src; CREATE VIEW src AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                                 "SELECT n + 1 FROM c) SELECT t.x, t.y FROM c, t WHERE t.rowid = 1 + c.n % 4000;")

    def fast(self):
        self.probe.executescript("DROP VIEW src; CREATE VIEW src AS SELECT x, y FROM t;")

    def a_read_runs(self):
        # A read under way holds a snapshot older than what is written now: a checkpoint that
        # empties the log then cannot finish.
        self.probe.execute("CREATE TABLE IF NOT EXISTS written (n)")
        self.probe.execute("INSERT INTO written VALUES (1)")
        return self.probe.execute("PRAGMA wal_checkpoint(TRUNCATE)").fetchone()[0] != 0


@pytest.fixture
def source(sqlite_file):
    made = Source(sqlite_file)
    yield made
    made.probe.close()


def waited_for(condition):
    for _ in range(500):
        if condition():
            return True
        QTest.qWait(10)
    return False


def surface_picture(chart):
    left, top, width, height = chart.plot_area
    return picture(chart)[top: top + height, left: left + width]


def test_a_resize_reads_the_view_again_on_a_worker_for_the_new_width(app, source):
    widget = shown(ChartWidget(source.chart(400, 300)))
    chart = widget.chart
    # Every row in view, about eleven a pixel column: rows read for the old columns miss some.
    view = (0.0, 3999.0, -60.0, 60.0)
    chart.set_view(*view)
    source.endless()
    started = []
    start_read = widget._start_read
    widget._start_read = lambda *arguments, **named: (started.append(arguments[1]), start_read(*arguments, **named))
    # Read in the event, the endless read would never let the resize return; the widths of
    # one frame are one read.
    for width in range(600, 801, 50):
        widget.resize(width, 500)
    assert waited_for(source.a_read_runs)
    assert chart.view == view and started == [view]
    QTest.qWait(50)

    source.fast()
    widget.resize(820, 500)
    fresh = source.chart(820, 500)
    fresh.set_view(*view)
    assert waited_for(lambda: not source.a_read_runs() and not widget._readers), "the endless read was not cancelled"
    assert chart.view == view and widget.status == ""
    assert (surface_picture(chart) == surface_picture(fresh)).all()

    # A height alone keeps the columns, and a chart at its extents without a view has none.
    widget.resize(820, 400)
    chart.auto_view()
    source.endless()
    widget.resize(700, 400)
    QTest.qWait(50)
    assert not source.a_read_runs() and widget.status == ""


def test_home_reads_the_whole_query_on_a_worker_and_ends_with_the_picture_auto_view_draws(app, source):
    widget = shown(ChartWidget(source.chart(400, 300)))
    chart = widget.chart
    whole = chart.view
    zoomed_in = (1000.0, 1400.0, -60.0, 60.0)
    chart.set_view(*zoomed_in)
    source.endless()
    ticks = []
    timer = QtCore.QTimer(widget)
    timer.timeout.connect(lambda: ticks.append(1))
    timer.start(5)
    key(widget, Key.Key_Home)
    assert waited_for(source.a_read_runs)
    ticks.clear()
    QTest.qWait(100)
    timer.stop()
    # The event loop ran while the whole query was read, and the view waits for its rows.
    assert len(ticks) >= 5 and chart.view == zoomed_in

    source.fast()
    QTest.mouseDClick(widget, Button.LeftButton, pos=QtCore.QPoint(200, 150))
    assert waited_for(lambda: chart.view == whole and not source.a_read_runs())
    assert widget.status == ""
    home = chart.to_png()
    chart.auto_view()
    assert chart.to_png() == home
    # At its extents without a view, Home has nothing to read.
    source.endless()
    key(widget, Key.Key_Home)
    QTest.qWait(50)
    assert not source.a_read_runs()
