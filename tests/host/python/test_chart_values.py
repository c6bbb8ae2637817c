"""tessil.Chart with values it cannot draw, past the point limit, and across threads."""

import datetime
import io
import os
import resource
import subprocess

import numpy as np
import pytest
from PIL import Image

import tessil
from python_support import errors_on_another_thread

pandas = pytest.importorskip("pandas")

X = [0.0, 10.0, 20.0]
Y = [0.0, 5.0, 2.0]


@pytest.mark.parametrize(
    "x, y, raised, message",
    [
        pytest.param(X, [0, 5, float("nan")], tessil.Overflow, "Overflow: y[2] is NaN", id="NaN"),
        pytest.param(np.array([0, np.inf, 2]), Y, tessil.Overflow, "Overflow: x[1] is Infinity", id="infinity"),
        pytest.param(X, np.ma.masked_array(Y, mask=[False, True, False]), tessil.InvalidUseOfNull,
                     "Invalid use of Null: y[1] is masked", id="masked"),
        # Times are an x axis of their own (test_chart_series), never a y.
        pytest.param(X, [datetime.datetime(2024, 1, 1), datetime.datetime(2024, 1, 2), datetime.datetime(2024, 1, 3)],
                     tessil.TypeMismatch, "Type mismatch: y[0] is a datetime.datetime, not a number", id="datetime"),
        pytest.param(X, np.array(["2024-01-01", "2024-01-02", "2024-01-03"], dtype="datetime64[D]"),
                     tessil.TypeMismatch, "Type mismatch: y holds datetime64[D] elements", id="datetime64"),
        pytest.param(X, pandas.to_datetime(["2024-01-01", "2024-01-02", "2024-01-03"]).to_series(),
                     tessil.TypeMismatch, "Type mismatch: y holds datetime64[ns] elements", id="pandas times"),
        pytest.param(X, pandas.Series([0.0, pandas.NA, 2.0], dtype="Float64"), tessil.TypeMismatch,
                     "Type mismatch: y[1] is a pandas._libs.missing.NAType, not a number", id="pandas NA"),
        pytest.param(X, ["0", 5, 2], tessil.TypeMismatch, "Type mismatch: y[0] is a str, not a number", id="text"),
    ],
)
def test_values_the_chart_cannot_draw_are_named_with_their_index(x, y, raised, message):
    chart = tessil.Chart()
    with pytest.raises(raised) as error:
        chart.plot(x, y)
    assert error.value.description.startswith(message), error.value.description
    chart.plot(X, Y)
    assert chart.extents == (20.0, 0.0, 15.0, 0.0)


def test_a_masked_array_with_nothing_masked_draws_as_its_data():
    chart = tessil.Chart().plot(np.ma.masked_array(X, mask=False), np.ma.masked_array(Y))
    assert chart.extents == (20.0, 0.0, 15.0, 0.0)


def test_a_reduced_plot_draws_what_curvetta_table_reduce_draws(tmp_path):
    binary_dir = os.environ.get("TESSIL_BINARY_DIR")
    if not binary_dir:
        pytest.skip("TESSIL_BINARY_DIR names the build whose curvetta compares (ctest sets it)")
    i = np.arange(100_000)
    x, y = i / 1000.0, 100 * np.sin(i / 4000.0) + 20 * np.sin(i / 300.0)
    table = tmp_path / "wave.csv"
    table.write_text("x,y\n" + "".join(f"{a!r},{b!r}\n" for a, b in zip(x, y)))
    run = subprocess.run([f"{binary_dir}/bin/curvetta", "table", str(table), "--reduce", "-o", str(tmp_path / "cli.bmp")],
                         capture_output=True, text=True, check=True,
                         env={**os.environ, "TESSIL_REGISTRY": str(tmp_path / "registry.json")})
    printed = dict(line.split("=") for line in run.stdout.splitlines() if "=" in line)

    # The command's control has the design size: 433 x 314 pixels.
    chart = tessil.Chart(433, 314).plot(x, y, reduce=True)
    assert chart.extents == tuple(float(printed[k]) for k in ("maxX", "minX", "maxY", "minY"))
    chart.control.saveGraph(str(tmp_path / "python.bmp"))
    assert (tmp_path / "python.bmp").read_bytes() == (tmp_path / "cli.bmp").read_bytes()

    with pytest.raises(tessil.Overflow) as error:
        chart.plot(x, y)
    assert "at most 32,767 points, not 100000" in error.value.description
    assert "reduce=True" in error.value.description


def test_a_plot_within_the_limit_is_not_reduced():
    x = np.arange(1000) * 0.5
    y = np.sin(x)
    assert tessil.Chart().plot(x, y, reduce=True).to_png() == tessil.Chart().plot(x, y).to_png()


def test_arrays_past_the_limit_are_refused_from_their_length_before_they_are_read():
    # A view of one double, read element by element: copying it would take 800 MB.
    huge = np.broadcast_to(1.0, (10**8,))
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    with pytest.raises(tessil.Overflow) as error:
        tessil.Chart().plot(huge, huge)
    assert "not 100000000" in error.value.description
    grown_kib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before
    assert grown_kib < 100 * 1024


def test_a_chart_made_at_its_size_paints_as_a_control_sized_before_it_is_shown():
    chart = tessil.Chart(600, 400, title="Lecturas").plot(X, Y)
    control = tessil.Dispatch("tessil.Curvetta")
    control.resize(600 * 15, 400 * 15)
    control.show()
    control.setTitle("Lecturas")
    control.drawLinear([X, Y], 1)
    assert chart.to_png() == control._control.picture("png")


def test_resize_gives_the_chart_a_new_size_in_pixels():
    chart = tessil.Chart(300, 200).plot(X, Y)
    assert chart.resize(500, 320) is chart
    assert Image.open(io.BytesIO(chart.to_png())).size == (500, 320)
    with pytest.raises(tessil.Error):
        chart.resize(-1, 200)


def test_a_chart_answers_only_on_its_own_thread(tmp_path):
    chart = tessil.Chart().plot(X, Y)
    calls = {
        "plot": lambda: chart.plot([0, 1], [1, 0]),
        "title": lambda: chart.title,
        "colour": lambda: chart.line_color,
        "save": lambda: chart.save(tmp_path / "other.png"),
    }
    raised = errors_on_another_thread(calls)
    assert {name: type(error) for name, error in raised.items()} == dict.fromkeys(calls, tessil.WrongThread)
    assert "thread other than the one that created it" in str(raised["title"])
    assert chart.extents == (20.0, 0.0, 15.0, 0.0)
    assert not (tmp_path / "other.png").exists()
