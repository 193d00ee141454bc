"""The Python package korimo from this checkout: setuptools takes the pure-Python modules from
python/korimo, CMake builds the extension korimo._core (the target korimo_python, with the core it
links) and the generated korimo/_version.py. The version is the project's, from CMakeLists.txt.

    pip install --no-build-isolation .
    python3 -m build --no-isolation

CMake, a C++20 compiler, pybind11 and the core's libraries come from Debian
(scripts/install-deps). CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default: the cores).
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
VERSION = re.search(r"project\(Korimo VERSION ([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text()).group(1)


class CMakeExtension(build_ext):
    """Builds korimo._core with CMake and puts it, with _version.py, into the package."""

    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DKORIMO_CORE_ONLY=ON", "-DKORIMO_TESTS=OFF", "-DKORIMO_PYTHON=ON",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "korimo_python", "-j", jobs],
                       check=True)
        module = pathlib.Path(self.get_ext_fullpath(ext.name))
        module.parent.mkdir(parents=True, exist_ok=True)
        built = build / "python" / "korimo"
        shutil.copyfile(built / module.name, module)
        shutil.copyfile(built / "_version.py", module.parent / "_version.py")


setup(version=VERSION, ext_modules=[Extension("korimo._core", sources=[])],
      cmdclass={"build_ext": CMakeExtension})
