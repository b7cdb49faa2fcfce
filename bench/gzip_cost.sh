#!/usr/bin/env bash
# What reading compressed input costs against the plain file, in one run: the
# median wall time over RUNS runs (default 5) of quarn on the decompressed
# genome, on its .gz (plain gzip, as a file and through standard input) and on
# a BGZF copy of it (bgzip -@4 -c), with -t 1 and -t 8, each form's ratio to the
# plain file at the same -t, and with BASE (another build, such as today's
# reader) the same forms of that build and the ratio of this build to it. The
# runs of all the forms alternate, so that the load of a shared machine falls
# on each.
#
# On E. coli and K. pneumoniae the whole exact search is timed; on the human
# part (long N runs end a search without gaps) `-to 1` makes each record one
# letter long, so the run reads and decompresses the whole file and searches
# nothing: the cost of the reading alone.
#
# usage: bench/gzip_cost.sh
# env:   RUNS=5  WORK=/tmp/dir (kept; default a fresh temporary directory, removed)
#        BASE=path of the quarn binary to compare with (default none)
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

base=${BASE:-}
command -v bgzip > /dev/null || { echo "$(basename "$0"): needs bgzip (tabix)" >&2; exit 1; }

# The forms: label, threads, input ("<" before it: through standard input),
# and whether BASE runs it too.
forms=("plain|1|@.fa|" "gzip|1|@.fa.gz|base" "gzip,stdin|1|<@.fa.gz|" "bgzip|1|@.bgz.fa.gz|base"
       "plain|8|@.fa|" "gzip|8|@.fa.gz|base" "bgzip|8|@.bgz.fa.gz|base")
# Runs binary $1 in form $2 with the options in ${opts[@]}.
run_form() {
  local bin=$1 label threads input
  IFS='|' read -r label threads input _ <<< "$2"
  input=${input//@/$name}
  if [ "${input:0:1}" = "<" ]; then
    "$bin" -t "$threads" "${opts[@]}" - < "${input:1}"
  else
    "$bin" -t "$threads" "${opts[@]}" "$input"
  fi
}

printf '%-22s %-12s %-11s %3s %9s %8s' genome options form -t seconds /plain
[ -n "$base" ] && printf ' %9s %8s' base_s /base
printf '\n'
for entry in "ecoli-k12-mg1655|-fasta" "kpneumoniae-hs11286|-fasta" "human-chrX-part|-fasta -to 1"; do
  name=${entry%%|*}; read -r -a opts <<< "${entry#*|}"
  [ -s "$name.fa" ] || zcat "$data/$name.fa.gz" > "$name.fa"
  cp "$data/$name.fa.gz" "$name.fa.gz"
  [ -s "$name.bgz.fa.gz" ] || bgzip -@4 -c "$name.fa" > "$name.bgz.fa.gz"
  # The outputs must agree before their times mean anything.
  run_form "$quarn" "${forms[0]}" > plain.out 2>&1 || true
  for form in "${forms[@]}"; do
    run_form "$quarn" "$form" > form.out 2>&1 || true
    cmp -s plain.out form.out || { echo "$name: the output of ${form%%|*} differs" >&2; exit 1; }
  done
  declare -A times=()
  for ((i = 0; i < runs; i++)); do
    for ((f = 0; f < ${#forms[@]}; f++)); do
      times[this,$f]+="$(seconds run_form "$quarn" "${forms[f]}") "
      [ -n "$base" ] && [ "${forms[f]##*|}" = base ] && times[base,$f]+="$(seconds run_form "$base" "${forms[f]}") "
    done
  done
  for ((f = 0; f < ${#forms[@]}; f++)); do
    IFS='|' read -r label threads _ inbase <<< "${forms[f]}"
    m=$(xargs -n 1 <<< "${times[this,$f]}" | median)
    [ "$label" = plain ] && plain=$m
    printf '%-22s %-12s %-11s %3s %9s %8s' "$name" "${opts[*]}" "$label" "$threads" "$m" "$(div "$m" "$plain")"
    if [ -n "$base" ] && [ "$inbase" = base ]; then
      bm=$(xargs -n 1 <<< "${times[base,$f]}" | median)
      printf ' %9s %8s' "$bm" "$(div "$m" "$bm")"
    fi
    printf '\n'
  done
  unset times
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
