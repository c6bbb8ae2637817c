"""DB-API cursors as recordsets: sqlite3 on real files, psycopg2 on the test server, failing cursors."""

import os
import signal
import sqlite3
import subprocess
import sys
import textwrap

import pytest

import tessil
from python_support import error_number, extents

READINGS = """
CREATE TABLE readings (t INTEGER, temperature REAL, note TEXT, raw BLOB);
INSERT INTO readings VALUES (0, 5, 'a', x'00'), (1000, 15, 'b', x'01'), (2000, 10, NULL, x'02');
"""


def fresh_control():
    c = tessil.Dispatch("tessil.Curvetta")
    c.resize(6495, 4710)
    return c


def outcome(records, col):
    """What drawing `records` does to a new control: the error number (or None) and the extents."""
    c = fresh_control()
    return error_number(c.drawFromRecordset, records, col), extents(c)


def test_a_cursor_draws_its_rows_in_order(sqlite_file):
    path = sqlite_file(READINGS)
    db = sqlite3.connect(path)
    cursor = db.execute("SELECT t, temperature FROM readings ORDER BY t")
    assert outcome(cursor, 1) == (None, (2.0, 0.0, 25.0, 5.0))
    db.close()


@pytest.mark.parametrize(
    "sql, col",
    [
        pytest.param("SELECT t, temperature FROM readings ORDER BY t DESC", 1, id="descending x"),
        pytest.param("SELECT t, temperature FROM readings WHERE t < 0", 1, id="no records"),
        pytest.param("SELECT t, temperature FROM readings WHERE t = 1000", 1, id="one record"),
        pytest.param("SELECT t, temperature FROM readings", 2, id="no field at col"),
        pytest.param("SELECT t, temperature FROM readings", -1, id="a negative col"),
        pytest.param("SELECT t, note FROM readings ORDER BY t", 1, id="a null and text"),
        pytest.param("SELECT t, raw FROM readings", 1, id="a blob"),
        pytest.param("SELECT note, t FROM readings", 1, id="text for x"),
        pytest.param("SELECT t, temperature FROM readings", 0, id="col 0"),
    ],
)
def test_a_cursor_fails_where_a_recordset_of_the_same_rows_fails(sqlite_file, sql, col):
    path = sqlite_file(READINGS)
    db = sqlite3.connect(path)
    through_cursor = outcome(db.execute(sql), col)
    db.close()
    assert through_cursor == outcome(tessil.SqliteQuery(path, sql), col)


def test_more_than_32767_rows_stop_the_fetch_before_the_draw_changes_anything(sqlite_file):
    path = sqlite_file("CREATE TABLE p (x, y);"
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 32767)"
                       "INSERT INTO p SELECT i * 1000, i % 97 FROM n;")
    db = sqlite3.connect(path)
    assert outcome(db.execute("SELECT x, y FROM p"), 1) == (6, (0.0, 0.0, 0.0, 0.0))
    assert outcome(db.execute("SELECT x, y FROM p WHERE x < 32767000"), 1) == (None, (32766.0, 0.0, 106.0, 0.0))
    db.close()


def test_cursors_without_a_result_are_recordsets_without_records(tmp_path):
    db = sqlite3.connect(tmp_path / "empty.sqlite")
    failed = db.cursor()
    with pytest.raises(sqlite3.OperationalError):
        failed.execute("SELECT nosuch FROM nowhere")
    for cursor in (db.cursor(), db.execute("CREATE TABLE t (x, y)"), failed):
        assert outcome(cursor, 1) == (3021, (0.0, 0.0, 0.0, 0.0))
    db.close()


def test_the_exception_of_a_cursor_goes_on_as_it_was_and_the_control_stays_usable(sqlite_file):
    db = sqlite3.connect(sqlite_file(READINGS))

    def fails_on_the_last(t):
        if t == 2000:
            raise ValueError("the sensor is gone")
        return t

    db.create_function("checked", 1, fails_on_the_last)
    c = fresh_control()
    with pytest.raises(sqlite3.OperationalError):
        c.drawFromRecordset(db.execute("SELECT checked(t), temperature FROM readings ORDER BY t"), 1)
    closed = db.execute("SELECT t, temperature FROM readings")
    closed.close()
    with pytest.raises(sqlite3.ProgrammingError):
        c.drawFromRecordset(closed, 1)
    assert extents(c) == (0.0, 0.0, 0.0, 0.0)
    c.drawFromRecordset(db.execute("SELECT t, temperature FROM readings ORDER BY t"), 1)
    assert extents(c) == (2.0, 0.0, 25.0, 5.0)
    db.close()


