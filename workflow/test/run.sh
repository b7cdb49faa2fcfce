#!/usr/bin/env bash
# Runs the workflow on small generated genomes and checks that the gathered
# files equal one quarn run over each whole genome, that a second run has
# nothing to do, that a bad letter fails its job with quarn's message, and
# that the SLURM profile gives a dry run.
# Usage: workflow/test/run.sh [QUARN]   (default build/quarn)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
quarn=$(realpath "${1:-$root/build/quarn}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

python3 "$root/workflow/test/genomes.py" "$tmp"
gzip -k beta.fa
options="-res 3 -gaps 20"
cat > config.yaml <<YAML
genomes: {alpha: alpha.fa, beta: beta.fa.gz}
options: "$options"
formats: [bed, gff3, simplerepeat]
job_letters: 1000
threads: 2
outdir: out
quarn: $quarn
YAML
workflow=(snakemake -s "$root/workflow/Snakefile" --cores 4 --configfile config.yaml)

fail() { echo "workflow test: $*" >&2; exit 1; }

"${workflow[@]}" >run1.log 2>&1 || { cat run1.log; fail "the workflow failed"; }

# One run over each whole genome, as a user would make it.
for genome in alpha beta; do
  # shellcheck disable=SC2086
  "$quarn" -fasta $options -o bed=whole.bed -o gff3=whole.gff3 -o simplerepeat=whole.simplerepeat \
    "$genome.fa" >/dev/null
  for fmt in bed gff3 simplerepeat; do
    cmp "whole.$fmt" "out/$genome.$fmt" || fail "$genome.$fmt differs from one run over $genome.fa"
  done
  [ -s whole.bed ] || fail "$genome gives no repetitions: the comparison shows nothing"
  cp whole.bed "whole-$genome.bed"
done
# The jobs: records grouped up to 1000 letters in genome order, the record
# without letters left out, larger ones alone.
[ "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["jobs"])' out/work/alpha/jobs.json)" \
  = "[['a1'], ['a2', 'a3'], ['a4'], ['a5']]" ] || fail "alpha is not cut into the expected jobs"

# The summary, against a count and a merge by bedtools of the whole run's BED.
figures() {  # BED on stdin -> "repetitions covered"
  local bed; bed=$(cat)
  if [ -z "$bed" ]; then echo "0 0"; return; fi
  printf '%s\n' "$bed" | wc -l | tr -d '\n'
  printf '%s\n' "$bed" | bedtools merge -i - | awk '{ s += $3 - $2 } END { printf " %d\n", s }'
}
{
  printf 'genome\tletters\trepetitions\tcovered'
  for class in 1-6 7-50 51-500 501+; do printf '\trepetitions_p%s\tcovered_p%s' "$class" "$class"; done
  printf '\tquarn\n'
  for genome in alpha beta; do
    row="$genome $(grep -v '^>' "$genome.fa" | tr -d '\n' | wc -c) $(figures <"whole-$genome.bed")"
    for range in "1 6" "7 50" "51 500" "501 2147483647"; do
      set -- $range
      row="$row $(awk -v lo="$1" -v hi="$2" '$7 >= lo && $7 <= hi' "whole-$genome.bed" | figures)"
    done
    echo "$row $("$quarn" --version | cut -d' ' -f2)" | tr ' ' '\t'
  done
} >summary.expected
diff summary.expected out/summary.tsv || fail "summary.tsv is not the expected table"
for class in 7-50 51-500 501+; do
  [ "$(awk -F'\t' -v c="repetitions_p$class" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == c) k = i }
       NR == 2 { print $k }' out/summary.tsv)" != 0 ] || fail "alpha has no repetition of period $class"
done

# A second run finds everything up to date.
"${workflow[@]}" >run2.log 2>&1 || { cat run2.log; fail "the second run failed"; }
grep -q "Nothing to be done" run2.log || { cat run2.log; fail "the second run did work"; }

# A bad letter: its job fails with quarn's message in the log, the run too.
sed -e 's/^genomes:.*/genomes: {gamma: gamma.fa}/' -e 's/^outdir:.*/outdir: bad/' config.yaml >bad.yaml
if snakemake -s "$root/workflow/Snakefile" --cores 4 --configfile bad.yaml >bad.log 2>&1; then
  fail "a genome with a bad letter ended with status 0"
fi
grep -q "incorrect symbol X at position 101" bad/logs/gamma/job0.log ||
  { cat bad.log; fail "the failed job's log lacks quarn's message"; }
[ ! -e bad/gamma.bed ] || fail "a failed genome left a gathered file"

# The cluster profile parses (nothing can be submitted here).
sed -e 's/^outdir:.*/outdir: cluster/' config.yaml >cluster.yaml
snakemake -s "$root/workflow/Snakefile" --profile "$root/workflow/profiles/slurm" \
  --configfile cluster.yaml -n >cluster.log 2>&1 || { cat cluster.log; fail "the profile's dry run failed"; }
echo "workflow test: passed"
