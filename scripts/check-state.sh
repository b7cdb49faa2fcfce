#!/usr/bin/env bash
# Fails when the core library holds a mutable module-level variable that is
# neither thread_local nor on the list of shared state (scripts/shared-state.txt,
# one "OBJECT NAME" per line, with what guards it), or when an entry of that
# list no longer exists. Each thread searches its own window, so the state of
# the search is thread_local; whatever else is written while threads run
# must be named on the list with the rule that keeps it safe.
#
# usage: scripts/check-state.sh [BUILD_DIR]   (default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lib="${1:-$root/build}/libquarn_core.a"
list="$root/scripts/shared-state.txt"
[ -f "$lib" ] || { echo "check-state: no library at $lib (build first)" >&2; exit 2; }
found=$(mktemp) allowed=$(mktemp)
trap 'rm -f "$found" "$allowed"' EXIT
# Writable data sections only: .data and .bss (not .data.rel.ro, .rodata,
# nor the thread-local .tdata and .tbss); the compiler's own symbols aside.
objdump -tC "$lib" | awk '
  /^[^ ]+\.o: / { object = $1; sub(/:$/, "", object); next }
  {
    for (i = 1; i <= NF; ++i) if ($i ~ /^\./) break
    if (i > NF || $(i - 1) != "O") next
    section = $i
    if (section !~ /^\.(data|bss)/ || section ~ /^\.data\.rel\.ro/) next
    name = $(i + 2); for (j = i + 3; j <= NF; ++j) name = name " " $j
    if (name ~ /^(\.hidden )?DW\.ref\./ || name ~ /^(guard variable|std::|__gnu)/) next
    sub(/^\(anonymous namespace\)::/, "", name)
    print object " " name
  }' | sort -u > "$found"
{ grep -v '^[[:space:]]*\(#\|$\)' "$list" || true; } | sed 's/[[:space:]]*#.*//' | sort -u > "$allowed"
# "OBJECT *" lists every global of OBJECT (the run parameters).
while read -r object name; do
  [ "$name" = "*" ] && sed -i "/^$object /d" "$found" && echo "$object *" >> "$found"
done < "$allowed"
sort -u -o "$found" "$found"
status=0
if comm -23 "$found" "$allowed" | grep -q .; then
  echo "check-state: mutable globals that are neither thread_local nor listed in scripts/shared-state.txt:"
  comm -23 "$found" "$allowed" | sed 's/^/  /'
  status=1
fi
if comm -13 "$found" "$allowed" | grep -q .; then
  echo "check-state: entries of scripts/shared-state.txt that no longer exist:"
  comm -13 "$found" "$allowed" | sed 's/^/  /'
  status=1
fi
[ $status = 0 ] && echo "check-state: every mutable global is thread_local or listed ($(wc -l < "$allowed") entries)"
exit $status
