#!/usr/bin/env bash
# Runs two quarn binaries on many command lines that end early or run on a
# tiny input: missing, refused and repeated values of every option under
# each of its names, unknown options, the help and version forms, the -o
# forms, and lines where several things are wrong at once. Each run has a
# fresh directory holding in.fa (FASTA) and in.txt (plain); standard output,
# standard error, the exit status and every file the run leaves (the time of
# an XML report masked) must be the same for both binaries.
#
# usage: bench/cli-identity.sh [-v] OLD NEW
#   -v  one line per case, not only the failures
# exit status: 0 when no case differs.
set -euo pipefail
verbose=0
[ "${1:-}" = -v ] && { verbose=1; shift; }
[ $# -eq 2 ] || { echo "usage: $0 [-v] OLD NEW" >&2; exit 2; }
old=$(realpath "$1") new=$(realpath "$2")
[ -x "$old" ] && [ -x "$new" ] || { echo "$0: both binaries must be executable" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The cases, one a line of shell words.
cases=(
  "" "-h" "-help" "--help" "--version" "--help x" "--version -s ACGT" "-h -s ACGT" "-help in.fa"
  "-v -h" "-v -h x" "-v -h in.fa" "in.txt" "-fasta in.fa" "-s ACGTACGTACGTACGTAC" "-s" "-s ''"
  "-foo" "-foo x" "-foo x in.fa" "-foo -o bed=- in.fa" "-foo x -o bed=- in.fa" "- in.fa" "-- in.fa"
  "-res 0 -o bed=- in.fa" "-o bed=- -res 0 in.fa" "-s ACGTACGTACGTACGTAC -o bed=-" "-o bed=-"
  "-o bed=- in.txt" "-v -o bed=- -s ACGTACGTACGTACGTAC" "-fasta -o bed=- in.fa"
  "-res 0 -foo in.fa" "-foo -res 0 in.fa" "-xmloutput in.fa -res 0 in.fa"
  "-res 0 -xmloutput in.fa in.fa" "-exp 1 -res 0 x" "-res 0 -exp 1 x" "-o bed -res 0 x"
  "-res 0 -o bed x" "-xmloutput nodir/a -filter in.fa in.fa" "-filter in.fa -xmloutput nodir/a in.fa"
  "-minperiod 5 -maxperiod 2 -from 99 -s ACGT" "-fasta -from 99 -s ACGT" "-fasta -s ACGT"
  "-minsize 9 -maxsize 2 -to 1 -from 3 -s ACGTACGT" "-to 1 -from 3 -s ACGTACGT" "-res 9 -s ACGTACGT"
  "-res 1 -res 2 -s ACGTACGTACGTACGTAC" "-v -v -vv -s ACGTACGTACGTACGTAC" "-vvv -v in.txt"
  "-xmloutput a.xml -xmloutput b.xml -s ACGTACGTACGTACGTAC" "-filter f -filter g in.txt"
  "-xmloutput a.xml -filter a.xml in.txt" "-o bed=a -o bed=b in.txt" "-o bed=- -o gff3=- in.txt"
  "-o bed=x.bed -o gff3=x.bed in.txt" "-fasta -fasta in.fa" "-exp 2 -exp 1 in.txt"
  "-t 2 -threads 3 -fasta in.fa" "-gaps 5 -gaps 0 in.txt" "-win 5 -w 0 in.txt"
  "-quiet -nooverlap -skipnames -allowsmall -noprint -o bed=- -fasta in.fa"
)
values=(0 -1 abc "''" "' 7'" 1.0 1 2 2.5 nan inf 99999999999 -99999999999)
for o in -from -to -w -win -window -gaps -t -threads -err -res -resolution -minp -minperiod -maxp \
         -maxperiod -minsize -maxsize -exp; do
  cases+=("$o" "$o 5" "$o in.txt")
  for v in "${values[@]}"; do cases+=("$o $v -s ACGTACGTACGTACGTAC" "$o $v in.txt"); done
done
for o in -xmloutput -filter; do
  cases+=("$o" "$o r.out" "$o in.fa" "$o in.fa in.fa" "$o r.out in.fa" "$o '' in.txt"
          "$o nodir/r.out in.txt" "$o ./in.txt in.txt" "$o r.out -s ACGTACGTACGTACGTAC")
done
for v in bed=- bed=x.bed bed =x vcf=x vcf=- gff3= bed=in.txt bed=./in.txt bed=nodir/x html=h.html \
         trgt=- eh=e.json; do
  cases+=("-o $v in.txt" "-o $v -fasta in.fa" "-o $v -s ACGTACGTACGTACGTAC" "-o $v")
done
for f in -v -vv -vvv -fasta -noprint -allowsmall -nooverlap -skipnames -quiet; do
  cases+=("$f" "$f in.txt" "$f in.fa" "$f -s ACGTACGTACGTACGTAC" "$f -h x")
done

# Runs one binary on the words of one case in directory $1 (made anew).
run() {
  local dir=$1 bin=$2; shift 2
  rm -rf "$dir"; mkdir -p "$dir"
  printf '>r1\nACGTACGTACGTACGTAC\n>r2\nTTTTTTTTTTTTTTTTTTTTNNNNNNCAGCAGCAGCAGCAG\n' > "$dir/in.fa"
  printf 'ACGTACGTACGTACGTACCAGCAGCAGCAGCAGCAG\n' > "$dir/in.txt"
  (cd "$dir" && set +e
   timeout 20 bash -c 'exec -a quarn "$@"' quarn "$bin" "$@" > ../"$(basename "$dir")".out \
     2> ../"$(basename "$dir")".err < /dev/null
   echo $? > ../"$(basename "$dir")".status)
  for x in "$dir"/*; do
    [ -f "$x" ] && sed -i '/^<time>/{N;s/^<time>.*<\/time>$/<time>masked<\/time>/}' "$x"
  done
}

pass=0 fail=0
for line in "${cases[@]}"; do
  eval "args=($line)"
  run "$work/old" "$old" "${args[@]}"
  run "$work/new" "$new" "${args[@]}"
  bad=()
  for f in out err status; do cmp -s "$work/old.$f" "$work/new.$f" || bad+=("$f"); done
  diff -r "$work/old" "$work/new" > /dev/null || bad+=(files)
  if [ ${#bad[@]} -eq 0 ]; then
    pass=$((pass + 1))
    [ $verbose = 0 ] || echo "PASS  quarn $line (status $(cat "$work/new.status"))"
  else
    fail=$((fail + 1))
    echo "FAIL  quarn $line (differs: ${bad[*]})"
  fi
done
echo "cli-identity: $pass passed, $fail failed, of ${#cases[@]}"
[ $fail -eq 0 ]
