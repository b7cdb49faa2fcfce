#!/usr/bin/env bash
# Builds the Debian package of the release build in folder $1, installs it
# (with dpkg -i as root, else unpacked into a temporary root), and runs the
# installed program.
set -euo pipefail
build=$1
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/quarn_*.deb | head -n 1)
dpkg-deb --field "$deb" Depends | grep -q libc6
if [ "$(id -u)" -eq 0 ]; then
  dpkg -i "$deb" >/dev/null
  root=""
else
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  dpkg -x "$deb" "$root"
fi
"$root/usr/bin/quarn" --version
"$root/usr/bin/quarn" -fasta "$root/usr/share/quarn/examples/example.fa" | grep -q "<3>"
echo "package ok: $deb"
