#!/usr/bin/env bash
# What the Python module costs against the command line, in one run.
#  - quarn.scan over E. coli at resolutions 0 and 3 against the program on
#    the same file with the same options (-o bed=FILE, the listing to
#    /dev/null): the median wall time over RUNS runs of each, alternating,
#    and their ratio. Both must list the same repetitions first.
#  - quarn.find on N sequences of 200 letters (default 100,000), one call
#    each: calls per second, against the program run once on the same
#    sequences as one FASTA file (sequences per second).
#
# usage: bench/python.sh
# env:   RUNS=3  N=100000  WORK=/tmp/dir (kept; default a fresh temporary directory, removed)
#        QUARN_DATA=folder of the genomes (default ../shared/data beside the checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/data.sh"
need_data ecoli-k12-mg1655.fa.gz
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DQUARN_PYTHON=ON >/dev/null
cmake --build "$root/build" -j4 --target quarn _quarn >/dev/null
if [ -n "${WORK:-}" ]; then work=$WORK; mkdir -p "$work"; else work=$(mktemp -d); trap 'rm -rf "$work"' EXIT; fi
[ -s "$work/ecoli.fa" ] || zcat "$data/ecoli-k12-mg1655.fa.gz" > "$work/ecoli.fa"
PYTHONPATH="$root/build/python" exec /usr/bin/python3 "$root/bench/python_cost.py" \
  "$root/build/quarn" "$work" "${RUNS:-3}" "${N:-100000}"
