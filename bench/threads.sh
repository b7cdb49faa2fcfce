#!/usr/bin/env bash
# Wall time of -t 1, 2, 4, 8 on the human chromosome part (-gaps 100, with and
# without -win 1000000, at -res 0 and -res 3) and on the Klebsiella genome
# (seven records), the speed-up of each thread count over -t 1, the bound the
# largest job sets (total letters / letters of the largest job), and the peak
# memory at -t 1 and -t 8. Every run at -t n is checked against -t 1.
# Usage: bench/threads.sh [quarn binary] (default build/quarn)
# Env:   QUARN_DATA=folder of the genomes (default ../shared/data beside the checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
quarn=${1:-build/quarn}
. "$root/bench/data.sh"
need_data human-chrX-part.fa.gz kpneumoniae-hs11286.fa.gz
tmp=${TMPDIR:-/tmp}/quarn-threads-bench
mkdir -p "$tmp"
for g in human-chrX-part kpneumoniae-hs11286; do
  [ -s "$tmp/$g.fa" ] || zcat "$data/$g.fa.gz" > "$tmp/$g.fa"
done
echo "nproc: $(nproc)"

# Letters of the jobs of a run: records, cut at runs of at least `gaps` N's,
# cut into windows of 2 * win letters that overlap by win.
bound() {  # file gaps win
  python3 - "$@" <<'PY'
import re, sys
path, gaps, win = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
records, seq = [], []
for line in open(path):
    if line.startswith('>'):
        if seq: records.append(''.join(seq))
        seq = []
    else:
        seq.append(line.strip())
if seq: records.append(''.join(seq))
jobs = []
for r in records:
    parts = re.split('[Nn]{%d,}' % gaps, r) if gaps else [r]
    for p in parts:
        n = len(p)
        if win <= 0 or n <= 2 * win:
            jobs.append(n)
            continue
        start = 0
        while n - start > 2 * win:
            jobs.append(2 * win)
            start += win
        jobs.append(n - start)
total = sum(len(r) for r in records)
print('%.2f' % (total / max(jobs)))
PY
}

run() {  # label file gaps win args...
  local label=$1 file=$2 gaps=$3 win=$4
  shift 4
  local args=("$@")
  [ "$gaps" -gt 0 ] && args+=(-gaps "$gaps")
  [ "$win" -gt 0 ] && args+=(-win "$win")
  local t1="" line="$label (bound $(bound "$file" "$gaps" "$win")):"
  for t in 1 2 4 8; do
    local start end secs mem
    start=$(date +%s.%N)
    /usr/bin/time -f %M -o "$tmp/mem" "$quarn" "${args[@]}" -t "$t" "$file" > "$tmp/out.$t" 2>&1 || true
    end=$(date +%s.%N)
    secs=$(echo "$end - $start" | bc)
    mem=$(cat "$tmp/mem")
    [ "$t" = 1 ] && t1=$secs
    cmp -s "$tmp/out.1" "$tmp/out.$t" || line="$line [-t $t DIFFERS]"
    line="$line  t$t ${secs}s x$(echo "scale=2; $t1 / $secs" | bc)"
    [ "$t" = 1 ] || [ "$t" = 8 ] && line="$line (${mem} KB)"
  done
  echo "$line"
}

chrx=$tmp/human-chrX-part.fa
kleb=$tmp/kpneumoniae-hs11286.fa
run "chrX -gaps 100 res 0" "$chrx" 100 0 -fasta
run "chrX -gaps 100 -win 1000000 res 0" "$chrx" 100 1000000 -fasta
run "chrX -gaps 100 res 3" "$chrx" 100 0 -fasta -res 3
run "chrX -gaps 100 -win 1000000 res 3" "$chrx" 100 1000000 -fasta -res 3
run "Klebsiella res 0" "$kleb" 0 0 -fasta
run "Klebsiella res 3" "$kleb" 0 0 -fasta -res 3
