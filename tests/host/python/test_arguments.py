"""Python values as the dispatch interface's arguments: scalars, sequences, numpy arrays, bad input."""

import array
import decimal

import numpy as np
import pytest

import tessil
from python_support import error_number, errors_on_another_thread, extents

MEMBERS = [
    "setGraphBackColor", "setGraphForeColor", "setXAxeColor", "setYAxeColor", "setAxesFontSize", "setTitle",
    "setTitleForecolor", "setTitleFontSize", "drawFromRecordset", "drawPolynomial", "drawLinear",
    "getMaxX", "getMaxY", "getMinX", "getMinY", "saveGraph",
]
TABLE = [[0, 10, 20], [0, 5, 2]]
TABLE_EXTENTS = (20.0, 0.0, 15.0, 0.0)

NUMERIC_DTYPES = [
    "int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64",
    "float16", "float32", "float64", "longdouble", ">f8", "<f4", ">i4", ">u2", ">f2",
]


@pytest.mark.parametrize("dtype", NUMERIC_DTYPES)
def test_numpy_tables_of_every_numeric_dtype_draw_as_doubles(control, dtype):
    control.drawLinear(np.array(TABLE, dtype=dtype), 0)
    assert extents(control) == TABLE_EXTENTS


def test_a_boolean_table_reads_true_as_1(control):
    control.drawLinear(np.array([[False, True, True], [False, True, False]]), 0)
    assert extents(control) == (1.0, 0.0, 11.0, 0.0)


@pytest.mark.parametrize(
    "table",
    [
        pytest.param(np.asfortranarray(np.array(TABLE, dtype=float)), id="fortran order"),
        pytest.param(np.array(TABLE, dtype=float).T.copy().T, id="transposed view"),
        pytest.param(np.array([[0, 99, 10, 99, 20], [0, 99, 5, 99, 2]])[:, ::2], id="every other column"),
        pytest.param(np.array([[20, 10, 0], [2, 5, 0]])[:, ::-1], id="negative strides"),
        pytest.param(memoryview(np.array(TABLE, dtype=float)), id="memoryview"),
        pytest.param([np.array(TABLE[0]), np.array(TABLE[1])], id="list of numpy rows"),
        pytest.param(((0, 10, 20), (0.0, 5.0, 2.0)), id="tuples"),
        pytest.param([range(0, 30, 10), [0, 5, 2]], id="ranges"),
        pytest.param([[np.int64(0), np.float32(10), 20], [decimal.Decimal(0), 5, 2]], id="numbers of other types"),
    ],
)
def test_any_layout_of_the_same_points_draws_the_same(control, table):
    control.drawLinear(table, 0)
    assert extents(control) == TABLE_EXTENTS


def test_the_outer_index_is_the_first_subscript_and_lower_bounds_start_at_1():
    array_ = tessil.Array(np.array(TABLE))
    assert array_.shape == (2, 3)
    assert array_.lbound == (1, 1)
    assert array_.tolist() == TABLE
    shifted = tessil.Array([[1, 2], [3, 4]], lbound=[0, 5])
    assert shifted.lbound == (0, 5)
    assert tessil.Array([[1, 2], [3, 4]], lbound=-3).lbound == (-3, -3)


def test_an_array_with_other_lower_bounds_keeps_points_below_1_out(control):
    table = tessil.Array([[9, 9, 9, 9], [-50, 0, 10, 20], [99, 0, 5, 2]], lbound=[0, 0])
    control.drawLinear(table, 0)
    assert extents(control) == TABLE_EXTENTS
    # The same array serves any number of calls.
    control.drawLinear(table, 1)
    assert extents(control) == TABLE_EXTENTS


def test_lower_bounds_that_do_not_fit_the_array_are_refused():
    assert error_number(tessil.Array, [[1, 2], [3, 4]], [0, 0, 0]) == 9
    assert error_number(tessil.Array, [1, 2], 2**31 - 1) == 9


@pytest.mark.parametrize(
    "value, title",
    [
        ("Título", "Título"),
        (12.5, "12.5"),
        (7, "7"),
        (2**40, "1099511627776"),
        (True, "True"),
        (np.int64(7), "7"),
        (np.float32(0.5), "0.5"),
        (np.bool_(False), "False"),
        (decimal.Decimal("2.5"), "2.5"),
    ],
)
def test_scalars_convert_as_the_dispatch_interface_converts_them(control, value, title):
    control.setTitle(value)
    assert control.dump()["titulo"]["caption"] == title


def never_ending():
    return eval("[" * 100 + "1" + "]" * 100)