def test_a_query_of_the_library_opens_its_file_read_only_and_reports_failures(sqlite_file, tmp_path):
    path = sqlite_file(READINGS)
    with pytest.raises(tessil.RecordsetSourceError) as raised:
        tessil.SqliteQuery(path, "DELETE FROM readings")
    assert raised.value.number == 3146
    assert outcome(tessil.SqliteQuery(path, "SELECT t, temperature FROM readings ORDER BY t"), 1)[1] == (2.0, 0.0, 25.0, 5.0)
    with pytest.raises(tessil.RecordsetSourceError):
        tessil.SqliteQuery(str(tmp_path / "missing.sqlite"), "SELECT 1")


def test_psycopg2_cursors_and_the_librarys_postgresql_query_draw_the_same(postgres):
    connection, conninfo = postgres
    with connection.cursor() as cursor:
        cursor.execute("CREATE TABLE readings (t bigint, temperature numeric, taken timestamp)")
        cursor.execute("INSERT INTO readings VALUES (0, 5.5, now()), (1000, 15, now()), (2000, 10.25, now())")
    sql = "SELECT t, temperature FROM readings ORDER BY t"
    with connection.cursor() as cursor:
        cursor.execute(sql)
        assert outcome(cursor, 1) == (None, (2.0, 0.0, 25.0, 5.5))
    assert outcome(tessil.PostgresQuery(conninfo, sql), 1) == (None, (2.0, 0.0, 25.0, 5.5))
    # A timestamp has no number: its text is a type mismatch, as the library's recordset gives it.
    sql = "SELECT t, taken FROM readings ORDER BY t"
    with connection.cursor() as cursor:
        cursor.execute(sql)
        assert outcome(cursor, 1) == outcome(tessil.PostgresQuery(conninfo, sql), 1) == (13, (2.0, 0.0, 0.0, 0.0))
    # A chart names the time it cannot draw.
    with connection.cursor() as cursor:
        cursor.execute(sql)
        with pytest.raises(tessil.TypeMismatch) as raised:
            tessil.Chart().plot_query(cursor)
    assert "field 1 of row 1 is a datetime.datetime" in raised.value.description


def test_failing_psycopg2_cursors(postgres):
    import psycopg2

    connection, _ = postgres
    failed = connection.cursor()
    with pytest.raises(psycopg2.errors.UndefinedTable):
        failed.execute("SELECT t FROM nowhere")
    with pytest.raises(psycopg2.ProgrammingError, match="no results to fetch"):
        fresh_control().drawFromRecordset(failed, 1)
    closed = connection.cursor()
    closed.execute("SELECT 1, 2")
    closed.close()
    with pytest.raises(psycopg2.InterfaceError):
        fresh_control().drawFromRecordset(closed, 1)
    # A server-side cursor describes its rows once they come; one that fails while they are
    # fetched raises the server's error, as psycopg2 raises it.
    connection.autocommit = False
    with connection.cursor(name="described_late") as streamed:
        streamed.execute("SELECT i * 1000, i FROM generate_series(0, 4) AS i")
        assert outcome(streamed, 1) == (None, (4.0, 0.0, 14.0, 0.0))
    with connection.cursor(name="streamed") as streamed:
        streamed.execute("SELECT i * 1000, 10 / (3 - i) FROM generate_series(0, 5) AS i")
        with pytest.raises(psycopg2.errors.DivisionByZero):
            fresh_control().drawFromRecordset(streamed, 1)
    connection.rollback()


def test_a_query_reduced_to_a_chart_draws_the_same_bitmap_and_extents_and_reaches_past_32767_rows(sqlite_file, tmp_path):
    path = sqlite_file("CREATE TABLE p (x, y);"
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)"
                       "INSERT INTO p SELECT i * 10, (i * 7919) % 1013 - 500 + i / 1000.0 FROM n;")
    sql = "SELECT x, y FROM p WHERE x < 300000 ORDER BY x"
    whole, reduced = tessil.Chart(400, 300), tessil.Chart(400, 300)
    whole.plot_query(tessil.SqliteQuery(path, sql))
    reduced.plot_query(tessil.SqliteQuery(path, sql, reduce_to=reduced, column=1))
    assert reduced.extents == whole.extents
    # The reduction keeps the pixels of the plot surface, as saveGraph writes them.
    whole.control.saveGraph(str(tmp_path / "whole.bmp"))
    reduced.control.saveGraph(str(tmp_path / "reduced.bmp"))
    assert (tmp_path / "whole.bmp").read_bytes() == (tmp_path / "reduced.bmp").read_bytes()
    # Beyond 32,767 records only the reduced query can be drawn.
    sql = "SELECT x, y FROM p ORDER BY x"
    assert error_number(whole.plot_query, tessil.SqliteQuery(path, sql)) == 6
    reduced.plot_query(tessil.SqliteQuery(path, sql, reduce_to=reduced.control, column=1))
    assert reduced.extents[:2] == (999.99, 0.0)
    with pytest.raises(TypeError):
        tessil.SqliteQuery(path, sql, reduce_to=object())


