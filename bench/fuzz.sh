#!/usr/bin/env bash
# Runs the fuzz target for N executions in all, spread over W processes
# (default 8, at most 8): bench/fuzz.sh N [W]
# Builds build-fuzz/quarn_fuzz (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) when needed.  The processes share the corpus
# build-fuzz/corpus, seeded from tests/fuzz/corpus; findings are written to
# build-fuzz/findings, logs to build-fuzz/fuzz-*.log.  Replay a finding with
# QUARN_FUZZ_SHOW=1 build-fuzz/quarn_fuzz FILE, which shows its command line.
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:?usage: bench/fuzz.sh N [processes]}
workers=${2:-8}
[ "$workers" -le 8 ] || workers=8
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUARN_FUZZ=ON -DQUARN_TESTS=OFF >/dev/null
cmake --build build-fuzz -j8 --target quarn_fuzz >/dev/null
mkdir -p build-fuzz/corpus build-fuzz/findings
per=$(( (n + workers - 1) / workers ))
pids=()
for ((i = 0; i < workers; ++i)); do
  build-fuzz/quarn_fuzz -runs="$per" -seed=$((1000 + i)) -close_fd_mask=2 -timeout=30 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ \
    build-fuzz/corpus tests/fuzz/corpus >"build-fuzz/fuzz-$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
total=$(cat build-fuzz/fuzz-*.log | awk '/^stat::number_of_executed_units:/ { s += $2 } END { print s + 0 }')
echo "executions: ${total:-0} in $workers processes"
if [ "$failed" -ne 0 ]; then
  echo "findings:" && ls build-fuzz/findings
  exit 1
fi
