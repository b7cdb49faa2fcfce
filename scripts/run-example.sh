#!/usr/bin/env bash
# Builds quarn and runs it on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUARN_TESTS=ON >/dev/null
cmake --build build -j2 --target quarn
./build/quarn -fasta examples/example.fa
