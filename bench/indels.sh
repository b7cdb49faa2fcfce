#!/usr/bin/env bash
# Repetitions with insertions and deletions (-indels), measured in one run
# against the peer finder `trf 2 7 7 80 10 50 500 -h -ngs`:
#   truth   the truth set of bench/truthset.py: recall per period band and
#           divergence class of quarn -indels at resolution 0 and -res 3 (and
#           of -res 3 without -indels) beside the peer's
#   human   the human piece with -gaps 100: the share of the peer's repeats
#           that quarn -indels -res 3 finds, the share of quarn's the peer
#           lists, ten quarn repetitions the peer does not list with their
#           letters (bench/peer_found.py); speed as the ratio of the peer's
#           wall time to quarn's (-indels -res 3 at -t 1 and -t THREADS,
#           -indels at resolution 0 at -t 1) and peak memory with -indels
#           against the same run without it
#   random  10 Mb of i.i.d. letters: repetitions listed by quarn -indels
#           against the peer's count
#   array   a 2 Mb array of a 171-letter unit, 3 % substitutions and 1 %
#           indels, and its first 0.5 and 1 Mb: the time ratios of doubling
#           the length (linear growth: about 2)
# Every table is markdown; times are quoted as ratios of runs of this one run.
#
# usage: bench/indels.sh [QUARN]             (default: build/quarn, built first)
# env:   PARTS="truth human random array"    the parts to run
#        WORK=dir  kept; the generated inputs and the peer's outputs on them are
#                  reused (a decompressed human piece may be put there as human.fa)
#        LIMIT=1800 seconds one run may take (a run cut there shows as >LIMIT)
#        RUNS=1    runs of each timed command (the median is used; 5 at least for the array)
#        THREADS=8 the thread count of the parallel run
#        PER_CLASS=30 planted repetitions per band and divergence class
#        REUSE_PEER=1: the peer's output and time log on the human piece kept in
#                  WORK (human.trf, human.trf.time) are used, not run again
#        QUARN_DATA=folder of the genomes (default ../shared/data beside the checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
parts=${PARTS:-"truth human random array"}
limit=${LIMIT:-1800}
runs=${RUNS:-1}
threads=${THREADS:-8}
per_class=${PER_CLASS:-30}
bench_start=$(date +%s)
. "$root/bench/data.sh"

if ! command -v trf >/dev/null 2>&1 || [ ! -x /usr/bin/time ]; then
  echo "indels.sh: needs the peer and GNU time: apt-get install trf time" >&2
  exit 1
fi
if [ $# -ge 1 ]; then
  quarn=$(realpath "$1")
else
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j4 --target quarn >/dev/null
  quarn="$root/build/quarn"
fi
peer=(2 7 7 80 10 50 500 -h -ngs)
work=${WORK:-${TMPDIR:-/tmp}/quarn-indels-bench}
mkdir -p "$work"
cd "$work"
echo "quarn: $quarn; work folder: $work; runs per timing: $runs; limit: $limit s"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a ~ /^>/ || b ~ /^>/ || b <= 0) print "-"; else printf "%.2f", a / b }'; }

# elapsed TIMELOG: the wall seconds in a log of /usr/bin/time -v.
elapsed() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); t = 0; for (i = 1; i <= n; i++) t = t * 60 + p[i]; print t}' "$1"; }