def test_a_chart_names_a_time_in_a_field_it_draws_and_ignores_one_it_does_not():
    db = sqlite3.connect(":memory:", detect_types=sqlite3.PARSE_DECLTYPES)
    db.executescript("CREATE TABLE r (t INTEGER, taken TIMESTAMP, v REAL);"
                     "INSERT INTO r VALUES (0, '2024-01-01 00:00:00', 5), (1000, '2024-01-01 00:00:01', 15);")
    chart = tessil.Chart().plot_query(db.execute("SELECT t, taken, v FROM r ORDER BY t"), column=2)
    assert chart.extents == (1.0, 0.0, 25.0, 5.0)
    with pytest.raises(tessil.TypeMismatch) as raised:
        chart.plot_query(db.execute("SELECT t, taken FROM r ORDER BY t"))
    assert raised.value.description == (
        "Type mismatch: field 1 of row 1 is a datetime.datetime, and a recordset's fields drawn are "
        "numbers (give a time as one, such as milliseconds)")
    assert chart.extents == (1.0, 0.0, 25.0, 5.0)
    db.close()


def test_ctrl_c_stops_a_query_of_the_library_at_once(tmp_path):
    # The query never ends on its own before its 30-second limit; the interrupt comes from a
    # thread of the child once the query has started, and must end it as Python's own
    # KeyboardInterrupt, long before the limit.
    path = tmp_path / "empty.sqlite"
    sqlite3.connect(path).close()
    child = textwrap.dedent(f"""
        import os, signal, threading, tessil
        timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
        timer.start()
        try:
            tessil.SqliteQuery({str(path)!r}, "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s) "
                                              "SELECT count(*) FROM s")
        except KeyboardInterrupt:
            print("interrupted")
    """)
    run = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True, timeout=20,
                         env={**os.environ, "TESSIL_REGISTRY": str(tmp_path / "registry.json")})
    assert run.returncode == 0, run.stderr
    assert run.stdout == "interrupted\n"


MANY = ("CREATE TABLE p (x, y);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29999)"
        "INSERT INTO p SELECT i * 1000, i % 97 FROM n;")


def draw_on_threads(records, threads=8):
    """Draws `records` on a chart of each of `threads` threads at once: each one's outcome."""
    import threading

    outcomes = [None] * threads
    start = threading.Barrier(threads)

    def draw(i):
        c = fresh_control()
        start.wait()
        try:
            c.drawFromRecordset(records, 1)
            outcomes[i] = (None, extents(c))
        except tessil.Error as error:
            outcomes[i] = (error.number, str(error))

    workers = [threading.Thread(target=draw, args=(i,)) for i in range(threads)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    return outcomes


def test_one_query_drawn_from_many_threads_draws_whole_on_each(sqlite_file):
    path = sqlite_file(MANY)
    assert draw_on_threads(tessil.SqliteQuery(path, "SELECT x, y FROM p")) == [(None, (29999.0, 0.0, 106.0, 0.0))] * 8


def test_one_cursor_drawn_from_many_threads_gives_its_rows_to_one_draw(sqlite_file):
    path = sqlite_file(MANY)
    db = sqlite3.connect(path, check_same_thread=False)
    outcomes = draw_on_threads(db.execute("SELECT x, y FROM p"))
    # The draw that reads the cursor gets every row; any other is refused while it reads,
    # or finds the cursor spent: never a part of the rows.
    assert outcomes.count((None, (29999.0, 0.0, 106.0, 0.0))) == 1
    for number, message in (o for o in outcomes if o[0] is not None):
        assert number in (3021, 3146), message
        if number == 3146:
            assert "being read by another draw" in message
    db.close()
