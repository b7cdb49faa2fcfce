#!/usr/bin/env bash
# Counts the instructions and the mispredicted branches of two quarn binaries
# on the same runs, under cachegrind. On a shared machine wall times of the
# same run vary by a tenth or more from one session to the next; these counts
# do not, so they tell small speed changes apart where timing cannot. They
# say nothing of cache misses, which the simulation here leaves out.
#
# usage: bench/instructions.sh OLD NEW [RESOLUTIONS]   (default "0 3 4")
# env:   INPUT=file (default the first 1.2 Mb of the Klebsiella genome)
#        WORK=/tmp/dir keeps the inputs and the cachegrind files
#        QUARN_DATA=folder of the genomes (default ../shared/data beside the checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
resolutions=${3:-"0 3 4"}
. "$root/bench/data.sh"
[ -n "${INPUT:-}" ] || need_data "kpneumoniae*.fa.gz"

if ! command -v valgrind >/dev/null 2>&1; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq valgrind
fi

work=${WORK:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"
input=${INPUT:-}
if [ -z "$input" ]; then
  input=$work/kpneumoniae-1200k.fa
  [ -s "$input" ] || { zcat "$data"/kpneumoniae*.fa.gz | head -c 1200000 > "$input" || true; }
fi

# count BIN RES: "instructions mispredicts" of one run.
count() {
  local log=$work/cg.$$.log
  local opts=(-fasta -noprint)
  [ "$2" = 0 ] || opts+=(-res "$2")
  valgrind --tool=cachegrind --cache-sim=no --branch-sim=yes --cachegrind-out-file=/dev/null \
    "$1" "${opts[@]}" "$input" > /dev/null 2> "$log"
  local ir bcm
  ir=$(grep 'I *refs:' "$log" | awk '{gsub(",", "", $4); print $4}')
  bcm=$(grep 'Mispredicts:' "$log" | awk '{gsub(",", "", $3); print $3}')
  rm -f "$log"
  echo "$ir $bcm"
}

printf '%-6s %16s %16s %8s %14s %14s %8s\n' res old_instr new_instr new/old old_mispred new_mispred new/old
for r in $resolutions; do
  read -r oi ob < <(count "$old" "$r")
  read -r ni nb < <(count "$new" "$r")
  printf '%-6s %16s %16s %8.3f %14s %14s %8.3f\n' "$r" "$oi" "$ni" "$(echo "$ni / $oi" | bc -l)" \
    "$ob" "$nb" "$(echo "$nb / $ob" | bc -l)"
done
[ -n "${WORK:-}" ] || rm -rf "$work"
