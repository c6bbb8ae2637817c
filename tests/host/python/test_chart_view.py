"""tessil.Chart's view and its painting into a caller's buffer."""

import io
import sys

import numpy as np
import pytest
from PIL import Image

import tessil


def decoded(png):
    """An independent decoder's reading of PNG bytes, as rows of RGB pixels."""
    return np.asarray(Image.open(io.BytesIO(png)).convert("RGB"))


def rgb_of(argb):
    """0xAARRGGBB pixels (native order, as paint_into writes them) as rows of RGB, alpha checked opaque."""
    assert (argb >> 24 == 0xFF).all()
    return np.stack([(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF], axis=-1).astype(np.uint8)


@pytest.fixture
def chart():
    return tessil.Chart(300, 200).plot([0, 1, 2, 3], [0, 5, 2, 8])


def test_the_view_is_a_named_tuple_set_and_returned_to_the_extents(chart):
    chart.set_view(0.5, 2.5, -1, 4)
    assert chart.view == tessil.View(0.5, 2.5, -1.0, 4.0)
    assert (chart.view.min_x, chart.view.max_x, chart.view.min_y, chart.view.max_y) == (0.5, 2.5, -1.0, 4.0)
    assert chart.view._fields == ("min_x", "max_x", "min_y", "max_y")
    assert chart.auto_view() is chart
    extents = chart.extents
    assert chart.view == (extents.min_x, extents.max_x, extents.min_y, extents.max_y)


@pytest.mark.parametrize(
    "view, named",
    [((1, 1, 0, 1), "1 >= 1"), ((2, 1, 0, 1), "2 >= 1"), ((0, 1, 3, 3), "3 >= 3"), ((0, float("nan"), 0, 1), "not nan")],
)
def test_a_view_without_width_or_height_is_refused_and_the_view_kept(chart, view, named):
    chart.set_view(0, 3, 0, 10)
    with pytest.raises(tessil.InvalidPropertyValue) as raised:
        chart.set_view(*view)
    assert raised.value.number == 380
    assert named in raised.value.description
    assert chart.view == (0, 3, 0, 10)


def test_paint_into_writes_the_picture_the_png_holds(chart):
    chart.set_view(1, 2, 0, 6)
    for scale in (1, 2):
        width, height = 300 * scale, 200 * scale
        pixels = np.zeros((height, width), dtype=np.uint32)
        chart.paint_into(pixels, width, height, width * 4, scale)
        assert (rgb_of(pixels) == decoded(chart.to_png(scale))).all()


def test_paint_into_fills_a_wider_stride_and_a_smaller_buffer_with_the_top_left_part(chart):
    whole = decoded(chart.to_png())
    # 8 pixels of slack a row, which stay as they were.
    rows = np.full((200, 308), 0x12345678, dtype=np.uint32)
    chart.paint_into(rows, 300, 200, 308 * 4)
    assert (rgb_of(rows[:, :300]) == whole).all()
    assert (rows[:, 300:] == 0x12345678).all()
    corner = bytearray(40 * 30 * 4)
    chart.paint_into(corner, 40, 30, 40 * 4)
    argb = np.frombuffer(corner, dtype=np.uint32 if sys.byteorder == "little" else ">u4").reshape(30, 40)
    assert (rgb_of(argb) == whole[:30, :40]).all()


def test_paint_into_refuses_a_buffer_it_cannot_fill_and_writes_nothing(chart):
    untouched = bytes(300 * 200 * 4)
    too_small = bytearray(untouched[:-4])
    with pytest.raises(tessil.InvalidPropertyValue, match="239996 bytes is smaller than the 240000"):
        chart.paint_into(too_small, 300, 200, 1200)
    assert too_small == untouched[:-4]
    with pytest.raises(tessil.InvalidPropertyValue, match="stride"):
        chart.paint_into(bytearray(untouched), 300, 200, 1198)
    with pytest.raises(tessil.InvalidPropertyValue, match="4-byte boundary"):
        chart.paint_into(memoryview(bytearray(len(untouched) + 1))[1:], 300, 200, 1200)
    with pytest.raises(tessil.InvalidPropertyValue, match="contiguous"):
        chart.paint_into(np.zeros((200, 600), dtype=np.uint32)[:, ::2], 300, 200, 1200)
    with pytest.raises(BufferError):
        chart.paint_into(untouched, 300, 200, 1200)
    with pytest.raises(tessil.InvalidPropertyValue):
        chart.paint_into(bytearray(untouched), 300, 200, 1200, scale=5)


# The gestures for other toolkits: zoom and pan in the chart's pixels, the point under a pixel.


def pixel_of(chart, x, y):
    """Where (x, y) lies on the plot, in pixels from its top-left corner, worked out from the view."""
    _, _, width, height = chart.plot_area
    view = chart.view
    return ((x - view.min_x) / (view.max_x - view.min_x) * width, (view.max_y - y) / (view.max_y - view.min_y) * height)


def data_at(chart, px, py):
    _, _, width, height = chart.plot_area
    view = chart.view
    return (view.min_x + px / width * (view.max_x - view.min_x), view.max_y - py / height * (view.max_y - view.min_y))


@pytest.mark.parametrize(
    "factor, share, axes",
    [(2, (0.5, 0.5), "x"), (2, (0.25, 0.75), "y"), (4, (0.0, 0.0), "both"), (0.5, (1.0, 1.0), "both")],
)
def test_a_zoom_keeps_the_data_under_its_pixel_on_the_axes_it_names(chart, factor, share, axes):
    chart.set_view(0, 3, 0, 10)
    _, _, width, height = chart.plot_area
    around = (share[0] * width, share[1] * height)
    under = data_at(chart, *around)
    before = chart.view
    assert chart.zoom(factor, around=around, axes=axes) is chart
    after = chart.view
    assert data_at(chart, *around) == pytest.approx(under)
    x_factor = factor if axes in ("x", "both") else 1
    y_factor = factor if axes in ("y", "both") else 1
    assert after.max_x - after.min_x == pytest.approx((before.max_x - before.min_x) / x_factor)
    assert after.max_y - after.min_y == pytest.approx((before.max_y - before.min_y) / y_factor)


def test_zoom_without_a_pixel_zooms_x_around_the_plots_centre_of_a_chart_as_plotted(chart):
    # A plot without a label shows its extents, headroom included, until a view is set.
    assert chart.view == (0, 3, 0, 18)
    chart.zoom(2)
    assert chart.view == pytest.approx((0.75, 2.25, 0, 18))


def test_a_zoom_closer_than_doubles_tell_apart_stops_where_the_columns_are_still_distinct(chart):
    chart.set_view(1e6, 1e6 + 1, 0, 10)
    chart.zoom(1e300)
    narrowest = chart.view
    assert narrowest.min_x < narrowest.max_x
    assert narrowest.max_x - narrowest.min_x < 1e-6
    chart.zoom(1e300)
    assert chart.view.max_x - chart.view.min_x == pytest.approx(narrowest.max_x - narrowest.min_x)


def test_pan_moves_the_view_with_the_data_dragged_by_pixels(chart):
    chart.set_view(0, 3, 0, 10)
    left, top, width, height = chart.plot_area
    assert chart.pan(width / 3, -height / 10) is chart
    assert chart.view == pytest.approx((-1, 2, -1, 9))
    chart.pan(1e307, 0)  # past the finite numbers: kept
    assert chart.view == pytest.approx((-1, 2, -1, 9))


def test_nearest_point_is_the_point_drawn_nearest_a_pixel_in_data_units_with_its_series():
    chart = tessil.Chart(300, 200, gaps=True)
    chart.plot([0, 1, 2, 3], [0, 5, 2, 8], label="norte")
    chart.plot([0, 1, 2, 3], [9, float("nan"), 9, 1], label="sur")
    chart.set_view(0, 3, 0, 10)
    px, py = pixel_of(chart, 1, 5)
    assert chart.nearest_point(px + 2, py - 3) == tessil.NearestPoint(1.0, 5.0, "norte")
    assert chart.nearest_point(*pixel_of(chart, 3, 1.2)).series_name == "sur"
    # The gap of "sur" at x = 1 is never found: its neighbour is.
    found = chart.nearest_point(*pixel_of(chart, 1.4, 9.5))
    assert (found.x, found.y, found.series_name) == (2.0, 9.0, "sur")
    # Any pixel has a nearest point, on the plot or off it.
    assert chart.nearest_point(-500, -500) == (0.0, 9.0, "sur")
    assert tessil.Chart().nearest_point(10, 10) is None


def test_the_points_found_follow_the_view_and_the_data(chart):
    chart.set_view(0, 3, 0, 10)
    at = pixel_of(chart, 1, 5)
    assert chart.nearest_point(*at) == (1.0, 5.0, "")
    chart.pan(at[0] - pixel_of(chart, 2, 5)[0], 0)  # (2, 2) now lies where (1, 5) was, in x
    assert chart.nearest_point(*at)[:2] == (2.0, 2.0)
    chart.plot([0, 1, 2], [7, 7, 7])
    chart.set_view(0, 3, 0, 10)
    assert chart.nearest_point(*at) == (1.0, 7.0, "")


@pytest.mark.parametrize(
    "call, named",
    [
        (lambda c: c.zoom(0), "not 0"),
        (lambda c: c.zoom(-2), "not -2"),
        (lambda c: c.zoom(float("inf")), "not inf"),
        (lambda c: c.zoom(2, axes="z"), '"z"'),
        (lambda c: c.pan(float("nan"), 0), "(nan, 0.0)"),
        (lambda c: c.nearest_point(1, float("inf")), "not 1, inf"),
    ],
)
def test_a_gesture_it_cannot_make_is_refused_and_the_view_kept(chart, call, named):
    chart.set_view(0, 3, 0, 10)
    with pytest.raises(tessil.InvalidPropertyValue) as raised:
        call(chart)
    assert raised.value.number == 380 and named in raised.value.description
    assert chart.view == (0, 3, 0, 10)


# A query kept as the chart's source: read again for each view, and followed as it grows.


@pytest.fixture
def readings(sqlite_file):
    """An SQLite table of 20,000 readings ordered by time, x in thousandths, with an index on x."""
    rows = ",".join(f"({i * 500}, {(i * 7919) % 1000 / 10})" for i in range(20000))
    return sqlite_file(f"CREATE TABLE r (t INTEGER, v REAL); INSERT INTO r VALUES {rows}; CREATE INDEX r_t ON r (t);")


QUERY = "SELECT t, v FROM r ORDER BY t"


@pytest.mark.parametrize(
    "view",
    [
        (100.1, 9000.3, -5, 120),  # dozens of rows a pixel column
        (5000.2, 5010.2, 0, 100),  # fewer rows than columns
        (3080, 3480, 0, 100),  # two or three rows a pixel column, ending at a row
    ],
)
def test_a_reduced_query_is_read_again_for_a_view_and_draws_what_every_row_draws(readings, view):
    reduced = tessil.Chart(400, 300).plot_sqlite(readings, QUERY, reduce=True)
    every_row = tessil.Chart(400, 300).plot_sqlite(readings, QUERY)
    assert (decoded(reduced.to_png()) == decoded(every_row.to_png())).all()
    reduced.set_view(*view)
    every_row.set_view(*view)
    # Read again: the extents are those of the rows read for the view, which reach a few
    # pixels past each edge (as far as a picture strokes the line) and one row beyond.
    reach = 10 * (view[1] - view[0]) / reduced.plot_area[2] + 0.5
    assert view[0] - reach <= reduced.extents.min_x and reduced.extents.max_x <= view[1] + reach
    assert (decoded(reduced.to_png()) == decoded(every_row.to_png())).all()


def test_a_zoom_of_a_reduced_query_reads_it_again_as_setting_its_view_does(readings):
    zoomed = tessil.Chart(400, 300).plot_sqlite(readings, QUERY, reduce=True)
    zoomed.set_view(2000, 6000, 0, 100)
    zoomed.zoom(10, around=(zoomed.plot_area[2] * 0.3, 0))
    read = tessil.Chart(400, 300).plot_sqlite(readings, QUERY, reduce=True)
    read.set_view(*zoomed.view)
    assert (decoded(zoomed.to_png()) == decoded(read.to_png())).all()


def test_a_resize_reads_the_view_again_for_the_new_width_unless_the_host_will(readings):
    view = (100.1, 9000.3, -5, 120)  # dozens of rows a pixel column: the old columns miss some
    resized, by_host = (tessil.Chart(400, 300).plot_sqlite(readings, QUERY, reduce=True) for _ in range(2))
    for chart in (resized, by_host):
        chart.set_view(*view)
    resized.resize(700, 300)
    by_host.resize(700, 300, read_view=False)
    fresh = tessil.Chart(400, 300).resize(700, 300)
    fresh.set_view(*view)
    fresh.plot_sqlite(readings, QUERY, reduce=True)

    def surface(chart):
        left, top, width, height = chart.plot_area
        return decoded(chart.to_png())[top : top + height, left : left + width]

    assert (surface(resized) == surface(fresh)).all()
    assert not (surface(by_host) == surface(fresh)).all()


def test_a_followed_query_draws_the_rows_added_and_stops_when_asked(sqlite_file):
    import sqlite3

    path = sqlite_file("CREATE TABLE r (t INTEGER, v REAL); INSERT INTO r VALUES (0, 1), (1000, 3), (2000, 2);")
    chart = tessil.Chart(400, 300).plot_sqlite(path, "SELECT t, v FROM r", reduce=True)
    assert not chart.following and not chart.poll()
    assert chart.follow(0.01) is chart and chart.following
    with sqlite3.connect(path) as db:
        db.execute("INSERT INTO r VALUES (3000, 9), (4000, 4)")
    db.close()
    assert chart.poll(2.0)
    assert chart.extents == (4.0, 0.0, 19.0, 1.0)
    chart.stop_following()
    assert not chart.following and not chart.poll()


@pytest.mark.parametrize(
    "call, error, named",
    [
        (lambda c: c.follow(1), tessil.ObjectNotSet, "drawn from"),
        (lambda c: c.plot_sqlite("/nonexistent/readings.sqlite", "SELECT 1, 2").follow(1), tessil.RecordsetSourceError,
         "unable to open"),
        (lambda c: c.follow(float("nan")), tessil.InvalidPropertyValue, "not NaN"),
    ],
)
def test_following_without_a_source_or_a_time_is_refused(call, error, named):
    with pytest.raises(error) as raised:
        call(tessil.Chart(300, 200))
    assert named in raised.value.description


def test_a_postgres_query_is_kept_read_for_a_view_and_followed_as_an_sqlite_one_is(postgres, sqlite_file):
    connection, conninfo = postgres
    rows = [(i * 500, (i * 7919) % 1000 / 10) for i in range(3000)]
    values = ",".join(f"({t}, {v})" for t, v in rows)
    with connection.cursor() as cursor:
        cursor.execute(f"CREATE TABLE r (t bigint, v double precision); INSERT INTO r VALUES {values}")
    path = sqlite_file(f"CREATE TABLE r (t INTEGER, v REAL); INSERT INTO r VALUES {values};")
    on_server = tessil.Chart(400, 300).plot_postgres(conninfo, QUERY, reduce=True)
    in_file = tessil.Chart(400, 300).plot_sqlite(path, QUERY, reduce=True)
    for chart in (on_server, in_file):
        chart.set_view(100.1, 1200.3, -5, 120)
    assert on_server.extents == in_file.extents
    assert (decoded(on_server.to_png()) == decoded(in_file.to_png())).all()
    on_server.auto_view().follow(0.01)
    with connection.cursor() as cursor:
        cursor.execute("INSERT INTO r VALUES (2000000, 50)")
    assert on_server.poll(2.0)
    assert on_server.extents.max_x == 2000.0
