#!/usr/bin/env bash
# Builds the Debian package of the release build in folder $1, installs it
# (with dpkg -i as root, else unpacked into a temporary root), and runs the
# installed program. The package's copyright file must be LICENSE in Debian's
# machine-readable format: its holder, then its text indented by one space,
# " ." for an empty line. lintian must find no error in the package (its
# warnings are listed), and the Maintainer field must name no placeholder host.
set -euo pipefail
build=$1
license="$(dirname "$0")/../LICENSE"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/quarn_*.deb | head -n 1)
dpkg-deb --field "$deb" Depends | grep -q libc6
command -v lintian >/dev/null || { echo "lintian is missing: scripts/setup.sh installs it" >&2; exit 1; }
# lintian says so when it runs as root; that line is no finding.
findings=$(lintian --tag-display-limit 0 --fail-on none "$deb" 2>&1 |
  { grep -v '^running with root privileges' || true; })
if grep -q '^W: ' <<<"$findings"; then
  echo "lintian warnings of $deb:" >&2
  grep '^W: ' <<<"$findings" >&2
fi
if grep -q '^E: ' <<<"$findings"; then
  echo "lintian errors of $deb:" >&2
  grep '^E: ' <<<"$findings" >&2
  exit 1
fi
maintainer=$(dpkg-deb --field "$deb" Maintainer)
host=${maintainer##*@}
host=${host%>}
case ".$host" in
  *.invalid | *.example | *.test | *.localhost | *.localdomain | *.example.com | *.example.org | *.example.net)
    echo "$deb: the Maintainer field names a placeholder host: $maintainer" >&2
    exit 1 ;;
esac
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/quarn/copyright) ||
  { echo "$deb: no /usr/share/doc/quarn/copyright" >&2; exit 1; }
expected=$(
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: quarn"
  echo
  echo "Files: *"
  sed -n 's/^Copyright (c) /Copyright: /p' "$license"
  echo "License: Expat"
  sed '1,/^Copyright (c) /d' "$license" | sed '/./,$!d; s/^/ /; s/^ $/ ./')
if [ "$copyright" != "$expected" ]; then
  echo "$deb: /usr/share/doc/quarn/copyright is not LICENSE in Debian's format:" >&2
  diff <(echo "$expected") <(echo "$copyright") >&2 || true
  exit 1
fi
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
