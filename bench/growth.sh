#!/usr/bin/env bash
# Growth of quarn's time with the length of repetitive inputs, one run each:
# prefixes of the long exact array of trf-test-seqs (1, 2, 4, 8 Mb and the
# whole record) at -res 1 and -res 3; 'A'*m + 'C' + 'A'*(m-1) and m letters of
# A with 4 substitutions, and (AC)^m, at -res 1; A and (AC)^m with 1 %
# substitutions at -res 3 and -res 4, beside random letters of the same
# length (the last column: time per letter against random letters).
#
# usage: bench/growth.sh [QUARN]        (default build/quarn)
# env:   LIMIT=600 seconds one run may take; WORK=/tmp/dir keeps the inputs
#        SHAPES="array homopolymer unary" to run only some of the groups
#        QUARN_DATA=folder of the genomes (default ../shared/data beside the checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quarn=$(realpath "${1:-$root/build/quarn}")
limit=${LIMIT:-600}
shapes=${SHAPES:-"array homopolymer unary"}
. "$root/bench/data.sh"
case " $shapes " in *" array "*) need_data trf-test-seqs.fa.gz ;; esac
work=${WORK:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"

# run FILE ARGS...: seconds of one run, or >LIMIT.
run() {
  local f=$1; shift
  local start end
  start=$(date +%s.%N)
  if ! timeout "$limit" "$quarn" -noprint "$@" "$f" > /dev/null 2>&1; then
    [ $? -eq 124 ] && { echo ">$limit"; return; }
  fi
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

printf '%-22s %10s %6s %10s %14s\n' input letters res seconds vs_random
for shape in $shapes; do
  case $shape in
    array)
      [ -s array.seq ] || zcat "$data/trf-test-seqs.fa.gz" |
        awk '/^>/ {on = ($1 == ">3"); next} on' | tr -d '\n' > array.seq
      for mb in 1 2 4 8 10; do
        [ -s "array$mb.txt" ] || { head -c $((mb * 1000000)) array.seq; echo; } > "array$mb.txt"
        for res in 1 3; do
          printf '%-22s %10d %6s %10s\n' "exact array" $((mb * 1000000)) $res "$(run "array$mb.txt" -res $res)"
        done
      done
      ;;
    homopolymer)
      for m in 1000 2500 5000 10000 20000 80000 320000; do
        python3 -c "print('A' * ($m // 2) + 'C' + 'A' * ($m // 2 - 1))" > "hp$m.txt"
        python3 -c "
import random
r = random.Random($m); s = ['A'] * $m
for i in r.sample(range($m), 4): s[i] = r.choice('CGT')
print(''.join(s))" > "hp4-$m.txt"
        python3 -c "print('AC' * ($m // 2))" > "ac$m.txt"
        printf '%-22s %10d %6s %10s\n' "A..C..A" $m 1 "$(run "hp$m.txt" -res 1)"
        printf '%-22s %10d %6s %10s\n' "A, 4 substitutions" $m 1 "$(run "hp4-$m.txt" -res 1)"
        printf '%-22s %10d %6s %10s\n' "(AC)^n" $m 1 "$(run "ac$m.txt" -res 1)"
      done
      ;;
    unary)
      for m in 25000 200000; do
        python3 -c "
import random
r = random.Random(7)
a = ['A'] * $m
ac = list('AC' * ($m // 2))
for s in (a, ac):
    for i in range($m):
        if r.random() < 0.01: s[i] = r.choice([c for c in 'ACGT' if c != s[i]])
open('u$m.txt', 'w').write(''.join(a) + '\n')
open('acs$m.txt', 'w').write(''.join(ac) + '\n')
open('rnd$m.txt', 'w').write(''.join(r.choice('ACGT') for _ in range($m)) + '\n')"
        for res in 3 4; do
          base=$(run "rnd$m.txt" -res $res)
          printf '%-22s %10d %6s %10s\n' "random" $m $res "$base"
          for f in u acs; do
            name="A, 1 % substituted"; [ $f = acs ] && name="(AC)^n, 1 % subst."
            t=$(run "$f$m.txt" -res $res)
            ratio=$(awk -v t="$t" -v b="$base" 'BEGIN { if (t ~ /^>/ || b <= 0) print "-"; else printf "%.1f", t / b }')
            printf '%-22s %10d %6s %10s %14s\n' "$name" $m $res "$t" "$ratio"
          done
        done
      done
      ;;
  esac
done
