"""tessil.Chart with several series: labels, DataFrames, times, gaps and the chart settings."""

import datetime
import io
import sqlite3

import numpy as np
import pandas as pd
import pytest
from PIL import Image

import tessil


def rgb(chart):
    """The whole control's PNG read back by PIL, as an array of RGB rows."""
    return np.asarray(Image.open(io.BytesIO(chart.to_png())).convert("RGB"))


def captions(chart, labels):
    return [label["caption"] for label in chart.control.dump()[labels]]


def test_labelled_plots_add_series_and_unlabelled_ones_replace_them():
    chart = tessil.Chart().plot([0, 10, 20], [0, 5, 2], label="a").plot([5, 30], [-4, 1], label="b")
    assert chart.labels == ["a", "b"]
    # The extents are the union of every series.
    assert chart.extents == (30.0, 0.0, 15.0, -4.0)
    first, second = (int(chart.control.getSeriesColor(i)) for i in range(2))
    assert first != second
    assert chart.plot([0, 1], [0, 1]).labels == [""]
    assert chart.clear().labels == [] and chart.extents == (0.0, 0.0, 0.0, 0.0)


def test_without_the_new_keywords_the_picture_is_the_one_plot_always_drew():
    # A chart that once had a time axis and several series draws an unlabelled plot as a
    # new chart does, byte for byte.
    fresh = tessil.Chart(title="t").plot([0, 10, 20], [0, 5, 2])
    used = tessil.Chart(title="t").plot(np.array(["2027-01-01", "2027-01-02"], dtype="datetime64[D]"), [1, 2], label="x")
    used.plot([0, 10, 20], [0, 5, 2])
    assert used.to_png() == fresh.to_png()
    assert used.control.dump() == fresh.control.dump()


def test_a_dataframe_gives_one_series_per_column_named_after_it():
    frame = pd.DataFrame({"norte": [1.0, 2, 3], "sur": [4.0, 0, 2], 7: [2.0, 2, 2]}, index=[10, 20, 30])
    chart = tessil.Chart().plot(frame)
    assert chart.labels == ["norte", "sur", "7"]
    assert (chart.extents.max_x, chart.extents.min_x, chart.extents.min_y) == (30.0, 10.0, 0.0)
    against_x = tessil.Chart().plot([0, 1, 2], frame)
    assert (against_x.extents.max_x, against_x.extents.min_x) == (2.0, 0.0)
    with pytest.raises(ValueError, match="columns"):
        tessil.Chart().plot(frame, label="one")


EPOCH_2027 = 1798761600.0  # 2027-01-01T00:00:00Z


@pytest.mark.parametrize(
    "x",
    [
        np.array(["2027-01-01", "2027-01-02"], dtype="datetime64[D]"),
        np.array(["2027-01-01T00:00:00.000", "2027-01-02T00:00:00.000"], dtype="datetime64[ms]"),
        [datetime.datetime(2027, 1, 1), datetime.datetime(2027, 1, 2)],  # naive: UTC
        [
            datetime.datetime(2027, 1, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(hours=1))),
            datetime.datetime(2027, 1, 1, 19, tzinfo=datetime.timezone(datetime.timedelta(hours=-5))),
        ],
        pd.date_range("2027-01-01", periods=2, freq="D"),
        pd.Series(pd.date_range("2027-01-01 01:00", periods=2, freq="D", tz="Europe/Paris")),
    ],
    ids=["datetime64-days", "datetime64-ms", "naive-datetime", "aware-datetime", "pandas-index", "pandas-aware"],
)
def test_times_as_x_give_a_time_axis_in_seconds_since_1970(x):
    chart = tessil.Chart().plot(x, [1, 2])
    assert int(chart.control.getXAxisKind()) == 1
    assert (chart.extents.min_x, chart.extents.max_x) == (EPOCH_2027, EPOCH_2027 + 86400)
    assert captions(chart, "ejex")[0].startswith("2027-01-01")


def test_numbers_after_times_give_the_number_axis_back():
    chart = tessil.Chart().plot(pd.date_range("2027-01-01", periods=3), [1, 2, 3])
    chart.plot([0, 1, 2], [1, 2, 3])
    assert int(chart.control.getXAxisKind()) == 0


