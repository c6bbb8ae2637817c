"""Builds the wheel's compiled part with CMake: the extension, libtessil.so.0, the typed API
it links and the PDF module, all in the package folder, where each finds the others.

Everything it builds goes to build-wheel/ (or the folder TESSIL_WHEEL_BUILD_DIR names),
leaving build/ to scripts/build: the CMake build in its cmake/ folder, so that a second
wheel rebuilds only what changed, and setuptools' own files beside it.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent
BUILD = Path(os.environ.get("TESSIL_WHEEL_BUILD_DIR") or SOURCE / "build-wheel").resolve()
# The libraries the extension loads, found by it beside itself ($ORIGIN), and the PDF
# module, which the painter looks for beside the library it is linked into.
LIBRARIES = ["libtessil.so.0", "libtessil-chart.so.0"]
PDF_MODULE = "libtessil_pdf.so"
LIBRARY_FILE = '''# Written by setup.py: the component library this package registers and loads.
import os

LIBRARY = os.path.join(os.path.dirname(__file__), "libtessil.so.0")
'''


def version():
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(tessil VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        cmake_dir = BUILD / "cmake"
        if shutil.which("cmake") is None:
            sys.exit("tessil: building the wheel needs cmake (apt-get install cmake ninja-build pybind11-dev)")
        if not (cmake_dir / "build.ninja").exists():
            subprocess.run(
                ["cmake", "-S", str(SOURCE), "-B", str(cmake_dir), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 "-DTESSIL_BUILD_TESTS=OFF", "-DTESSIL_BUILD_BENCHMARKS=OFF", "-DTESSIL_PYTHON_WHEEL=ON",
                 f"-DPython3_EXECUTABLE={sys.executable}"],
                check=True)
        subprocess.run(["cmake", "--build", str(cmake_dir), "--target", "tessil_python", "tessil", "tessil_pdf_module"],
                       check=True)
        target = Path(self.get_ext_fullpath(ext.name))
        package = target.parent
        package.mkdir(parents=True, exist_ok=True)
        built_package = cmake_dir / "python" / "tessil"
        shutil.copyfile(next(built_package.glob("_tessil*.so")), target)
        # Copied through their links: the wheel holds files, not symbolic links. The build's
        # package links to the PDF module wherever the build keeps its modules.
        for name in LIBRARIES:
            shutil.copyfile((cmake_dir / "lib" / name).resolve(), package / name)
        shutil.copyfile((built_package / PDF_MODULE).resolve(), package / PDF_MODULE)
        (package / "_library.py").write_text(LIBRARY_FILE, encoding="utf-8")


BUILD.mkdir(parents=True, exist_ok=True)
setup(
    version=version(),
    ext_modules=[Extension("tessil._tessil", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(BUILD)}, "egg_info": {"egg_base": str(BUILD)}},
)
