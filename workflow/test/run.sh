#!/usr/bin/env bash
# Runs the workflow on small generated genomes and checks that the gathered
# files equal one quarn run over each whole genome, that a second run has
# nothing to do, that a bad letter fails its job with quarn's message, that
# an empty genome is named before any job runs, that a run killed while its
# jobs run is done again whole after --unlock, and that the SLURM profile
# gives a dry run.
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
genomes: {alpha: alpha.fa, beta: beta.fa.gz, delta: delta.fa}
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
for genome in alpha beta delta; do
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

# delta's later jobs start after draws for the N's of the jobs before them.
python3 - out/work/delta/jobs.json <<'PY' || fail "delta's jobs do not start after the draws before them"
import json, sys
meta = json.load(open(sys.argv[1]))
assert len(meta["jobs"]) >= 3 and meta["draws"][0] == 0 and meta["draws"][-1] > 0, meta
PY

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
  for genome in alpha beta delta; do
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

# A genome without letters, empty or of name lines only (gzip too), ends the
# run before any job, naming the genome, not with samtools' "Could not build
# fai index".
: > empty.fa
printf '>x\n>y\n\n' | gzip > names.fa.gz
for file in empty.fa names.fa.gz; do
  sed -e "s/^genomes:.*/genomes: {alpha: alpha.fa, hollow: $file}/" -e 's/^outdir:.*/outdir: hollow/' \
    config.yaml >hollow.yaml
  if snakemake -s "$root/workflow/Snakefile" --cores 4 --configfile hollow.yaml >hollow.log 2>&1; then
    fail "the genome $file ended with status 0"
  fi
  grep -q "genome hollow: $file holds no sequence letters" hollow.log ||
    { cat hollow.log; fail "no message names the genome $file"; }
  [ ! -e hollow ] || fail "jobs ran although the genome $file holds no letters"
done

# A run killed hard (kill -9 of snakemake and its jobs while quarn runs)
# leaves its lock; after --unlock the next run does the cut jobs again, and
# the gathered files are those of the whole genome. Until released, quarn's
# jobs begin their BED output and hang; BED alone, so that the begun file is
# a job's only output; the same program on both runs, so that nothing else
# makes the jobs run again.
cat > stuck-quarn <<SH
#!/bin/sh
# The count of the draws before the jobs is no job: it runs through.
case " \$* " in *" -countdraws "*) exec "$quarn" "\$@" ;; esac
if [ "\$1" = -fasta ] && [ ! -e "$tmp/released" ]; then
  echo "cut	off"
  touch "$tmp/stuck"
  exec sleep 120
fi
exec "$quarn" "\$@"
SH
chmod +x stuck-quarn
sed -e 's/^genomes:.*/genomes: {alpha: alpha.fa}/' -e 's/^outdir:.*/outdir: killed/' \
  -e 's/^formats:.*/formats: [bed]/' -e "s|^quarn:.*|quarn: $tmp/stuck-quarn|" config.yaml >killed.yaml
setsid snakemake -s "$root/workflow/Snakefile" --cores 4 --configfile killed.yaml >stuck.log 2>&1 &
leader=$!
for _ in $(seq 600); do [ -e stuck ] && break; sleep 0.1; done
[ -e stuck ] || { kill -KILL -- "-$leader"; cat stuck.log; fail "no job started"; }
kill -KILL -- "-$leader"
{ wait "$leader"; } 2>/dev/null || true
touch released
if snakemake -s "$root/workflow/Snakefile" --cores 4 --configfile killed.yaml >locked.log 2>&1; then
  fail "a run after a killed one went on without --unlock"
fi
grep -q -- "--unlock" locked.log || { cat locked.log; fail "the locked run does not name --unlock"; }
snakemake -s "$root/workflow/Snakefile" --cores 4 --configfile killed.yaml --unlock >unlock.log 2>&1 ||
  { cat unlock.log; fail "--unlock failed"; }
snakemake -s "$root/workflow/Snakefile" --cores 4 --configfile killed.yaml >resumed.log 2>&1 ||
  { cat resumed.log; fail "the run after --unlock failed"; }
cmp whole-alpha.bed killed/alpha.bed || fail "after a killed run, alpha.bed is not that of the whole genome"

# The cluster profile parses (nothing can be submitted here).
sed -e 's/^outdir:.*/outdir: cluster/' config.yaml >cluster.yaml
snakemake -s "$root/workflow/Snakefile" --profile "$root/workflow/profiles/slurm" \
  --configfile cluster.yaml -n >cluster.log 2>&1 || { cat cluster.log; fail "the profile's dry run failed"; }
echo "workflow test: passed"