# (case, y, the largest y drawn): every case's smallest is 1, and a missing value hides a 9.
GAPPED = [
    ("nan", [1.0, float("nan"), 3.0, 2.0], 3.0),
    ("nan-at-the-ends", [float("nan"), 1.0, 3.0, float("nan")], 3.0),
    ("nan-doubled", [1.0, float("nan"), float("nan"), 2.0], 2.0),
    ("none-in-a-list", [1.0, None, 3.0, 2.0], 3.0),
    ("masked", np.ma.masked_array([1.0, 9.0, 3.0, 2.0], mask=[0, 1, 0, 0]), 3.0),
    ("pandas-na", pd.Series([1.0, pd.NA, 3.0, 2.0], dtype="Float64"), 3.0),
    ("pandas-na-in-a-list", [1.0, pd.NA, 3.0, 2.0], 3.0),
]


@pytest.mark.parametrize("y, top", [case[1:] for case in GAPPED], ids=[case[0] for case in GAPPED])
def test_missing_values_are_gaps_with_gaps_on_and_left_out_of_the_extents(y, top):
    for label in (None, "a"):
        extents = tessil.Chart(gaps=True).plot([0, 1, 2, 3], y, label=label).extents
        # The fixed ticks add their headroom of 10 to the largest y.
        assert (extents.min_y, extents.max_y) == (1.0, top + 10)


@pytest.mark.parametrize(
    "y, error, named",
    [
        ([1.0, float("nan"), 3.0], tessil.Overflow, "y[1] is NaN"),
        (np.ma.masked_array([1.0, 2.0, 3.0], mask=[0, 0, 1]), tessil.InvalidUseOfNull, "y[2] is masked"),
        (pd.Series([1.0, pd.NA, 3.0], dtype="Float64"), tessil.TypeMismatch, "y[1] is a pandas"),
    ],
    ids=["nan", "masked", "pandas-na"],
)
def test_missing_values_stay_errors_naming_them_with_gaps_off(y, error, named):
    with pytest.raises(error, match=named.replace("[", r"\[").replace("]", r"\]")):
        tessil.Chart().plot([0, 1, 2], y)
    with pytest.raises(error):
        tessil.Chart().plot([0, 1, 2], y, label="a")


def test_a_series_of_gaps_alone_is_error_94_and_leaves_the_chart_as_it_was():
    chart = tessil.Chart(gaps=True).plot([0, 1], [1, 2], label="a")
    before = chart.to_png()
    with pytest.raises(tessil.InvalidUseOfNull):
        chart.plot([0, 1], [float("nan"), float("nan")], label="b")
    assert chart.labels == ["a"] and chart.to_png() == before


SETTINGS = [
    ("xlabel", "tiempo", "tiempo"),
    ("ylabel", "°C", "°C"),
    ("legend", True, True),
    ("grid", 1, True),
    ("ticks", "round", "round"),
    ("ticks", "fixed", "fixed"),
    ("logx", True, True),
    ("logy", True, True),
    ("gaps", True, True),
]


@pytest.mark.parametrize("name, value, read", SETTINGS)
def test_each_setting_is_a_keyword_and_a_property_read_back_from_the_control(name, value, read):
    assert getattr(tessil.Chart(**{name: value}), name) == read
    chart = tessil.Chart()
    setattr(chart, name, value)
    assert getattr(chart, name) == read


def test_a_new_chart_reads_the_settings_it_starts_with():
    chart = tessil.Chart()
    assert (chart.xlabel, chart.ylabel, chart.legend, chart.grid, chart.ticks, chart.logx, chart.logy, chart.gaps) == (
        "", "", False, False, "fixed", False, False, False)


def test_bad_settings_are_the_controls_errors():
    with pytest.raises(tessil.InvalidPropertyValue, match="'odd'"):
        tessil.Chart(ticks="odd")
    for axis, x, y in (("logy", [0, 1, 2], [1, 0, 2]), ("logx", [0, 1, 2], [1, 2, 3])):
        chart = tessil.Chart(**{axis: True})
        with pytest.raises(tessil.Error) as raised:
            chart.plot(x, y, label="a")
        assert raised.value.number == 5
        assert "not 0" in str(raised.value)
        assert chart.labels == []


def test_a_log_x_axis_puts_its_ticks_at_the_powers_of_ten():
    chart = tessil.Chart(logx=True, ticks="round").plot([1, 10, 100, 1000], [1, 2, 3, 4], label="a")
    assert captions(chart, "ejex") == ["1", "10", "100", "1000"]
    assert tessil.Chart(logx=True).plot([1, 10, 100, 1000], [1, 2, 3, 4], label="a").extents.min_x == 1.0


