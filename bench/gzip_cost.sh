#!/usr/bin/env bash
# What reading gzip input costs against the plain file, in one run: the median
# wall time over RUNS runs (default 5) of quarn on the decompressed genome and
# on its .gz, their ratio, and the same through standard input. The runs of
# the two forms alternate, so that the load of a shared machine falls on both.
#
# On E. coli and K. pneumoniae the whole exact search is timed; on the human
# part (long N runs end a search without gaps) `-to 1` makes each record one
# letter long, so the run reads and decompresses the whole file and searches
# nothing: the cost of the reading alone.
#
# usage: bench/gzip_cost.sh
# env:   RUNS=5  WORK=/tmp/dir (kept; default a fresh temporary directory, removed)
#        QUARN_DATA=folder of the genomes (default ../shared/data beside the checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
. "$root/bench/data.sh"
need_data ecoli-k12-mg1655.fa.gz kpneumoniae-hs11286.fa.gz human-chrX-part.fa.gz

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j2 --target quarn >/dev/null
quarn="$root/build/quarn"

if [ -n "${WORK:-}" ]; then work=$WORK; mkdir -p "$work"; else work=$(mktemp -d); trap 'rm -rf "$work"' EXIT; fi
cd "$work"

seconds() { local s e; s=$(date +%s.%N); "$@" > /dev/null 2>&1 || true; e=$(date +%s.%N); awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f\n", e - s }'; }
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

printf '%-22s %-12s %9s %9s %9s %7s %7s\n' genome options plain_s gzip_s stdin_s gz/pl in/pl
for entry in "ecoli-k12-mg1655|-fasta" "kpneumoniae-hs11286|-fasta" "human-chrX-part|-fasta -to 1"; do
  name=${entry%%|*}; read -r -a opts <<< "${entry#*|}"
  [ -s "$name.fa" ] || zcat "$data/$name.fa.gz" > "$name.fa"
  cp "$data/$name.fa.gz" "$name.fa.gz"
  # The outputs must agree before their times mean anything.
  "$quarn" "${opts[@]}" "$name.fa" > plain.out 2>&1 || true
  "$quarn" "${opts[@]}" "$name.fa.gz" > gzip.out 2>&1 || true
  cmp -s plain.out gzip.out || { echo "$name: outputs differ" >&2; exit 1; }
  p=(); g=(); s=()
  for ((i = 0; i < runs; i++)); do
    p+=("$(seconds "$quarn" "${opts[@]}" "$name.fa")")
    g+=("$(seconds "$quarn" "${opts[@]}" "$name.fa.gz")")
    s+=("$(seconds sh -c "\"$quarn\" ${opts[*]} - < \"$name.fa.gz\"")")
  done
  pm=$(printf '%s\n' "${p[@]}" | median); gm=$(printf '%s\n' "${g[@]}" | median); sm=$(printf '%s\n' "${s[@]}" | median)
  printf '%-22s %-12s %9s %9s %9s %7s %7s\n' "$name" "${opts[*]}" "$pm" "$gm" "$sm" "$(div "$gm" "$pm")" "$(div "$sm" "$pm")"
done

# The reader decompresses twice (once to measure, once to read). The other
# way, one decompression into a temporary file read as a plain file, costs a
# write and a read of the whole text instead of the second pass:
name=human-chrX-part
one=(); tofile=()
for ((i = 0; i < runs; i++)); do
  one+=("$(seconds sh -c "zcat \"$name.fa.gz\" > /dev/null")")
  tofile+=("$(seconds sh -c "zcat \"$name.fa.gz\" > copy.fa && cat copy.fa > /dev/null")")
done
rm -f copy.fa
om=$(printf '%s\n' "${one[@]}" | median); fm=$(printf '%s\n' "${tofile[@]}" | median)
echo "$name: one decompression pass ${om} s; decompression to a file read back ${fm} s (ratio $(div "$fm" "$om"))"
