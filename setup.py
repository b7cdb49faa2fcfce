# The package quarn for pip: the extensions quarn._quarn and
# quarn._quarn_dynamic compiled from the core's sources (every src/**/*.cpp
# but the program's entry) and python/module.cpp, as CMake builds them with
# -DQUARN_PYTHON=ON.
import os
import re
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup
from setuptools.command.build_ext import build_ext

here = Path(__file__).resolve().parent
project = re.search(r"^project\(quarn VERSION ([0-9.]+)", (here / "CMakeLists.txt").read_text(), re.M)
if project is None:
    raise SystemExit("CMakeLists.txt: no line project(quarn VERSION ...)")
version = project.group(1)

sources = sorted(p.relative_to(here).as_posix() for p in (here / "src").rglob("*.cpp"))
sources.remove("src/driver/main.cpp")
sources.append("python/module.cpp")
# Without them, a build folder left by an earlier build would keep a module
# compiled before a header changed.
headers = sorted(p.relative_to(here).as_posix() for p in (here / "src").rglob("*.h"))

# The sources are compiled in parallel: JOBS=n jobs (as the scripts take
# it), else one per processor.
ParallelCompile("JOBS").install()


def module(name, tls):
    """The extension `name`: the core and python/module.cpp, its
    thread-local state reached with the model `tls` (as CMakeLists.txt
    builds _quarn and _quarn_dynamic)."""
    # Pybind11Extension compiles with -fvisibility=hidden, so that the
    # module exports nothing but its entry.
    return Pybind11Extension(
        f"quarn.{name}",
        sources,
        depends=headers,
        include_dirs=["src"],
        define_macros=[("QUARN_VERSION", f'"{version}"'), ("QUARN_MODULE", name)],
        extra_compile_args=["-fno-semantic-interposition", tls],
        libraries=["z", "hts"],
        cxx_std=20,
    )


class BuildEach(build_ext):
    """Both extensions compile the same sources with other flags: each
    keeps its objects in a folder of its own."""

    def build_extension(self, ext):
        shared = self.build_temp
        self.build_temp = os.path.join(shared, ext.name)
        try:
            super().build_extension(ext)
        finally:
            self.build_temp = shared


setup(
    name="quarn",
    version=version,
    description="finds tandem repeats in DNA sequences",
    license="MIT",
    package_dir={"": "python"},
    packages=["quarn"],
    ext_modules=[module("_quarn", "-ftls-model=initial-exec"), module("_quarn_dynamic", "-mtls-dialect=gnu2")],
    cmdclass={"build_ext": BuildEach},
)
