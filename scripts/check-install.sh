#!/usr/bin/env bash
# Installs the build in folder $1 under a temporary prefix, then runs the
# installed program and renders the installed manual page (compressed), which
# must render in 80 columns without a warning. When the build has the Python
# module, the installed package must import with the interpreter it is built
# for (from the install tree, not from the build folder) and search.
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
python=$(sed -n 's/^QUARN_PYTHON_INTERPRETER:INTERNAL=//p' "$build/CMakeCache.txt")
if [ -n "$python" ]; then
  site=$(sed -n 's/^QUARN_PYTHON_INSTALL_DIR:STRING=//p' "$build/CMakeCache.txt")
  if [ -z "$site" ]; then
    version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
    site=lib/python$version/dist-packages
  fi
  case $site in
    /*) ;;
    *) site=$prefix/$site ;;
  esac
  ls "$site"/quarn/__init__.py "$site"/quarn/_quarn.*.so >/dev/null
  # The module of a sanitizer build needs the sanitizer's runtime, which the
  # interpreter has not loaded: its files are checked, not imported.
  if grep -qiE '^QUARN_(SANITIZE|TSAN|FUZZ):BOOL=(ON|TRUE|YES|Y|1)$' "$build/CMakeCache.txt"; then
    echo "the Python package is installed (a sanitizer build: not imported)"
  else
    PYTHONPATH=$site "$python" -s "$(dirname "$0")/check-import.py" "$site"
  fi
fi
echo "install tree ok"
