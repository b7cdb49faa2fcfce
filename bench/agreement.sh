#!/usr/bin/env bash
# What quarn finds next to the peer finder `trf` on the genomes in
# $QUARN_DATA: for quarn at each resolution, the share of the peer's
# repeats that quarn lists and the share of quarn's that the peer lists, by
# period class (bench/agreement.py says what "found" means).
#
# usage: bench/agreement.sh [RESOLUTIONS] [QUARN_OPTIONS...]   (default "0 3")
# env:   WORK=/tmp/dir (kept), GENOMES="ecoli kpneumoniae human-chrX-part"
#        QUARN_DATA=folder of the genomes (default ../shared/data beside the checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
resolutions=${1:-"0 3"}
shift || true
. "$root/bench/data.sh"
for g in ${GENOMES:-ecoli kpneumoniae human-chrX-part}; do need_data "$g*.fa.gz"; done
command -v trf >/dev/null 2>&1 || { sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq trf; }
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j4 --target quarn >/dev/null
quarn="$root/build/quarn"
work=${WORK:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"
for g in ${GENOMES:-ecoli kpneumoniae human-chrX-part}; do
  src=$(ls "$data"/$g*.fa.gz)
  [ -s "$g.fa" ] || zcat "$src" > "$g.fa"
  [ -s "$g.trf" ] || trf "$g.fa" 2 7 7 80 10 50 500 -h -ngs > "$g.trf" 2>/dev/null || true
  for res in $resolutions; do
    resopt=(); [ "$res" = 0 ] || resopt=(-res "$res")
    [ -s "$g.q$res" ] || "$quarn" -fasta -noprint -gaps 100 "${resopt[@]}" "$@" "$g.fa" > "$g.q$res" 2>/dev/null || true
    echo "== $g, quarn -res $res against trf 2 7 7 80 10 50 500"
    python3 "$root/bench/agreement.py" "$g.q$res" "$g.trf"
  done
done
echo "outputs kept in $work"
