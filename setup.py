# The package quarn for pip: the extension quarn._quarn compiled from the
# core's sources (every src/**/*.cpp but the program's entry) and
# python/module.cpp, as CMake builds it with -DQUARN_PYTHON=ON.
import re
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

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

setup(
    name="quarn",
    version=version,
    description="finds tandem repeats in DNA sequences",
    license="MIT",
    package_dir={"": "python"},
    packages=["quarn"],
    # Pybind11Extension compiles with -fvisibility=hidden, so that the
    # module exports nothing but its entry.
    ext_modules=[
        Pybind11Extension(
            "quarn._quarn",
            sources,
            depends=headers,
            include_dirs=["src"],
            define_macros=[("QUARN_VERSION", f'"{version}"')],
            libraries=["z"],
            cxx_std=20,
        )
    ],
)
