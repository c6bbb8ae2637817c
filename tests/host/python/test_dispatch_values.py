"""Values a member cannot take through tessil.Dispatch, named by their subscripts, and tables refused by length."""

import datetime
import resource

import numpy as np
import pytest

import tessil
from tessil import _tessil
from python_support import extents

pandas = pytest.importorskip("pandas")

TABLE = [[0.0, 10.0, 20.0], [0.0, 5.0, 2.0]]
TABLE_EXTENTS = (20.0, 0.0, 15.0, 0.0)
NAN = float("nan")


def masked(table, row, point):
    mask = np.zeros((2, 3), dtype=bool)
    mask[row, point] = True
    return np.ma.masked_array(table, mask=mask)


@pytest.mark.parametrize(
    "table, raised, message",
    [
        pytest.param([[0, 10, 20], [0, 5, NAN]], tessil.Overflow, "Overflow: (2, 3) is NaN, and the chart", id="NaN"),
        pytest.param(np.array([[0, -np.inf, 20], [0, 5, 2]]), tessil.Overflow, "Overflow: (1, 2) is -Infinity",
                     id="infinity in numpy"),
        pytest.param(_tessil.point_table([0, 10, np.inf], [0, NAN, 2]), tessil.Overflow, "Overflow: (2, 2) is NaN",
                     id="point table, the first in reading order"),
        # Row 0 and point 0 lie outside what the member reads: the first NaN it meets is (1, 2).
        pytest.param(tessil.Array([[NAN, NAN, NAN], [9, 0, NAN], [9, 0, 5]], lbound=0), tessil.Overflow,
                     "Overflow: (1, 2) is NaN", id="lower bounds of tessil.Array"),
        pytest.param(masked(TABLE, 1, 2), tessil.InvalidUseOfNull, "Invalid use of Null: (2, 3) is masked",
                     id="masked"),
        pytest.param([[datetime.datetime(2024, 1, 1), 1, 2], [0, 5, 2]], tessil.TypeMismatch,
                     "Type mismatch: (1, 1) is a datetime.datetime, not a number", id="datetime"),
        pytest.param(np.array([["2024-01-01"] * 3] * 2, dtype="datetime64[D]"), tessil.TypeMismatch,
                     "Type mismatch: the array holds datetime64[D] elements", id="datetime64"),
        pytest.param([[0, 1, 2], pandas.Series([0.0, pandas.NA, 2.0], dtype="Float64")], tessil.TypeMismatch,
                     "Type mismatch: (2, 2) is a pandas._libs.missing.NAType, not a number", id="pandas NA"),
        pytest.param([[0, pandas.Timestamp("2024-01-01"), 2], [0, 5, 2]], tessil.TypeMismatch,
                     "Type mismatch: (1, 2) is a pandas._libs.tslibs.timestamps.Timestamp", id="pandas Timestamp"),
    ],
)
def test_values_drawLinear_cannot_draw_are_named_by_their_subscripts(control, table, raised, message):
    with pytest.raises(raised) as error:
        control.drawLinear(table, 0)
    assert error.value.description.startswith(message), error.value.description
    control.drawLinear(TABLE, 0)
    assert extents(control) == TABLE_EXTENTS


@pytest.mark.parametrize(
    "make, raised, message",
    [
        pytest.param(lambda: tessil.Array(masked(TABLE, 0, 1), lbound=0), tessil.InvalidUseOfNull,
                     "Invalid use of Null: (0, 1) is masked", id="masked, at the array's lower bounds"),
        pytest.param(lambda: tessil.Array([[1, 2], [3, "4"]], lbound=[-1, 5]), tessil.TypeMismatch,
                     "Type mismatch: (0, 6) is a str, not a number", id="text, at the array's lower bounds"),
        pytest.param(lambda: _tessil.point_table([0, 1], np.ma.masked_array([0, 1], mask=[False, True])),
                     tessil.InvalidUseOfNull, "Invalid use of Null: y[1] is masked", id="point table, masked"),
    ],
)
def test_arrays_made_for_members_name_what_they_cannot_hold(make, raised, message):
    with pytest.raises(raised) as error:
        make()
    assert error.value.description.startswith(message), error.value.description


@pytest.mark.parametrize(
    "value, type_name",
    [
        pytest.param(datetime.datetime(2024, 1, 1), "datetime.datetime", id="datetime"),
        pytest.param(datetime.date(2024, 1, 1), "datetime.date", id="date"),
        pytest.param(np.datetime64("2024-01-01"), "numpy.datetime64", id="datetime64"),
        pytest.param(pandas.NA, "pandas._libs.missing.NAType", id="pandas NA"),
        pytest.param(pandas.Timestamp("2024-01-01"), "pandas._libs.tslibs.timestamps.Timestamp", id="pandas Timestamp"),
    ],
)
def test_a_time_or_missing_value_as_an_argument_is_error_13_naming_its_type(control, value, type_name):
    with pytest.raises(tessil.TypeMismatch) as error:
        control.setTitle(value)
    assert error.value.description == f"Type mismatch: the value is a {type_name}, which no member takes"


# Views of one double: copying any of them would take 800 MB or more.
HUGE = np.broadcast_to(1.0, (10**8,))


@pytest.mark.parametrize(
    "make, points",
    [
        pytest.param(lambda: np.broadcast_to(1.0, (2, 10**8)), "100000000", id="numpy table"),
        pytest.param(lambda: [HUGE, HUGE], "100000000", id="list of numpy rows"),
        pytest.param(lambda: [[0.0] * 32768, [0.0] * 32768], "32768", id="one past the limit"),
        pytest.param(lambda: tessil.Array(np.zeros((2, 32769)), lbound=[1, 0]), "32768", id="Array past by its bound"),
    ],
)
def test_drawLinear_refuses_a_table_past_the_point_limit_from_its_length(control, make, points):
    table = make()
    control.drawLinear(TABLE, 0)
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    with pytest.raises(tessil.Overflow) as error:
        control.drawLinear(table, 0)
    assert f"at most 32,767 points, not {points}; tessil.Chart().plot(x, y, reduce=True)" in error.value.description
    assert resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before < 100 * 1024
    # Refused before the member runs: the extents are still those of the last draw.
    assert extents(control) == TABLE_EXTENTS


def test_the_limit_counts_the_points_the_member_reads(control):
    # Point 0 is kept out: 32,767 points of 32,768 elements are drawn.
    control.drawLinear(tessil.Array(np.vstack([np.arange(32768.0), np.zeros(32768)]), lbound=[1, 0]), 0)
    assert extents(control) == (32767.0, 1.0, 10.0, 0.0)


def test_a_point_table_past_the_limit_is_refused_before_it_is_copied():
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    with pytest.raises(tessil.Overflow) as error:
        _tessil.point_table(HUGE, HUGE)
    assert "at most 32,767 points, not 100000000" in error.value.description
    assert resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before < 100 * 1024
