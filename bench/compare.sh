#!/usr/bin/env bash
# Wall time and peak memory of quarn (resolution 0) and of trf on the same
# inputs, in one run: the E. coli genome, trf's example sequences and random
# sequences of 1, 4 and 16 Mb with planted repeats.  Each tool runs RUNS times
# per input; the median wall time is reported.
#
#   bench/compare.sh            (QUARN=path/to/quarn DATA=dir RUNS=n to override)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
QUARN=${QUARN:-$root/build/quarn}
DATA=${DATA:-$root/../shared/data}
RUNS=${RUNS:-3}
TRF_ARGS=(2 7 7 80 10 50 500 -h -ngs)

[ -x "$QUARN" ] || { echo "no quarn binary at $QUARN (build first)" >&2; exit 1; }
if ! command -v trf >/dev/null 2>&1; then
  apt-get install -y trf >/dev/null 2>&1 || true
fi
have_trf=0
command -v trf >/dev/null 2>&1 && have_trf=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Random sequence with planted exact repeats (units of 1 to 200 letters, 2 to
# 10 copies, one every 500 to 3000 letters), fixed seed, 60 letters a line.
planted() {
  python3 - "$1" "$2" <<'EOF'
import random, sys
n, path = int(sys.argv[1]), sys.argv[2]
rng = random.Random(20261223)
parts, size = [], 0
while size < n:
    gap = ''.join(rng.choices('ACGT', k=rng.randint(500, 3000)))
    unit = ''.join(rng.choices('ACGT', k=rng.randint(1, 200)))
    rep = unit * rng.randint(2, 10)
    parts += [gap, rep]
    size += len(gap) + len(rep)
seq = ''.join(parts)[:n]
with open(path, 'w') as f:
    f.write('>planted %d\n' % n)
    for i in range(0, n, 60):
        f.write(seq[i:i + 60] + '\n')
EOF
}

letters() { grep -v '^>' "$1" | tr -d '\n' | wc -c; }

# Runs a command RUNS times in a scratch directory; prints "median_seconds peak_kb".
measure() {
  local dir="$work/run" times=() peak=0 t m
  for ((i = 0; i < RUNS; i++)); do
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1) || true
    read -r t m < <(tail -n 1 "$work/time")  # after a "Command exited with" line, if any
    times+=("$t")
    ((m > peak)) && peak=$m
  done
  printf '%s\n' "${times[@]}" | sort -g | awk -v p="$peak" '{a[NR]=$1} END {print a[int((NR+1)/2)], p}'
}

zcat "$DATA/ecoli-k12-mg1655.fa.gz" >"$work/ecoli.fa"
zcat "$DATA/trf-test-seqs.fa.gz" >"$work/trfseqs.fa"
for mb in 1 4 16; do planted $((mb * 1000000)) "$work/planted$mb.fa"; done

printf '%-12s %10s | %9s %9s %8s | %9s %9s | %8s\n' input letters quarn_s quarn_MB B/letter trf_s trf_MB trf/quarn
declare -A qtime
for name in ecoli trfseqs planted1 planted4 planted16; do
  f="$work/$name.fa"
  n=$(letters "$f")
  read -r qt qm < <(measure "$QUARN" -fasta "$f")
  qtime[$name]=$qt
  tt=- tm=- ratio=-
  if ((have_trf)); then
    extra=()
    [ "$name" = trfseqs ] && extra=(-l 10)
    read -r tt tk < <(measure trf "$f" "${TRF_ARGS[@]}" "${extra[@]}")
    tm=$(awk -v k="$tk" 'BEGIN {printf "%.0f", k / 1024}')
    ratio=$(awk -v a="$tt" -v b="$qt" 'BEGIN {printf "%.1f", (b > 0 ? a / b : 0)}')
  fi
  printf '%-12s %10d | %9s %9.0f %8.1f | %9s %9s | %8s\n' "$name" "$n" "$qt" "$(awk -v k="$qm" 'BEGIN {print k / 1024}')" \
    "$(awk -v k="$qm" -v n="$n" 'BEGIN {print k * 1024 / n}')" "$tt" "$tm" "$ratio"
done
awk -v a="${qtime[planted16]}" -v b="${qtime[planted4]}" \
  'BEGIN {printf "quarn growth 16 Mb / 4 Mb: %.2f\n", (b > 0 ? a / b : 0)}'
((have_trf)) || echo "trf is not installed: its columns are empty"
