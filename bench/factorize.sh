#!/bin/sh
# Factorizes the E. coli K-12 genome as one window in both forms and prints
# letters per second and peak memory per letter.
#   bench/factorize.sh [BUILD_DIR] [RUNS]
# env: QUARN_DATA=folder of the genomes (default ../shared/data beside the checkout)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
. "$root/bench/data.sh"
need_data ecoli-k12-mg1655.fa.gz
tmp=$(mktemp "${TMPDIR:-/tmp}/ecoli.XXXXXX")
trap 'rm -f "$tmp"' EXIT
gzip -dc "$data/ecoli-k12-mg1655.fa.gz" >"$tmp"
for form in begin end; do
  "$build/factorize_bench" "$tmp" "$form" "$runs"
done
