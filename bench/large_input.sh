#!/usr/bin/env bash
# A whole-genome-sized input: generates a FASTA file of more than 2^31 bytes
# made of many records (random letters, lines of 60, a few runs of N in each
# record), compresses it, and runs quarn on the plain and the gzip file with
# the exact search and the options given, reporting wall time, peak memory
# and exit status of each run and whether the outputs agree; the gzip file is
# also piped to standard input. The files are deleted at the end unless WORK
# is given.
#
# usage: bench/large_input.sh [quarn options]    e.g. bench/large_input.sh -win 1000000
# env:   BYTES=2200000000 (size of the plain file)  RECORD=11000000 (letters per record)
#        NRUN=20000 (letters of each N run; 3 runs per record)  WORK=/tmp/dir (kept)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bytes=${BYTES:-2200000000}
record=${RECORD:-11000000}
nrun=${NRUN:-20000}

[ -x /usr/bin/time ] || {
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq time
}
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j2 --target quarn >/dev/null
quarn="$root/build/quarn"

if [ -n "${WORK:-}" ]; then work=$WORK; mkdir -p "$work"; else work=$(mktemp -d); trap 'rm -rf "$work"' EXIT; fi
cd "$work"

if [ ! -s large.fa ]; then
  start=$(date +%s)
  python3 - "$bytes" "$record" "$nrun" large.fa <<'EOF'
import os, sys
total, record, nrun, path = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
letters = bytes.maketrans(bytes(range(256)), b"ACGT" * 64)
written, index = 0, 0
with open(path, "wb") as out:
    while written < total:
        # three runs of N at a quarter, a half and three quarters of the record
        body = bytearray(os.urandom(record).translate(letters))
        for at in (record // 4, record // 2, 3 * record // 4):
            body[at:at + nrun] = b"N" * nrun
        head = b">record%d random letters with N runs\n" % index
        lines = b"\n".join(body[i:i + 60] for i in range(0, record, 60)) + b"\n"
        out.write(head)
        out.write(lines)
        written += len(head) + len(lines)
        index += 1
print("records", index, "bytes", written)
EOF
  gzip -1 -c large.fa > large.fa.gz
  echo "generated and compressed in $(( $(date +%s) - start )) s"
fi
ls -l large.fa large.fa.gz

# run NAME INPUT [PIPED]: quarn -fasta with the options given on INPUT (with
# the file PIPED fed to its standard input through a pipe), timed.
run() {
  local name=$1 input=$2 feed=${3:-/dev/null} status=0
  cat "$feed" | /usr/bin/time -v -o "$name.time" "$quarn" -fasta "${extra[@]}" "$input" > "$name.out" 2> "$name.err" || status=$?
  local wall peak
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$name.time")
  peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$name.time")
  printf '%-6s status %3d  wall %8.1f s  peak %8d kB  %s\n' "$name" "$status" "$wall" "$peak" "$(tail -c 200 "$name.err" | tr '\n' ' ')"
}
extra=("$@")
echo "options: -fasta ${extra[*]}"
run plain large.fa
run gzip large.fa.gz
run stdin - large.fa.gz
for name in gzip stdin; do
  if cmp -s plain.out $name.out && cmp -s plain.err $name.err; then echo "$name: output agrees"; else echo "$name: output differs"; fi
done
grep -c '^Processing sequence' plain.out | sed 's/^/records processed: /'