# measure NAME CMD...: runs CMD RUNS times (standard output to NAME.out) and
# sets wall[NAME] (median seconds, or >LIMIT) and rss[NAME] (largest peak
# resident set, kB). The peer's exit status is not a failure; a cut run is.
declare -A wall rss
measure() {
  local name=$1; shift
  local all=() peak=0 i s r rc
  for ((i = 0; i < runs; i++)); do
    rc=0
    /usr/bin/time -v -o "$name.time" timeout "$limit" "$@" > "$name.out" 2> "$name.err" || rc=$?
    if [ "$rc" -eq 124 ]; then wall[$name]=">$limit"; rss[$name]=0; return; fi
    s=$(elapsed "$name.time")
    r=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$name.time")
    all+=("$s")
    [ "$r" -gt "$peak" ] && peak=$r
  done
  wall[$name]=$(printf '%s\n' "${all[@]}" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  rss[$name]=$peak
}

peer_count() { awk '!/^@/ && NF >= 14 && $1 ~ /^[0-9]+$/' "$1" | wc -l; }

for part in $parts; do
  case $part in
    truth)
      echo
      echo "## Truth set (bench/truthset.py, seed 24, $per_class per band and class)"
      [ -s "truth$per_class.tsv" ] || python3 "$root/bench/truthset.py" make --per-class "$per_class" "truth$per_class.fa" "truth$per_class.tsv"
      t=truth$per_class
      [ -s "$t.trf" ] || { trf "$t.fa" "${peer[@]}" > "$t.trf" 2> /dev/null || true; }
      for res in 0 3; do
        resopt=(); [ "$res" = 0 ] || resopt=(-res "$res")
        timeout "$limit" "$quarn" -fasta -noprint -quiet -t 4 -indels "${resopt[@]}" -o "bed=$t.i$res.bed" "$t.fa" > /dev/null
      done
      timeout "$limit" "$quarn" -fasta -noprint -quiet -t 4 -res 3 -o "bed=$t.n3.bed" "$t.fa" > /dev/null
      echo "letters: $(grep -v '^>' "$t.fa" | tr -d '\n' | wc -c); planted: $(($(wc -l < "$t.tsv") - 1))"
      echo
      python3 "$root/bench/truthset.py" score "$t.tsv" "quarn-indels=$t.i0.bed" "quarn-indels-res3=$t.i3.bed" \
        "quarn-res3=$t.n3.bed" "trf=$t.trf"
      ;;
    human)
      echo
      echo "## Human piece (-gaps 100; the peer on the file as it is)"
      if [ ! -s human.fa ]; then need_data human-chrX-part.fa.gz; zcat "$data/human-chrX-part.fa.gz" > human.fa; fi
      base=(-fasta -noprint -quiet -gaps 100)
      if [ "${REUSE_PEER:-0}" = 1 ] && [ -s human.trf ] && [ -s human.trf.time ]; then
        # an earlier run's output and time log (not measured in this run)
        wall[peer]=$(elapsed human.trf.time)
        echo "(the peer's time and output: the earlier run kept in $work/human.trf.time, not measured now)"
      else
        measure peer trf human.fa "${peer[@]}"
        cp peer.out human.trf
        cp peer.time human.trf.time
      fi
      measure i3t1 "$quarn" "${base[@]}" -indels -res 3 -t 1 -o bed=human.i3.bed human.fa
      measure i3tn "$quarn" "${base[@]}" -indels -res 3 -t "$threads" -o bed=human.i3tn.bed human.fa
      measure i0t1 "$quarn" "${base[@]}" -indels -t 1 -o bed=human.i0.bed human.fa
      measure n3t1 "$quarn" "${base[@]}" -res 3 -t 1 -o bed=human.n3.bed human.fa
      measure n0t1 "$quarn" "${base[@]}" -t 1 -o bed=human.n0.bed human.fa
      same=no; cmp -s human.i3.bed human.i3tn.bed && same=yes
      echo
      echo "| run | quarn options | repetitions | peer time / quarn time | target |"
      echo "|---|---|---|---|---|"
      echo "| peer | trf ${peer[*]} | $(peer_count human.trf) | 1 | |"
      echo "| -indels -res 3, -t 1 | ${base[*]} -indels -res 3 | $(wc -l < human.i3.bed) | $(ratio "${wall[peer]}" "${wall[i3t1]}") | >= 2 |"
      echo "| -indels -res 3, -t $threads | ${base[*]} -indels -res 3 -t $threads | $(wc -l < human.i3tn.bed) | $(ratio "${wall[peer]}" "${wall[i3tn]}") | >= 8 |"
      echo "| -indels, -t 1 | ${base[*]} -indels | $(wc -l < human.i0.bed) | $(ratio "${wall[peer]}" "${wall[i0t1]}") | >= 4 |"
      echo "| -res 3, -t 1 (no -indels) | ${base[*]} -res 3 | $(wc -l < human.n3.bed) | $(ratio "${wall[peer]}" "${wall[n3t1]}") | |"
      echo "| resolution 0, -t 1 (no -indels) | ${base[*]} | $(wc -l < human.n0.bed) | $(ratio "${wall[peer]}" "${wall[n0t1]}") | |"
      echo
      echo "-t $threads lists the same as -t 1: $same; its speed-up over -t 1: $(ratio "${wall[i3t1]}" "${wall[i3tn]}")"
      echo
      echo "| -indels against the same run without it (-t 1) | peak memory | time |"
      echo "|---|---|---|"
      echo "| -res 3 | $(ratio "${rss[i3t1]}" "${rss[n3t1]}") (target <= 1.5) | $(ratio "${wall[i3t1]}" "${wall[n3t1]}") |"
      echo "| resolution 0 | $(ratio "${rss[i0t1]}" "${rss[n0t1]}") (target <= 1.5) | $(ratio "${wall[i0t1]}" "${wall[n0t1]}") |"
      echo
      echo "### quarn -indels -res 3 against the peer (target: at least 0.95 found in every band)"
      echo
      python3 "$root/bench/peer_found.py" human.i3.bed human.trf human.fa
      echo
      echo "### for reference: quarn -res 3 without -indels"
      echo
      python3 "$root/bench/peer_found.py" --sample 0 human.n3.bed human.trf
      ;;
    random)
      echo
      echo "## Random letters (10 Mb, i.i.d., seed 24)"
      [ -s random10.fa ] || python3 -c "