def test_round_ticks_grid_legend_and_titles_show_in_the_picture():
    x = np.linspace(0, 10, 50)
    plain = tessil.Chart(400, 300).plot(x, np.sin(x))
    dressed = tessil.Chart(400, 300, xlabel="x", ylabel="y", legend=True, grid=True, ticks="round")
    dressed.plot(x, np.sin(x), label="seno").plot(x, np.cos(x), label="coseno").plot(x, np.sin(x) / 2, label="medio")
    assert captions(dressed, "ejey") == ["-1", "-0.5", "0", "0.5", "1"]
    a, b = rgb(plain), rgb(dressed)
    assert a.shape == b.shape == (300, 400, 3)
    # Three series in three colours, and a grid's light lines, that the plain chart lacks.
    colours = lambda image: {tuple(p) for p in image.reshape(-1, 3)}
    assert len(colours(b) - colours(a)) >= 3


def test_a_long_labelled_series_is_reduced_with_reduce_and_refused_without():
    x = np.linspace(0, 100, 40_000)
    y = np.sin(x) * x
    chart = tessil.Chart().plot([0, 50], [0, 1], label="short")
    with pytest.raises(tessil.Overflow, match="32,767"):
        chart.plot(x, y, label="long")
    assert chart.labels == ["short"]
    chart.plot(x, y, label="long", reduce=True)
    assert chart.labels == ["short", "long"]
    # The reduction keeps every extreme, so the extents are the whole data's.
    assert (chart.extents.max_x, chart.extents.min_x, chart.extents.min_y) == (100.0, 0.0, float(y.min()))


@pytest.mark.parametrize(
    "gaps, frame, error, named",
    [
        (False, pd.DataFrame({"a": [1.0, 2.0], "b": [1.0, float("nan")]}), tessil.Overflow, "column 'b' row 1 is nan"),
        (True, pd.DataFrame({"a": [1.0, 2.0], "b": [float("nan")] * 2}), tessil.InvalidUseOfNull, "'b' holds gaps alone"),
        (False, pd.DataFrame({"a": [1.0, 2.0], "b": ["x", "y"]}), tessil.TypeMismatch, "y"),
        (False, pd.DataFrame({str(i): [1.0, 2.0] for i in range(32)}), tessil.Overflow, "at most 32 series"),
    ],
    ids=["nan-without-gaps", "all-gaps", "text", "too-many-series"],
)
def test_a_frame_with_a_column_the_chart_refuses_leaves_the_chart_as_it_was(gaps, frame, error, named):
    chart = tessil.Chart(gaps=gaps).plot([0, 1], [3, 4], label="kept")
    before = chart.to_png()
    with pytest.raises(error, match=named):
        chart.plot(pd.DataFrame(frame.values, columns=frame.columns, index=pd.date_range("2027-01-01", periods=2)))
    assert chart.labels == ["kept"] and int(chart.control.getXAxisKind()) == 0
    assert chart.to_png() == before


def test_a_frame_with_a_value_the_log_axis_cannot_draw_leaves_the_chart_as_it_was():
    chart = tessil.Chart(logy=True).plot([0, 1], [3, 4], label="kept")
    before = chart.to_png()
    with pytest.raises(tessil.Error, match="column 'b' row 1 is -2.0") as raised:
        chart.plot(pd.DataFrame({"a": [1.0, 2.0], "b": [1.0, -2.0]}))
    assert raised.value.number == 5
    assert chart.labels == ["kept"] and chart.to_png() == before


def test_a_refused_series_of_times_gives_the_number_axis_back():
    chart = tessil.Chart().plot([0, 1], [3, 4], label="kept")
    before = chart.to_png()
    with pytest.raises(tessil.Overflow):
        chart.plot(pd.date_range("2027-01-01", periods=2), [1.0, float("nan")], label="times")
    assert int(chart.control.getXAxisKind()) == 0 and chart.to_png() == before


def test_plot_query_with_a_label_adds_each_field_as_a_series(tmp_path):
    path = tmp_path / "readings.sqlite"
    with sqlite3.connect(path) as db:
        db.executescript("CREATE TABLE r (t, a, b); INSERT INTO r VALUES (0, 5, 1), (1000, 15, 2), (2000, 10, 9);")
        sql = "SELECT * FROM r ORDER BY t"
        chart = tessil.Chart().plot_query(db.execute(sql), label="a")
        chart.plot_query(tessil.SqliteQuery(str(path), sql), column=2, label="b")
    db.close()
    assert chart.labels == ["a", "b"]
    # The union of both fields, with the fixed ticks' headroom of 10.
    assert chart.extents == (2.0, 0.0, 25.0, 1.0)
    with pytest.raises(tessil.Error, match="column 3 is not a field") as raised:
        chart.plot_query(tessil.SqliteQuery(str(path), sql), column=3, label="c")
    assert raised.value.number == 3265 and chart.labels == ["a", "b"]
    # Without a label the query replaces the series, as before.
    assert chart.plot_query(tessil.SqliteQuery(str(path), sql)).labels == [""]
