#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the DLLs a deployment
# copies: none has debug sections; the two libraries each carry a version
# resource (type 16) and name their debug file through .gnu_debuglink, and
# that file in bin/.debug/ holds the debug information. Prints what
# objdump -p shows of each library's resources.
# Usage: check-installed-dlls.sh <cmake> <build-directory> <objdump>
set -euo pipefail
cmake="$1"
build="$2"
objdump="$3"

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

status=0
for binary in "$prefix"/bin/*.dll; do
  if "$objdump" -h "$binary" | grep -q ' \.debug_'; then
    echo "$(basename "$binary"): debug sections left in the installed DLL" >&2
    status=1
  fi
done
for dll in navuplugin2.dll navutools.dll; do
  binary="$prefix/bin/$dll"
  sections="$("$objdump" -h "$binary")"
  private="$("$objdump" -p "$binary")"
  echo "== objdump -p $dll (resources)"
  sed -n '/The .rsrc Resource Directory section:/,/Resources start at offset/p' <<<"$private"
  if ! grep -q ' \.gnu_debuglink' <<<"$sections"; then
    echo "$dll: no .gnu_debuglink to its debug file" >&2
    status=1
  fi
  if ! grep -q 'Entry: ID: 0x000010,' <<<"$private"; then
    echo "$dll: no version resource" >&2
    status=1
  fi
  if ! "$objdump" -h "$prefix/bin/.debug/$dll.debug" | grep -q ' \.debug_info'; then
    echo "$dll: bin/.debug/$dll.debug holds no debug information" >&2
    status=1
  fi
done
exit "$status"
