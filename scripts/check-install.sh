#!/usr/bin/env bash
# Installs the build in folder $1 under a temporary prefix, then runs the
# installed program and renders the installed manual page (compressed), which
# must render in 80 columns without a warning.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/quarn" --version | grep -qx "quarn [0-9.]*"
"$prefix/bin/quarn" -s ACACACACACAC | grep -q "<2>"
test -f "$prefix/share/quarn/examples/example.fa"
page=$prefix/share/man/man1/quarn.1.gz
mandoc -Tlint "$page"
MANWIDTH=80 man -l "$page" >"$prefix/page.txt" 2>"$prefix/page.err"
if [ -s "$prefix/page.err" ]; then
  echo "man warns of the manual page at 80 columns:" >&2
  cat "$prefix/page.err" >&2
  exit 1
fi
grep -q "find tandem repeats" "$prefix/page.txt"
if LC_ALL=C.UTF-8 grep -E '^.{81,}' "$prefix/page.txt" >&2; then
  echo "(these lines of the manual page are wider than 80 columns)" >&2
  exit 1
fi
echo "install tree ok"
