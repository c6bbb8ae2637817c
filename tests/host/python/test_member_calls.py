"""The table of member calls shared with the call-script host, run through Python's door."""

import json
import math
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
    """What the call-script host would print, as values: floats, dumps and error lines."""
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
                    printed.append(result)
        except tessil.Error as error:
            printed.append(str(error))
    return printed


def expected_value(line):
    return line if line.startswith("error ") else json.loads(line)


def same(a, b):
    if isinstance(a, float) and isinstance(b, (int, float)):
        return a == b or (math.isnan(a) and math.isnan(b))
    return a == b


@pytest.mark.parametrize("case", CASES, ids=[case["name"] for case in CASES])
def test_member_calls_give_what_the_call_script_prints(case, tmp_path):
    printed = run_through_python(case["script"], tmp_path)
    expected = [expected_value(line) for line in case["out"]]
    assert len(printed) == len(expected), printed
    for got, want in zip(printed, expected):
        assert same(got, want)
    for name in case.get("files", []):
        assert (tmp_path / name).is_file()
