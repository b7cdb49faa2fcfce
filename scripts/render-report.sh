#!/usr/bin/env bash
# Renders an html report of quarn to a PNG with headless Chromium, for a
# person to look at: scripts/render-report.sh REPORT.html OUT.png [WIDTH,HEIGHT]
# Installs Debian's chromium when it is missing. The browser runs with a
# fresh profile and without any network service of its own.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 REPORT.html OUT.png [WIDTH,HEIGHT]" >&2
  exit 2
fi
report=$(realpath "$1")
out=$(realpath -m "$2")
size=${3:-1400,3000}
if ! command -v chromium >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends chromium
fi
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$profile"
       --screenshot="$out" --window-size="$size")
[ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
chromium "${flags[@]}" "file://$report" >/dev/null 2>&1
test -s "$out"
echo "$out"
