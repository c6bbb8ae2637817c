"""The package as users get it: importable from the build, installed by cmake, stubs that match."""

import ast
import os
import subprocess
import sys
from pathlib import Path

import pytest

import tessil
from conftest import SOURCE_DIR


def python(code, **environment):
    """Runs `code` in a new system interpreter; returns its standard output."""
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         env={**os.environ, **environment}, check=False, timeout=120)
    assert run.returncode == 0, run.stderr
    return run.stdout


def test_a_new_process_creates_the_control_and_registers_it_in_its_own_registry(tmp_path):
    registry = tmp_path / "registry.json"
    out = python("import tessil; print(tessil.Dispatch('tessil.Curvetta').getMaxX())",
                 TESSIL_REGISTRY=str(registry), HOME=str(tmp_path / "home"))
    assert out == "0\n"
    assert tessil._library.LIBRARY in registry.read_text()
    assert not (tmp_path / "home").exists()


def test_the_stubs_declare_what_the_package_exports():
    stubs = ast.parse((SOURCE_DIR / "host/python/tessil/__init__.pyi").read_text())
    declared = {node.name for node in stubs.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    assert declared == set(tessil.__all__)
    dispatch = next(node for node in stubs.body if isinstance(node, ast.ClassDef) and node.name == "Dispatch")
    members = {node.name for node in dispatch.body if isinstance(node, ast.FunctionDef)}
    assert set(tessil.Dispatch("tessil.Curvetta")._control.member_names()) <= members


def test_cmake_install_puts_a_working_package_in_the_prefix(tmp_path):
    binary_dir = os.environ.get("TESSIL_BINARY_DIR")
    if not binary_dir:
        pytest.skip("TESSIL_BINARY_DIR names the build to install (ctest sets it)")
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", binary_dir, "--prefix", str(prefix)], check=True, capture_output=True)
    packages = [path.parent for path in prefix.glob("lib/python3*/*-packages/tessil/__init__.py")]
    assert len(packages) == 1
    out = python("import tessil, tessil._library as l; c = tessil.Chart(); c.plot([0, 1], [0, 1]); "
                 "print(tessil.__file__); print(l.LIBRARY); print(c.extents.max_y)",
                 PYTHONPATH=str(packages[0].parent), TESSIL_REGISTRY=str(tmp_path / "registry.json"))
    package_file, library, max_y = out.splitlines()
    assert Path(package_file).is_relative_to(prefix)
    assert Path(library).is_relative_to(prefix) and Path(library).is_file()
    assert max_y == "11"
