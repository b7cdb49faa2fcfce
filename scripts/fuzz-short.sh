#!/usr/bin/env bash
# A short fuzz run with a fixed seed (about a minute): builds the fuzz target
# and runs it from the seed corpus; new units go to a scratch directory.
# JOBS=n limits the parallel jobs of the build (default: the processors).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/setup.sh
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUARN_FUZZ=ON -DQUARN_TESTS=OFF -DQUARN_WERROR=ON
cmake --build build-fuzz -j"$jobs" --target quarn_fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build-fuzz/quarn_fuzz -seed=1 -runs=40000 -close_fd_mask=2 -timeout=30 \
  -artifact_prefix=build-fuzz/ "$scratch" tests/fuzz/corpus
