#!/usr/bin/env bash
# Runs two quarn binaries on the same inputs and checks that they write the
# same bytes: stdout, stderr, exit status, the XML report (its <time> element
# masked) and the filter file. One line per case: PASS, FAIL (with what
# differs) or SKIP (the old binary went over the time limit; a new binary over
# the limit where the old one finished is a FAIL).
#
# usage: bench/identity.sh [-q] [-j JOBS] [-t SECONDS] OLD NEW
#   -q  quick mode: fewer inputs and smaller ones (a few minutes)
#   -j  cases run at once (default 4)
#   -t  seconds one run may take (default 300, quick mode 120)
# env:  WORK=/tmp/dir to keep the inputs and outputs (default a fresh temporary
#       directory, removed at the end when every case passed)
#       QUARN_DATA=folder of the genomes (default ../shared/data beside the checkout)
# exit status: 0 when no case failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/data.sh"

# One case, run by the workers: CASE_NAME INPUT ARGS...
if [ "${1:-}" = --case ]; then
  shift
  name=$1 input=$2; shift 2
  dir="$WORKDIR/runs/$name"
  rm -rf "$dir"; mkdir -p "$dir/old" "$dir/new"
  for side in old new; do
    bin=$OLDBIN; [ $side = new ] && bin=$NEWBIN
    # argv[0] is "quarn" for both, so that messages naming it agree.
    (cd "$dir/$side" && set +e
     timeout "$LIMIT" bash -c 'exec -a quarn "$@"' quarn "$bin" "$@" -xmloutput report.xml -filter filter.txt "$input" \
       > stdout.txt 2> stderr.txt
     echo $? > status.txt)
    [ -f "$dir/$side/report.xml" ] && sed -i '/^<time>/{N;s/^<time>.*<\/time>$/<time>masked<\/time>/}' "$dir/$side/report.xml"
  done
  label="$name: $* $(basename "$input")"
  if [ "$(cat "$dir/old/status.txt")" = 124 ]; then
    echo "SKIP  $label (old over ${LIMIT}s)"
    rm -rf "$dir"; exit 0
  fi
  if [ "$(cat "$dir/new/status.txt")" = 124 ]; then
    echo "FAIL  $label (new over ${LIMIT}s, old finished)"; exit 0
  fi
  bad=()
  for f in stdout.txt stderr.txt status.txt report.xml filter.txt; do
    if [ -f "$dir/old/$f" ] || [ -f "$dir/new/$f" ]; then
      cmp -s "$dir/old/$f" "$dir/new/$f" || bad+=("$f")
    fi
  done
  if [ ${#bad[@]} -eq 0 ]; then
    echo "PASS  $label"
    rm -rf "$dir"
  else
    echo "FAIL  $label (differs: ${bad[*]}; outputs in $dir)"
  fi
  exit 0
fi

quick=0 jobs=4 limit=""
while getopts "qj:t:" opt; do
  case $opt in
    q) quick=1 ;;
    j) jobs=$OPTARG ;;
    t) limit=$OPTARG ;;
    *) echo "usage: $0 [-q] [-j JOBS] [-t SECONDS] OLD NEW" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { echo "usage: $0 [-q] [-j JOBS] [-t SECONDS] OLD NEW" >&2; exit 2; }
[ -n "$limit" ] || { [ $quick = 1 ] && limit=120 || limit=300; }
old=$(realpath "$1") new=$(realpath "$2")
[ -x "$old" ] && [ -x "$new" ] || { echo "$0: both binaries must be executable" >&2; exit 2; }

