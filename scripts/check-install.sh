#!/usr/bin/env bash
# Installs the build in folder $1 under a temporary prefix, then runs the
# installed program and renders the installed manual page (compressed).
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/quarn" --version | grep -qx "quarn [0-9.]*"
"$prefix/bin/quarn" -s ACACACACACAC | grep -q "<2>"
test -f "$prefix/share/quarn/examples/example.fa"
mandoc -Tlint "$prefix/share/man/man1/quarn.1.gz"
MANWIDTH=80 man -l "$prefix/share/man/man1/quarn.1.gz" 2>/dev/null | grep -q "find tandem repeats"
echo "install tree ok"
