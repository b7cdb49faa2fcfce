#!/bin/sh
# Factorizes the E. coli K-12 genome as one window in both forms and prints
# letters per second and peak memory per letter.
#   bench/factorize.sh [BUILD_DIR] [RUNS]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-3}
data=$here/../../shared/data/ecoli-k12-mg1655.fa.gz
[ -f "$data" ] || data=/work/shared/data/ecoli-k12-mg1655.fa.gz
tmp=$(mktemp "${TMPDIR:-/tmp}/ecoli.XXXXXX")
trap 'rm -f "$tmp"' EXIT
gzip -dc "$data" >"$tmp"
for form in begin end; do
  "$build/factorize_bench" "$tmp" "$form" "$runs"
done
