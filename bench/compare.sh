#!/usr/bin/env bash
# Compares quarn with the peer tandem-repeat finder `trf` on the same inputs,
# in one run: median wall time over RUNS runs (default 3), the ratio of the
# medians, and each tool's peak memory. Also the share of planted repeats that
# each tool finds on the planted 4 Mb set.
#
# usage: bench/compare.sh [RESOLUTIONS]     e.g. bench/compare.sh "0 3"  (default "0 3")
# env:   RUNS=3  SIZES="1 4 16"  WORK=/tmp/dir (kept; default a fresh temporary directory)
#        LIMIT=900: seconds one run may take; a run cut there is shown as ">LIMIT"
#        HUMAN=1 adds the human part (quarn with -gaps 100, the peer on the file as it is)
#        QUARN_DATA=folder of the genomes (default ../shared/data beside the checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
resolutions=${1:-"0 3"}
runs=${RUNS:-3}
sizes=${SIZES:-"1 4 16"}
limit=${LIMIT:-900}
. "$root/bench/data.sh"
need_data ecoli-k12-mg1655.fa.gz trf-test-seqs.fa.gz
[ "${HUMAN:-0}" != 1 ] || need_data human-chrX-part.fa.gz

need=()
command -v trf >/dev/null 2>&1 || need+=(trf)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j2 --target quarn >/dev/null
quarn="$root/build/quarn"

work=${WORK:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"
[ -s ecoli.fa ] || zcat "$data/ecoli-k12-mg1655.fa.gz" > ecoli.fa
[ -s examples.fa ] || zcat "$data/trf-test-seqs.fa.gz" > examples.fa
human=""
if [ "${HUMAN:-0}" = 1 ]; then
  [ -s human.fa ] || zcat "$data/human-chrX-part.fa.gz" > human.fa
  human=human.fa
fi
for mb in $sizes; do
  [ -s "planted$mb.fa" ] || python3 "$root/bench/plant.py" "$mb" 7 "planted$mb.fa" "planted$mb.tsv"
done

div() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0 ? a / b : 0) }'; }
letters() { grep -v '^>' "$1" | tr -d '\n' | wc -c; }

# timed NAME OUT CMD...: runs CMD RUNS times with its output in OUT; sets
# `wall` (median seconds) and `peak` (largest resident set, kB).
timed() {
  local out=$1; shift
  local times=() rss=0
  for ((i = 0; i < runs; i++)); do
    rm -f time.log
    if ! timeout "$limit" /usr/bin/time -v -o time.log "$@" > "$out" 2> err.log && [ ! -s time.log ]; then
      wall=">$limit"; peak=0; return
    fi
    local t r
    t=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' time.log)
    r=$(awk -F': ' '/Maximum resident set size/ {print $2}' time.log)
    times+=("$t")
    [ "$r" -gt "$rss" ] && rss=$r
  done
  wall=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  peak=$rss
}

# row INPUT LETTERS TOOL: one line of the table for the last `timed` run;
# the ratio compares with the peer's median `trfwall`.
row() {
  local ratio=- secs=$wall
  if [[ $wall == \>* ]]; then
    [ "$3" = trf ] || [[ $trfwall == \>* ]] || ratio="<$(printf '%.2f' "$(div "$trfwall" "${wall#>}")")"
  else
    secs=$(printf '%.2f' "$wall")
    [ "$3" = trf ] || [[ $trfwall == \>* ]] || ratio=$(printf '%.2f' "$(div "$trfwall" "$wall")")
  fi
  printf '%-14s %11d  %-15s %9s %9s %10s %12s\n' "$1" "$2" "$3" "$secs" "$ratio" \
    "$((peak / 1024))" "$(printf '%.1f' "$(div "$((peak * 1024))" "$2")")"
}

printf '%-14s %11s  %-15s %9s %9s %10s %12s\n' input letters tool median_s trf/quarn peak_MB bytes/letter
for input in ecoli.fa examples.fa $(for mb in $sizes; do echo "planted$mb.fa"; done) $human; do
  n=$(letters "$input")
  trfopts=(2 7 7 80 10 50 500 -h -ngs)
  [ "$input" = examples.fa ] && trfopts+=(-l 10)
  timed "trf.$input.out" trf "$input" "${trfopts[@]}"
  trfwall=$wall
  row "$input" "$n" trf
  for res in $resolutions; do
    resopt=(); [ "$res" = 0 ] || resopt=(-res "$res")  # resolution 0 is the default; -res takes 1 or more
    [ "$input" = human.fa ] && resopt+=(-gaps 100)  # the N runs between the stretches
    timed "quarn$res.$input.out" "$quarn" -fasta -noprint "${resopt[@]}" "$input"
    row "$input" "$n" "quarn -res $res"
  done
done

for mb in $sizes; do
  if [ "$mb" = 4 ]; then
    echo
    echo "planted repeats found in planted4.fa (same period, at least half covered):"
    args=()
    for res in $resolutions; do args+=("quarn-res$res=quarn$res.planted4.fa.out"); done
    python3 "$root/bench/recall.py" planted4.tsv "${args[@]}" trf=trf.planted4.fa.out
  fi
done
echo "outputs kept in $work"
