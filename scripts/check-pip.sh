#!/usr/bin/env bash
# pip's route: installs the package from the source tree into a temporary
# virtual environment of the system's interpreter, as the README has it
# (--system-site-packages, so that Debian's setuptools and pybind11 build it;
# --no-build-isolation, so that nothing is fetched from the package index),
# then imports it from there and runs a search. pip builds in the folder it
# installs from, so it is given a copy of the tree's files (those git tracks
# or would track), and the tree stays as it is.
# JOBS=n limits the parallel compile jobs to n (default: the number of
# processors).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    if [ -e "$file" ]; then printf '%s\0' "$file"; fi
  done |
  tar --null -T - -cf - | tar -xf - -C "$tmp/src"
/usr/bin/python3 -m venv --system-site-packages "$tmp/venv"
(cd "$tmp/src" && JOBS=$jobs "$tmp/venv/bin/pip" install --quiet --no-cache-dir --no-build-isolation .)
"$tmp/venv/bin/python" -s scripts/check-import.py "$tmp/venv"
echo "pip install ok"