@pytest.mark.parametrize(
    "table, number",
    [
        pytest.param([[1, 2], [3]], 13, id="ragged rows"),
        pytest.param([[1, 2], 3], 13, id="a row that is a number"),
        pytest.param([[0, 1], ["a", "b"]], 13, id="strings in a list"),
        pytest.param([[0, 1], [None, 2]], 13, id="None in a list"),
        pytest.param(np.array([["a", "b"], ["c", "d"]]), 13, id="numpy strings"),
        pytest.param(np.array([[1, 2], [3, 4]], dtype=object), 13, id="numpy objects"),
        pytest.param(np.array([[1, 2], [3, 4]], dtype=complex), 13, id="complex numbers"),
        pytest.param(np.array([["2020-01-01", "2020-01-02"]] * 2, dtype="datetime64[D]"), 13, id="dates"),
        pytest.param(np.zeros(2, dtype=[("x", "f8"), ("y", "f8")]), 13, id="records"),
        pytest.param({"x": [0, 1]}, 13, id="a dict"),
        pytest.param({0, 1}, 13, id="a set"),
        pytest.param(b"\x00\x01", 13, id="bytes"),
        pytest.param(object(), 13, id="an object"),
        pytest.param(never_ending(), 13, id="nested 100 deep"),
        pytest.param([[0, 10**400], [0, 1]], 6, id="an integer beyond the doubles"),
        pytest.param([[0, 1], [float("nan"), 1]], 6, id="NaN"),
        pytest.param(np.array([[0, 1], [np.inf, 1]]), 6, id="infinity"),
        pytest.param(np.broadcast_to(0.0, (2, 2**31)), 9, id="a bound beyond 32 bits"),
        pytest.param(np.broadcast_to(0.0, (2**16, 2**16)), 6, id="more than 2^31 elements"),
        pytest.param(np.zeros((2, 3, 4)), 9, id="three dimensions"),
        pytest.param(array.array("d", [1, 2]), 9, id="one dimension"),
        pytest.param(np.empty((2, 0)), 9, id="no points"),
        pytest.param([], 9, id="never allocated"),
    ],
)
def test_bad_tables_fail_with_the_runtime_error_and_leave_the_control_usable(control, table, number):
    assert error_number(control.drawLinear, table, 0) == number
    control.drawLinear(TABLE, 0)
    assert extents(control) == TABLE_EXTENTS


def test_none_is_no_object_and_a_missing_argument_is_error_450(control):
    assert error_number(control.drawFromRecordset, None, 1) == 91
    assert error_number(control.setTitle) == 450
    assert error_number(control.getMaxX, 1) == 450
    with pytest.raises(tessil.WrongNumberOfArguments) as raised:
        control.drawLinear(TABLE)
    assert isinstance(raised.value, TypeError)


def test_members_are_found_by_name_without_regard_to_case(control):
    control.DRAWLINEAR(TABLE, 0)
    assert control.getmaxy() == 15.0
    assert hasattr(control, "SetGraphBackColor")
    assert set(MEMBERS) <= set(dir(control))


def test_an_unknown_member_is_error_438_and_an_attribute_error(control):
    with pytest.raises(tessil.MemberNotFound) as raised:
        control.drawBars
    assert raised.value.number == 438
    assert raised.value.description == "Object doesn't support this property or method"
    assert isinstance(raised.value, AttributeError)
    assert not hasattr(control, "drawBars")


def test_property_puts_take_assignment(control):
    control.setTitle = "Asignado"
    assert control.dump()["titulo"]["caption"] == "Asignado"
    with pytest.raises(AttributeError):
        control.title = "no such property"
    with pytest.raises(tessil.InvalidPropertyValue):
        control.setTitleFontSize = -3


def test_errors_carry_number_description_and_read_as_the_call_script_prints_them(control):
    with pytest.raises(tessil.DivisionByZero) as raised:
        control.drawLinear([[4], [7]], 0)
    error = raised.value
    assert (error.number, error.description, str(error)) == (11, "Division by zero", "error 11: Division by zero")
    assert isinstance(error, tessil.Error)
    assert extents(control) == (4.0, 4.0, 17.0, 7.0)


def test_a_progid_that_is_not_registered_is_error_429():
    with pytest.raises(tessil.CannotCreateObject) as raised:
        tessil.Dispatch("tessil.Nothing")
    assert raised.value.number == 429


def test_a_call_from_another_thread_is_refused_and_changes_nothing(control, tmp_path):
    calls = {
        "a member": lambda: control.drawLinear(TABLE, 0),
        "the dump": control.dump,
        "a picture": lambda: control.snapshot(str(tmp_path / "other.png")),
    }
    raised = errors_on_another_thread(calls)
    assert set(raised) == set(calls)
    for error in raised.values():
        assert isinstance(error, tessil.WrongThread)
        assert error.number == 0x8001010E - 2**32
        assert error.description == "The object was called on a thread other than the one that created it"
    assert extents(control) == (0.0, 0.0, 0.0, 0.0)
    assert not (tmp_path / "other.png").exists()
    control.drawLinear(TABLE, 0)
    assert extents(control) == TABLE_EXTENTS


class ClearsOnFloat:
    """A number whose conversion empties the lists it is told of, as a hostile __float__ may."""

    def __init__(self, value, *lists):
        self.value, self.lists = value, lists

    def __float__(self):
        for items in self.lists:
            items.clear()
        return float(self.value)


def test_a_float_that_empties_the_lists_being_read_cannot_crash_the_conversion(control):
    # The list being read is copied first, so its own items stay alive and are drawn; a
    # list read later that the call has emptied is a change of shape, error 13.
    row = [0, 10, 20]
    row[1] = ClearsOnFloat(10, row)
    control.drawLinear([row, [0, 5, 2]], 0)
    assert extents(control) == TABLE_EXTENTS

    ys = [0, 5, 2]
    with pytest.raises(tessil.TypeMismatch):
        control.drawLinear([[0, ClearsOnFloat(10, ys), 20], ys], 0)
    ys = [0, 5, 2]
    with pytest.raises(tessil.TypeMismatch):
        tessil.Array([[0, ClearsOnFloat(10, ys), 20], ys])
    ys = [0, 5, 2]
    with pytest.raises(tessil.TypeMismatch):
        tessil.Chart().plot([0, ClearsOnFloat(10, ys), 20], ys)
