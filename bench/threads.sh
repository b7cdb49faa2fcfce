#!/usr/bin/env bash
# Wall time of -t 1, 2, 4, 8 on the human chromosome part (-gaps 100, with and
# without -win 1000000, at -res 0 and -res 3) and on the Klebsiella genome
# (seven records), the speed-up of each thread count over -t 1, the bound the
# largest job sets (total letters / letters of the largest job), and the peak
# memory at -t 1 and -t 8. Every run at -t n is checked against -t 1.
# Then one window on many threads: the longest N-free stretch of the human
# part (26.3 Mb) alone at -t 1, 8 and 15, resolutions 0 and 3, with the peak
# memory; E. coli (one record) at -res 3, -t 4 against -t 1; and the whole
# human part -gaps 100 -res 3 -t 8 against the peer (trf 2 7 7 80 10 50 500
# -h -ngs, one process), each ratio from runs of the same invocation.
# Usage: bench/threads.sh [quarn binary] (default build/quarn)
# Env:   QUARN_DATA=folder of the genomes (default ../shared/data beside the checkout)
#        ONLY=window: the one-window figures alone
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
quarn=${1:-build/quarn}
. "$root/bench/data.sh"
need_data human-chrX-part.fa.gz kpneumoniae-hs11286.fa.gz ecoli-k12-mg1655.fa.gz
tmp=${TMPDIR:-/tmp}/quarn-threads-bench
mkdir -p "$tmp"
for g in human-chrX-part kpneumoniae-hs11286 ecoli-k12-mg1655; do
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
ecoli=$tmp/ecoli-k12-mg1655.fa

# The longest N-free stretch of the human part, as a record of its own.
stretch=$tmp/human-chrX-longest-stretch.fa
[ -s "$stretch" ] || python3 - "$chrx" "$stretch" <<'PY'
import re, sys
seq = ''.join(l.strip() for l in open(sys.argv[1]) if not l.startswith('>'))
part = max(re.findall('[^Nn]+', seq), key=len)
with open(sys.argv[2], 'w') as f:
    f.write('>longest-stretch\n')
    for i in range(0, len(part), 60):
        f.write(part[i:i + 60] + '\n')
PY

# timed LABEL OUT CMD...: runs CMD with its output in OUT; sets secs and mem (KB).
timed() {
  local label=$1 out=$2
  shift 2
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f %M -o "$tmp/mem" "$@" > "$out" 2>&1 || true
  end=$(date +%s.%N)
  secs=$(echo "$end - $start" | bc)
  mem=$(cat "$tmp/mem")
}

# One window on -t 1, 8 and 15 (15 where the machine has the cores).
window() {  # label file args...
  local label=$1 file=$2
  shift 2
  local line="$label:" t1="" m1=""
  for t in 1 8 15; do
    [ "$t" -le "$(nproc)" ] || continue
    timed "$label" "$tmp/win.$t" "$quarn" "$@" -t "$t" "$file"
    [ "$t" = 1 ] && t1=$secs && m1=$mem
    cmp -s "$tmp/win.1" "$tmp/win.$t" || line="$line [-t $t DIFFERS]"
    line="$line  t$t ${secs}s x$(echo "scale=2; $t1 / $secs" | bc) (${mem} KB, x$(echo "scale=2; $mem / $m1" | bc))"
  done
  echo "$line"
}

window_figures() {
  window "longest stretch res 0" "$stretch" -fasta
  window "longest stretch res 3" "$stretch" -fasta -res 3
  local line="E. coli res 3:"
  timed ecoli1 "$tmp/ecoli.1" "$quarn" -fasta -res 3 -t 1 "$ecoli"
  local e1=$secs
  timed ecoli4 "$tmp/ecoli.4" "$quarn" -fasta -res 3 -t 4 "$ecoli"
  cmp -s "$tmp/ecoli.1" "$tmp/ecoli.4" || line="$line [-t 4 DIFFERS]"
  echo "$line  t1 ${e1}s  t4 ${secs}s x$(echo "scale=2; $e1 / $secs" | bc)"
  if command -v trf >/dev/null 2>&1; then
    timed quarn8 "$tmp/chrx.8" "$quarn" -fasta -gaps 100 -res 3 -t 8 "$chrx"
    local q=$secs
    # The peer writes its files into the current folder.
    local p
    p=$( (cd "$tmp" && start=$(date +%s.%N) && trf "$chrx" 2 7 7 80 10 50 500 -h -ngs > "$tmp/peer.out" 2>&1; end=$(date +%s.%N); echo "$end - $start" | bc) )
    echo "human part -gaps 100 -res 3 -t 8: ${q}s; peer ${p}s; x$(echo "scale=2; $p / $q" | bc) faster"
  else
    echo "human part against the peer: no trf on PATH"
  fi
}

if [ "${ONLY:-}" = window ]; then
  window_figures
  exit 0
fi

run "chrX -gaps 100 res 0" "$chrx" 100 0 -fasta
run "chrX -gaps 100 -win 1000000 res 0" "$chrx" 100 1000000 -fasta
run "chrX -gaps 100 res 3" "$chrx" 100 0 -fasta -res 3
run "chrX -gaps 100 -win 1000000 res 3" "$chrx" 100 1000000 -fasta -res 3
run "Klebsiella res 0" "$kleb" 0 0 -fasta
run "Klebsiella res 3" "$kleb" 0 0 -fasta -res 3
window_figures
