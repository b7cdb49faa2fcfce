#!/usr/bin/env bash
# Builds the Debian packages of the release build in folder $1 (quarn, and
# python3-quarn when the build has the Python module), installs them (with
# dpkg -i as root, else unpacked into a temporary root), runs the installed
# program and imports the installed module with the system's interpreter.
# Each package's copyright file must be LICENSE in Debian's machine-readable
# format: its holder, then its text indented by one space, " ." for an empty
# line. lintian must find no error in either package (its warnings are
# listed), and the Maintainer field must name no placeholder host.
set -euo pipefail
build=$1
here=$(dirname "$0")
license=$here/../LICENSE
python=$(sed -n 's/^QUARN_PYTHON_INTERPRETER:INTERNAL=//p' "$build/CMakeCache.txt")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
touch "$tmp/stamp"
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$(ls -t "$build"/quarn_*.deb | head -n 1)")
dpkg-deb --field "${debs[0]}" Depends | grep -q libc6
if [ -n "$python" ]; then
  debs+=("$(find "$build" -maxdepth 1 -name 'python3-quarn_*.deb' -newer "$tmp/stamp" | head -n 1)")
  if [ -z "${debs[1]}" ]; then
    echo "$build has the Python module, but cpack made no python3-quarn package" >&2
    exit 1
  fi
  depends=$(dpkg-deb --field "${debs[1]}" Depends)
  version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  if ! grep -qF "python3 (>= $version~)" <<<"$depends" || ! grep -q libc6 <<<"$depends"; then
    echo "${debs[1]}: Depends names not the interpreter $version and the libraries: $depends" >&2
    exit 1
  fi
fi
command -v lintian >/dev/null || { echo "lintian is missing: scripts/setup.sh installs it" >&2; exit 1; }
expected=$(
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: quarn"
  echo
  echo "Files: *"
  sed -n 's/^Copyright (c) /Copyright: /p' "$license"
  echo "License: Expat"
  sed '1,/^Copyright (c) /d' "$license" | sed '/./,$!d; s/^/ /; s/^ $/ ./')
for deb in "${debs[@]}"; do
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
  doc=usr/share/doc/$(dpkg-deb --field "$deb" Package)
  copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./$doc/copyright") ||
    { echo "$deb: no /$doc/copyright" >&2; exit 1; }
  if [ "$copyright" != "$expected" ]; then
    echo "$deb: /$doc/copyright is not LICENSE in Debian's format:" >&2
    diff <(echo "$expected") <(echo "$copyright") >&2 || true
    exit 1
  fi
done
if [ "$(id -u)" -eq 0 ]; then
  dpkg -i "${debs[@]}" >/dev/null
  root=""
else
  root=$tmp/root
  for deb in "${debs[@]}"; do
    dpkg -x "$deb" "$root"
  done
fi
"$root/usr/bin/quarn" --version
"$root/usr/bin/quarn" -fasta "$root/usr/share/quarn/examples/example.fa" | grep -q "<3>"
if [ -n "$python" ]; then
  site=$root/usr/lib/python3/dist-packages
  PYTHONPATH=$site /usr/bin/python3 -s "$here/check-import.py" "$site"
fi
echo "package ok: ${debs[*]}"
