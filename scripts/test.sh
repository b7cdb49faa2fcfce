#!/usr/bin/env bash
# Builds quarn three times (release; with AddressSanitizer and
# UndefinedBehaviorSanitizer; with ThreadSanitizer), warnings being errors,
# and runs the test suite on each build, in shuffled order as well on the
# release build; the ThreadSanitizer build runs the tests of the runs with
# several threads. The release build also builds the Python module and runs
# its tests (tests/python, with pytest). The release runs have a temporary
# directory of their own, which must be empty after them: the tests remove
# what they make.
# JOBS=n limits the parallel jobs of the builds and test runs to n (default:
# the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUARN_TESTS=ON -DQUARN_PYTHON=ON -DQUARN_WERROR=ON
cmake --build build -j"$jobs"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
TMPDIR=$tmp ctest --test-dir build --output-on-failure -j"$jobs"
TMPDIR=$tmp build/quarn_tests --gtest_shuffle --gtest_brief=1
# The Python module, with Debian's interpreter and pytest.
TMPDIR=$tmp PYTHONPATH=build/python QUARN_BINARY=build/quarn \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/python
if [ -n "$(ls -A "$tmp")" ]; then
  echo "the tests left these in their temporary directory:" >&2
  ls -A "$tmp" >&2
  exit 1
fi
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DQUARN_TESTS=ON -DQUARN_PYTHON=OFF -DQUARN_SANITIZE=ON -DQUARN_WERROR=ON
cmake --build build-san -j"$jobs"
ctest --test-dir build-san --output-on-failure -j"$jobs"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_TESTS=ON -DQUARN_PYTHON=OFF -DQUARN_TSAN=ON -DQUARN_WERROR=ON
cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -R 'Threads|Random'
