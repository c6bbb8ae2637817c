"""The table of member calls shared with the call-script host, run through Python's door."""

import json
import re
import sqlite3

import pytest

import tessil
from conftest import SOURCE_DIR

CASES = json.loads((SOURCE_DIR / "tests/support/member_call_cases.json").read_text(encoding="utf-8"))["cases"]

_decoder = json.JSONDecoder()


def split_arguments(text):
    """The JSON values of a call-script line's arguments (NaN and Infinity included)."""
    values, at = [], 0
    while True:
        while at < len(text) and text[at].isspace():
            at += 1
        if at == len(text):
            return values
        value, at = _decoder.raw_decode(text, at)
        values.append(value)


def records_cursor(rows):
    """An sqlite3 cursor over `rows`, in their order, each value of its own type."""
    db = sqlite3.connect(":memory:")
    width = len(rows[0]) if rows else 1
    db.execute(f"CREATE TABLE records ({', '.join(f'f{i}' for i in range(width))})")
    db.executemany(f"INSERT INTO records VALUES ({', '.join('?' * width)})", rows)
    return db.execute("SELECT * FROM records ORDER BY rowid")


def python_value(value):
    """The Python argument for a call-script argument; {"records": ...} becomes a DB-API cursor."""
    if isinstance(value, dict):
        if "values" in value:
            return tessil.Array(value["values"], lbound=value.get("lbound"))
        if "records" in value:
            return records_cursor(value["records"])
        if "sqlite" in value:
            return tessil.SqliteQuery(value["sqlite"], value["sql"])
        raise ValueError(f"no Python form for {value}")
    return value


def run_through_python(script, folder):
    """What the call-script host would print: number texts, dumps as values and error lines."""
    c = tessil.Dispatch("tessil.Curvetta")
    printed = []
    for line in script:
        command, _, rest = line.replace("{folder}", str(folder)).partition(" ")
        arguments = split_arguments(rest)
        try:
            if command == "resize":
                c.resize(*arguments)
            elif command == "show":
                c.show()
            elif command == "dump":
                printed.append(c.dump())
            elif command == "decimal":
                c.set_decimal_separator(*arguments)
            else:
                result = getattr(c, command)(*map(python_value, arguments))
                if isinstance(result, float):
                    # A Double prints as the call-script host prints it.
                    assert type(result) is tessil.Double
                    printed.append(str(result))
        except tessil.Error as error:
            printed.append(str(error))
    return printed


def expected_value(line):
    return json.loads(line) if line.startswith("{") else line


@pytest.mark.parametrize("case", CASES, ids=[case["name"] for case in CASES])
def test_member_calls_give_what_the_call_script_prints(case, tmp_path):
    printed = run_through_python(case["script"], tmp_path)
    expected = [expected_value(line) for line in case["out"]]
    assert len(printed) == len(expected), printed
    for got, want in zip(printed, expected):
        # Where the call script prints the runtime's description alone, Python's door may go
        # on to name the value at fault ("error 6: Overflow: (2, 1) is NaN, ...").
        assert got == want or (isinstance(want, str) and want.startswith("error ") and got.startswith(want + ": ")), \
            (got, want)
    for name in case.get("files", []):
        assert (tmp_path / name).is_file()


@pytest.mark.parametrize("y, text", [(5, "15"), (0.25, "10.25"), (-20, "10"), (1e20, "1e+20"), (2.5e-7, "10.00000025")])
def test_a_double_is_a_float_that_prints_as_the_host_prints_it(control, y, text):
    import pickle

    control.drawLinear([[0, 1], [0, y]], 0)
    result = control.getMaxY()
    assert isinstance(result, float) and str(result) == text and f"{result}" == text
    assert repr(result) == repr(float(result)) and result == float(result) and hash(result) == hash(float(result))
    assert type(result * 2) is float and type(-result) is float
    assert pickle.loads(pickle.dumps(result)) == result and type(pickle.loads(pickle.dumps(result))) is tessil.Double


def schema_rows(interface):
    """The member names of one interface's rows in the member schema."""
    schema = (SOURCE_DIR / "include/tessil/curvetta_members.h").read_text(encoding="utf-8")
    return re.findall(r"MEMBER\(CONTEXT, " + interface + r", (\w+),", schema)


def test_the_late_bound_door_answers_both_interfaces_by_name(control):
    first, second = schema_rows("CURVETTA"), schema_rows("CURVETTA2")
    assert len(first) == 16 and second
    assert set(first) | set(second) <= set(dir(control))
    control.setShowLegend = 1  # a property put of the second interface, by assignment
    control.ADDSERIES([[0, 1, 2], [1, 2, 3]], "a")
    control.addSeries([[0, 1], [5, 0]], "b")
    assert (control.getShowLegend(), control.getSeriesCount(), control.getSeriesName(1)) == (True, 2, "b")
    assert (control.getMaxX(), control.getMinY()) == (2, 0)
    with pytest.raises(tessil.InvalidPropertyValue):
        control.setTickStyle(2)
    with pytest.raises(tessil.InvalidPropertyValue):
        control.setView(1, 1, 0, 1)
    assert control.getTickStyle() == 0 and control.getSeriesCount() == 2