keep=${WORK:+1}
work=${WORK:-$(mktemp -d)}
mkdir -p "$work/in"
in="$work/in"
mode=full; [ $quick = 1 ] && mode=quick
if [ ! -s "$in/done.$mode" ]; then
  need_data trf-test-seqs.fa.gz human-chrX-part.fa.gz ecoli-k12-mg1655.fa.gz kpneumoniae-hs11286.fa.gz
  python3 "$root/bench/identity_inputs.py" "$data" "$in" $mode
  zcat "$data/ecoli-k12-mg1655.fa.gz" > "$in/ecoli.fa"
  zcat "$data/kpneumoniae-hs11286.fa.gz" > "$in/klebsiella.fa"
  python3 "$root/bench/plant.py" 1 7 "$in/planted1.fa" "$in/planted1.tsv"
  [ $quick = 1 ] || python3 "$root/bench/plant.py" 4 11 "$in/planted4.fa" "$in/planted4.tsv"
  echo $mode > "$in/done.$mode"
fi

# The cases, one a line: name, input, options (resolution 0 is the default;
# -res takes 1 or more).
cases="$work/cases.txt"
: > "$cases"
add() { echo "$*" >> "$cases"; }
resopt() { [ "$1" = 0 ] || echo "-res $1"; }
for r in 0 1 2 3 4; do
  ro=$(resopt $r)
  for g in random arrays array125 homopolymer homopolymer4 unary1pc ac ac1pc blockends satellites homopolymer40k; do
    add "$g-r$r" "$in/$g.txt" $ro
    add "$g-win-r$r" "$in/$g.txt" $ro -win 700
  done
  add "examples-r$r" "$in/examples.fa" -fasta $ro
  add "planted1-r$r" "$in/planted1.fa" -fasta $ro
  add "planted1-win-r$r" "$in/planted1.fa" -fasta $ro -win 50000
  add "human-r$r" "$in/human.fa" -fasta -noprint $ro
  if [ $quick = 1 ]; then
    add "ecoli-part-r$r" "$in/ecoli.fa" -fasta $ro -from 1000000 -to 2000000
  else
    add "ecoli-r$r" "$in/ecoli.fa" -fasta $ro
    add "klebsiella-r$r" "$in/klebsiella.fa" -fasta $ro
    add "planted4-r$r" "$in/planted4.fa" -fasta $ro
    add "ecoli-win-r$r" "$in/ecoli.fa" -fasta -noprint $ro -win 300000
  fi
done
# Bounds and filters.
for r in 0 3; do
  ro=$(resopt $r)
  add "bounds-r$r" "$in/planted1.fa" -fasta $ro -minperiod 3 -maxperiod 60 -minsize 25 -maxsize 2000
  add "exp-r$r" "$in/planted1.fa" -fasta $ro -exp 3.0 -noprint
  add "small-r$r" "$in/arrays.txt" $ro -allowsmall
  add "range-r$r" "$in/arrays.txt" $ro -from 400 -to 3000
  add "maxp2-r$r" "$in/homopolymer4.txt" $ro -maxperiod 2
done

total=$(wc -l < "$cases")
echo "identity: $total cases, $jobs at once, ${limit}s per run, inputs in $in"
results="$work/results.txt"
export WORKDIR="$work" OLDBIN="$old" NEWBIN="$new" LIMIT="$limit"
# Longest inputs first, so that the slow cases do not come last.
sort -t' ' -k2,2 "$cases" |
  awk '{print $2 "\t" $0}' | while IFS=$'\t' read -r f line; do
    printf '%s\t%s\n' "$(stat -c %s "$f")" "$line"
  done | sort -rn -k1,1 | cut -f2- |
  xargs -P "$jobs" -L 1 "$0" --case | tee "$results"

pass=$(grep -c '^PASS' "$results" || true)
fail=$(grep -c '^FAIL' "$results" || true)
skip=$(grep -c '^SKIP' "$results" || true)
echo
if [ "$fail" -eq 0 ]; then
  echo "identity: PASS ($pass passed, $skip skipped, of $total)"
  [ -n "$keep" ] || rm -rf "$work"
  exit 0
fi
echo "identity: FAIL ($fail failed, $pass passed, $skip skipped, of $total; outputs kept in $work)"
exit 1
