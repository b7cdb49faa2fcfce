#!/usr/bin/env bash
# Installs what building quarn needs when it is missing (a C++ compiler,
# CMake, make, zlib), builds the program alone, and runs it on the bundled
# example. JOBS=n limits the parallel jobs of the build (default: the
# processors).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/setup.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUARN_TESTS=AUTO >/dev/null
cmake --build build -j"$jobs" --target quarn
./build/quarn -fasta examples/example.fa
