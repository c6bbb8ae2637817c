"""Every door data comes in by, fed without end or with what is no file, in a child process
with a memory and a time limit: each ends in its error, naming the limit or the path, and
neither grows nor waits without bound."""

import os
import resource
import sqlite3
import subprocess
import sys
import textwrap

import pytest

BINARY_DIR = os.environ.get("TESSIL_BINARY_DIR", "")
CURVETTA = os.path.join(BINARY_DIR, "bin", "curvetta")
POSTGRES = os.environ.get("TESSIL_TEST_POSTGRES")

# Far below what the faults reached (gigabytes), well above what a bounded read needs.
ADDRESS_SPACE = 768 << 20
SECONDS = 30

ENDLESS_SQL = "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s) SELECT i, i FROM s"
BLOBS_SQL = ("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 99) "
             "SELECT i, 1, zeroblob(20000000) FROM s")


def limited(arguments, folder, environment=None, stdin=None):
    """Runs `arguments` in `folder` under the address-space and time limits: status and errors."""

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))

    env = dict(os.environ, TESSIL_REGISTRY=str(folder / "registry.json"))
    env.update(environment or {})
    run = subprocess.run(arguments, cwd=folder, env=env, stdin=stdin, capture_output=True, text=True,
                         timeout=SECONDS, preexec_fn=limit)
    return run.returncode, run.stderr


def python_cursor(script):
    """A Python child that draws the cursor `script` makes (as `cursor`) and prints the error."""
    return [sys.executable, "-c", textwrap.dedent("""
        import sqlite3, tessil
        c = tessil.Dispatch("tessil.Curvetta")
        c.resize(6495, 4710)
        """) + textwrap.dedent(script) + textwrap.dedent("""
        try:
            c.drawFromRecordset(cursor, 1)
        except tessil.Error as error:
            raise SystemExit(str(error))
        """)]


@pytest.fixture
def folder(tmp_path):
    (tmp_path / "points.csv").write_text("0,1\n1,2\n")
    sqlite3.connect(tmp_path / "empty.db").close()
    os.mkfifo(tmp_path / "fifo")
    os.symlink("/dev/zero", tmp_path / "zero")
    return tmp_path


def csv_rows_without_end(folder):
    yes = subprocess.Popen(["yes", "1,2"], stdout=subprocess.PIPE)
    try:
        return limited([CURVETTA, "table", "-", "-o", "out.bmp"], folder, stdin=yes.stdout)
    finally:
        yes.kill()
        yes.wait()


CASES = [
    pytest.param(csv_rows_without_end, 1, "has more than 32,767 points", id="csv rows without end"),
    pytest.param(lambda f: limited([CURVETTA, "query", "--sqlite", "empty.db", "--sql", ENDLESS_SQL, "-o", "o.bmp"], f),
                 1, "error 6: Overflow: the query gives more than 32,767 records", id="sqlite rows without end"),
    pytest.param(lambda f: limited([CURVETTA, "query", "--sqlite", "empty.db", "--sql", BLOBS_SQL, "-o", "o.bmp"], f),
                 0, "", id="sqlite blobs in a field not drawn"),
    pytest.param(lambda f: limited([CURVETTA, "query", "--sqlite", "empty.db", "--sql", BLOBS_SQL, "--col", "2",
                                    "-o", "o.bmp"], f),
                 1, "holds 20,000,000 bytes, more than the 65,536", id="sqlite blobs in the field drawn"),
    pytest.param(lambda f: limited([CURVETTA, "query", "--sqlite", "fifo", "--sql", "SELECT 1, 1", "-o", "o.bmp"], f),
                 1, "fifo is a FIFO", id="sqlite file that is a fifo"),
    pytest.param(lambda f: limited([CURVETTA, "query", "--sqlite", "zero", "--sql", "SELECT 1, 1", "-o", "o.bmp"], f),
                 1, "zero is a device", id="sqlite file linked to /dev/zero"),
    pytest.param(lambda f: limited([CURVETTA, "table", "points.csv", "-o", "o.bmp"], f,
                                   {"TESSIL_REGISTRY": str(f / "fifo")}),
                 1, "is a FIFO, not a file", id="registry that is a fifo"),
    pytest.param(lambda f: limited([CURVETTA, "table", "points.csv", "-o", "o.bmp"], f,
                                   {"TESSIL_REGISTRY": str(f / "zero")}),
                 1, "is a device, not a file", id="registry linked to /dev/zero"),
    pytest.param(lambda f: limited(python_cursor("""
        class Endless:
            description = (("x",), ("y",))
            def fetchmany(self, n):
                return [(i, i) for i in range(n)]
        cursor = Endless()
        """), f), 1, "error 6: Overflow: the cursor gives more than 32,767 records", id="db-api cursor without end"),
    pytest.param(lambda f: limited(python_cursor("""
        db = sqlite3.connect(":memory:")
        cursor = db.execute("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 2000000) "
                            "SELECT i, i FROM s")
        """), f), 1, "the cursor gives more than 32,767 records", id="sqlite3 cursor of two million rows"),
    pytest.param(lambda f: limited(python_cursor("""
        db = sqlite3.connect(":memory:")
        cursor = db.execute("SELECT 1, zeroblob(20000000)")
        """), f), 1, "holds 20,000,000 bytes", id="db-api cursor with a huge field"),
    # The series is made in the select list, where the server hands its rows out as it makes them;
    # in FROM it would first write all of them to a temporary file of gigabytes.
    pytest.param(lambda f: limited([CURVETTA, "query", "--postgresql", POSTGRES, "--sql",
                                    "SELECT i, i FROM (SELECT generate_series(1, 100000000) AS i) AS s",
                                    "-o", "o.bmp"], f),
                 1, "error 6: Overflow: the query gives more than 32,767 records",
                 marks=pytest.mark.skipif(not POSTGRES, reason="no PostgreSQL test server"), id="postgresql rows"),
]


@pytest.mark.parametrize("run, status, message", CASES)
def test_each_door_ends_in_its_error_within_the_limits(folder, run, status, message):
    got, errors = run(folder)
    assert got == status, errors
    assert message in errors
