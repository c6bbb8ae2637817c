"""Fixtures of the Python package's tests: a private registry, controls, databases."""

import os
import sqlite3
import tempfile
import uuid
from pathlib import Path

import pytest

# Set before tessil creates anything: no test may write the user's own registry.
os.environ["TESSIL_REGISTRY"] = os.path.join(tempfile.mkdtemp(prefix="tessil-python-registry."), "registry.json")

import tessil  # noqa: E402

SOURCE_DIR = Path(__file__).resolve().parents[3]


@pytest.fixture
def control():
    """A control at its design size (6495 x 4710 twips), shown."""
    c = tessil.Dispatch("tessil.Curvetta")
    c.resize(6495, 4710)
    c.show()
    return c


@pytest.fixture
def sqlite_file(tmp_path):
    """Makes an SQLite file of the given SQL script and returns its path."""

    def make(script, name="data.sqlite"):
        path = tmp_path / name
        with sqlite3.connect(path) as db:
            db.executescript(script)
        db.close()
        return str(path)

    return make


@pytest.fixture
def postgres():
    """(connection, conninfo) of the test server, in a schema of this test's own."""
    conninfo = os.environ.get("TESSIL_TEST_POSTGRES")
    if not conninfo:
        pytest.skip("no PostgreSQL test server: scripts/test starts one (scripts/with-postgres)")
    import psycopg2

    schema = f"python_{os.getpid()}_{uuid.uuid4().hex[:8]}"
    connection = psycopg2.connect(conninfo)
    connection.autocommit = True
    with connection.cursor() as cursor:
        cursor.execute(f"CREATE SCHEMA {schema}")
        cursor.execute(f"SET search_path TO {schema}")
    try:
        yield connection, f"{conninfo} options='-c search_path={schema}'"
    finally:
        connection.rollback()
        with connection.cursor() as cursor:
            cursor.execute(f"DROP SCHEMA {schema} CASCADE")
        connection.close()