import random
r = random.Random(24)
s = ''.join(r.choices('ACGT', k=10_000_000))
with open('random10.fa', 'w') as f:
    f.write('>random10\n')
    f.writelines(s[i:i + 60] + '\n' for i in range(0, len(s), 60))"
      [ -s random10.trf ] || { trf random10.fa "${peer[@]}" > random10.trf 2> /dev/null || true; }
      echo
      echo "| run | repetitions listed |"
      echo "|---|---|"
      echo "| peer (trf ${peer[*]}) | $(peer_count random10.trf) |"
      for opts in "-indels" "-indels -res 3" "-res 3"; do
        # shellcheck disable=SC2086
        timeout "$limit" "$quarn" -fasta -noprint -quiet -t 4 $opts -o bed=random10.bed random10.fa > /dev/null
        echo "| quarn $opts | $(wc -l < random10.bed) |"
      done
      ;;
    array)
      echo
      echo "## A 171-letter unit, 3 % substitutions, 1 % indels: 0.5, 1 and 2 Mb (-t 1)"
      [ -s array2000.fa ] || python3 - "$root/bench" <<'EOF'
import random, sys
sys.path.insert(0, sys.argv[1])
from truthset import plant, random_unit
rng = random.Random(171)
unit = random_unit(rng, 171)
text = plant(rng, unit, 2_030_000, 0.03, 0.01)[0][:2_000_000]
for kb in (500, 1000, 2000):
    with open("array%d.fa" % kb, "w") as f:
        f.write(">array%d\n" % kb)
        f.writelines(text[i:i + 60] + "\n" for i in range(0, kb * 1000, 60))
EOF
      echo
      (( runs >= 5 )) || runs=5  # short runs: the median of five at least
      echo "| run | 1 Mb / 0.5 Mb time | 2 Mb / 1 Mb time | repetitions at 2 Mb | longest at 2 Mb (letters, period) |"
      echo "|---|---|---|---|---|"
      for opts in "-indels" "-indels -res 3" "-res 3"; do
        for kb in 500 1000 2000; do
          # shellcheck disable=SC2086
          measure "a$kb" "$quarn" -fasta -noprint -quiet -t 1 $opts -o "bed=array$kb.bed" "array$kb.fa"
        done
        longest=$(awk -F'\t' '$10 > n {n = $10; p = $7} END {print (n ? n ", " p : "-")}' array2000.bed)
        echo "| quarn $opts | $(ratio "${wall[a1000]}" "${wall[a500]}") | $(ratio "${wall[a2000]}" "${wall[a1000]}") | $(wc -l < array2000.bed) | $longest |"
      done
      ;;
    *) echo "indels.sh: unknown part '$part' (truth, human, random, array)" >&2; exit 2 ;;
  esac
done
echo
echo "The bench took $(( $(date +%s) - bench_start )) s; outputs kept in $work"
