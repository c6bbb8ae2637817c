"""The peers of exploring a large table, as their users run them: every row fetched into the
client first, then

  pyqtgraph   setData on a PlotWidget with its settings for large data (clipToView, peak
              downsampling) and the widget rendered to an image; a zoom step is setXRange
              to 1 % of the range and the render;
  resampler   plotly-resampler's way: the rows in numpy, the view's rows found by binary
              search and reduced to the lowest and highest of equal-count buckets
              (n_out = 1000, its default); a zoom step is the same for 1 % of the range.
              Its pictures are drawn in a browser, which is not here: the measures without
              "drawn" are the reduction alone, and those with it add the kept points drawn
              by a pyqtgraph widget and rendered to an image, in place of the browser.

The first picture is the fetch and the rest; each run fetches again. A zoom step goes from
the whole view to a 1 % window at a different place each run, as scripts/bench-explore's
zooms of ours do. Prints one line a measure (fetch is the rows into numpy alone), its name,
then the median, least and most milliseconds; then the process's peak resident memory.

usage: explore_peers.py (pyqtgraph | resampler) (sqlite FILE | postgresql CONNINFO) QUERY RUNS
"""

import os
import resource
import sys
import time

import numpy as np


def fetch(source, location, query):
    # As a user of either peer reads a table: every row through the database's own Python
    # module, then into numpy.
    if source == "sqlite":
        import sqlite3

        connection = sqlite3.connect(location)
    else:
        import psycopg2

        connection = psycopg2.connect(location)
    try:
        cursor = connection.cursor()
        cursor.execute(query)
        rows = np.array(cursor.fetchall(), dtype=np.float64)
    finally:
        connection.close()
    return rows[:, 0].copy(), rows[:, 1].copy()


def min_max_buckets(x, y, start, end, n_out=1000):
    """The rows of x in [start, end] reduced as plotly-resampler's MinMaxAggregator does:
    equal-count buckets, the lowest and highest y of each, in x order."""
    first, last = int(np.searchsorted(x, start, side="left")), int(np.searchsorted(x, end, side="right"))
    xs, ys = x[first:last], y[first:last]
    if len(xs) <= n_out:
        return xs, ys
    buckets = n_out // 2
    size = len(xs) // buckets
    shaped = ys[: size * buckets].reshape(buckets, size)
    offsets = np.arange(buckets) * size
    kept = np.unique(
        np.concatenate(
            ([0], shaped.argmin(axis=1) + offsets, shaped.argmax(axis=1) + offsets, np.arange(size * buckets, len(xs)))
        )
    )
    return xs[kept], ys[kept]


def windows(x, runs):
    # The peers find a view's rows by binary search: the query must give them in x order.
    assert np.all(np.diff(x) >= 0), "the rows are not in x order"
    width = x[-1] - x[0]
    return [x[0] + width * (0.05 + 0.89 * i / max(1, runs - 1)) for i in range(runs)], width / 100


def offscreen_app():
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    os.environ.setdefault("PYQTGRAPH_QT_LIB", "PyQt6")
    import pyqtgraph as pg

    return pg, pg.mkQApp()


def new_widget(pg, app):
    widget = pg.PlotWidget()
    widget.resize(433, 314)
    widget.show()
    app.processEvents()
    return widget


def rendered(widget, app):
    app.processEvents()
    picture = widget.grab().toImage()
    assert picture.width() == 433
    return picture


def run_resampler(source, location, query, runs):
    pg, app = offscreen_app()
    widget = new_widget(pg, app)
    curve = widget.plot()
    measures = {name: [] for name in ("fetch", "first_picture", "first_picture_drawn", "zoom_step", "zoom_step_drawn")}
    starts, width = None, None
    for i in range(runs):
        began = time.perf_counter()
        x, y = fetch(source, location, query)
        measures["fetch"].append(time.perf_counter() - began)
        shown = min_max_buckets(x, y, x[0], x[-1])
        measures["first_picture"].append(time.perf_counter() - began)
        curve.setData(*shown)
        widget.setXRange(x[0], x[-1], padding=0)
        rendered(widget, app)
        measures["first_picture_drawn"].append(time.perf_counter() - began)
        if starts is None:
            starts, width = windows(x, runs)
        began = time.perf_counter()
        shown = min_max_buckets(x, y, starts[i], starts[i] + width)
        measures["zoom_step"].append(time.perf_counter() - began)
        assert len(shown[0]) > 2
        curve.setData(*shown)
        widget.setXRange(starts[i], starts[i] + width, padding=0)
        rendered(widget, app)
        measures["zoom_step_drawn"].append(time.perf_counter() - began)
        del x, y, shown
    return measures


def run_pyqtgraph(source, location, query, runs):
    pg, app = offscreen_app()
    measures = {name: [] for name in ("fetch", "first_picture", "zoom_step")}
    starts, width = None, None
    for i in range(runs):
        widget = new_widget(pg, app)
        began = time.perf_counter()
        x, y = fetch(source, location, query)
        measures["fetch"].append(time.perf_counter() - began)
        curve = widget.plot()
        curve.setClipToView(True)
        curve.setDownsampling(auto=True, method="peak")
        curve.setData(x, y)
        rendered(widget, app)
        measures["first_picture"].append(time.perf_counter() - began)
        if starts is None:
            starts, width = windows(x, runs)
        began = time.perf_counter()
        widget.setXRange(starts[i], starts[i] + width, padding=0)
        rendered(widget, app)
        measures["zoom_step"].append(time.perf_counter() - began)
        widget.close()
        widget.deleteLater()
        del curve, x, y
        app.processEvents()
    return measures


def figures(seconds):
    ms = sorted(s * 1000 for s in seconds)
    return "%.2f %.2f %.2f" % (ms[len(ms) // 2], ms[0], ms[-1])


def main():
    if len(sys.argv) != 6 or sys.argv[1] not in ("pyqtgraph", "resampler") or sys.argv[2] not in ("sqlite", "postgresql"):
        sys.exit(__doc__.strip().splitlines()[-1])
    peer, source, location, query, runs = sys.argv[1:6]
    run = run_pyqtgraph if peer == "pyqtgraph" else run_resampler
    for name, seconds in run(source, location, query, max(1, int(runs))).items():
        print(name, figures(seconds))
    print("peak_rss_kib", resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)


if __name__ == "__main__":
    main()
