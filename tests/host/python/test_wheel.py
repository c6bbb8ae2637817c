"""The package as a wheel: built offline from the repository, installed into fresh virtual
environments, charting there with no build tree and no PYTHONPATH."""

import io
import os
import subprocess
import sys
from pathlib import Path

import pytest
from PIL import Image

from conftest import SOURCE_DIR

# Charts and saves in each format, and says where the package and its library came from.
CHART = """
import tessil, tessil._library
chart = tessil.Chart(320, 200, title="Rueda")
chart.plot([0, 1, 2, 3], [1, 3, 2, 4])
for extension in ("png", "svg", "pdf"):
    chart.save("chart." + extension)
print(tessil.__file__)
print(tessil._library.LIBRARY)
print(chart.extents.max_y)
"""


@pytest.fixture(scope="module")
def wheel_build(tmp_path_factory):
    binary_dir = os.environ.get("TESSIL_BINARY_DIR")
    if not binary_dir:
        pytest.skip("TESSIL_BINARY_DIR names the build the wheel's own build goes beside (ctest sets it)")
    # Kept from run to run, so a second run rebuilds only what changed.
    return {**os.environ, "TESSIL_WHEEL_BUILD_DIR": str(Path(binary_dir) / "python-wheel")}


def run(command, **keywords):
    done = subprocess.run(command, capture_output=True, text=True, timeout=1500, **keywords)
    assert done.returncode == 0, f"{command}: {done.stdout[-3000:]}\n{done.stderr[-3000:]}"
    return done.stdout


def chart_in(venv, folder):
    """Runs CHART with the venv's interpreter in `folder`, as a user's shell would: no
    PYTHONPATH, a home and a registry of the test's own."""
    environment = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "TESSIL_BINARY_DIR")}
    environment.update(HOME=str(folder / "home"), TESSIL_REGISTRY=str(folder / "registry.json"))
    folder.mkdir(exist_ok=True)
    package, library, max_y = run([str(venv / "bin/python"), "-c", CHART], cwd=folder, env=environment).splitlines()
    assert Path(package).is_relative_to(venv)
    assert Path(library).is_relative_to(venv) and Path(library).is_file()
    assert max_y == "14"
    with Image.open(io.BytesIO((folder / "chart.png").read_bytes())) as picture:
        assert picture.size == (320, 200)
    assert (folder / "chart.svg").read_text().lstrip().startswith("<?xml")
    assert (folder / "chart.pdf").read_bytes().startswith(b"%PDF")


def test_a_wheel_built_offline_installs_into_a_fresh_venv_and_charts_there(wheel_build, tmp_path):
    run([sys.executable, "-m", "build", "--wheel", "--no-isolation", "--outdir", str(tmp_path / "dist")],
        cwd=SOURCE_DIR, env=wheel_build)
    wheels = list((tmp_path / "dist").glob("tessil-*.whl"))
    assert len(wheels) == 1
    venv = tmp_path / "venv"
    run([sys.executable, "-m", "venv", str(venv)])
    run([str(venv / "bin/pip"), "install", "--no-index", str(wheels[0])])
    chart_in(venv, tmp_path / "work")


def test_pip_installs_the_repository_itself(wheel_build, tmp_path):
    # Without build isolation the build runs on the venv's setuptools and wheel: Debian's,
    # seen through the system's site packages.
    venv = tmp_path / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)])
    run([str(venv / "bin/pip"), "install", "--no-build-isolation", "--no-index", str(SOURCE_DIR)], env=wheel_build)
    chart_in(venv, tmp_path / "work")


def test_the_build_tree_without_the_package_says_how_to_build_it(tmp_path):
    # As after scripts/main, which builds the program alone: the stand-in module is all there is.
    binary_dir = os.environ.get("TESSIL_BINARY_DIR")
    if not binary_dir:
        pytest.skip("TESSIL_BINARY_DIR names the build (ctest sets it)")
    (tmp_path / "tessil.py").write_bytes((Path(binary_dir) / "python/tessil.py").read_bytes())
    done = subprocess.run([sys.executable, "-c", "import tessil"], capture_output=True, text=True,
                          env={**os.environ, "PYTHONPATH": str(tmp_path)}, timeout=60)
    assert done.returncode == 1
    assert "ImportError: the tessil package is not built" in done.stderr
    assert "scripts/build" in done.stderr and "pip install" in done.stderr
