"""The README's Python section, run as a reader runs it: each python block from the repository root."""

import os
import re
import subprocess
import sys
from pathlib import Path

from PIL import Image

import tessil
from conftest import SOURCE_DIR


def python_examples():
    """(code, expected output or None) of each python block of the README's Python section."""
    readme = (SOURCE_DIR / "README.md").read_text(encoding="utf-8")
    section = readme[readme.index("\n## Python\n"):]
    section = section[: section.index("\n## ", 1)]
    blocks = re.findall(r"```(\w+)\n(.*?)```", section, re.S)
    examples = []
    for i, (kind, text) in enumerate(blocks):
        if kind == "python":
            following = blocks[i + 1] if i + 1 < len(blocks) else ("", "")
            examples.append((text, following[1] if following[0] == "text" else None))
    return examples


def test_the_python_examples_run_as_written_and_print_what_the_readme_shows(tmp_path):
    # The repository root after scripts/build: build/ (the one this package was imported
    # from), examples/ and an out/ folder.
    (tmp_path / "build").symlink_to(Path(tessil.__file__).resolve().parents[2])
    (tmp_path / "examples").symlink_to(SOURCE_DIR / "examples")
    (tmp_path / "out").mkdir()
    examples = python_examples()
    assert len(examples) >= 2
    for code, expected in examples:
        run = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True,
                             env={**os.environ, "PYTHONPATH": "build/python",
                                  "TESSIL_REGISTRY": str(tmp_path / "registry.json")}, timeout=120)
        assert run.returncode == 0, run.stderr
        if expected is not None:
            assert run.stdout == expected
    written = sorted((tmp_path / "out").iterdir())
    assert [path.name for path in written] == ["estaciones.png", "graph-python.bmp", "oscilacion.png", "temperatura.png"]
    assert [Image.open(path).size for path in written] == [(640, 400), (368, 220), (600, 400), (600, 400)]
