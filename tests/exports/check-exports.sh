#!/usr/bin/env bash
# Compares every symbol a library exports with the list of its API.
# Usage: check-exports.sh <objdump> <library> <expected-symbols-file> [--update]
#
# ELF libraries: every defined dynamic symbol (nm -D), functions, data, type
# information and vtables alike. Windows DLLs: every name of the export
# table (objdump -p). Names are listed demangled and sorted, so a new or
# vanished export shows as one line of the difference. An ELF library must
# also hold no unique symbols.
set -euo pipefail
objdump="$1"
library="$2"
expected="$3"

actual="$(mktemp)"
trap 'rm -f "$actual"' EXIT

if [[ "$library" == *.dll ]]; then
  "$objdump" -p "$library" |
    awk '/\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
         table && /^[[:space:]]*\[/ { print $NF; next }
         { table = 0 }'
else
  nm -D --defined-only "$library" | awk '{ print $3 }'
fi | c++filt | LC_ALL=C sort -u > "$actual"

if [[ "${4:-}" == --update ]]; then
  cp "$actual" "$expected"
  exit 0
fi
# A unique global symbol (nm type "u", STB_GNU_UNIQUE) would keep the library
# from ever being unloaded.
if [[ "$library" != *.dll ]]; then
  unique="$(nm -D --defined-only "$library" | awk '$2 == "u" { print $3 }' | c++filt)"
  if [[ -n "$unique" ]]; then
    echo "unique symbols in $library, which keep it loaded for good:" >&2
    echo "$unique" >&2
    exit 1
  fi
fi
if [[ ! -s "$actual" ]]; then
  echo "no exports read from $library" >&2
  exit 1
fi
if ! diff -u "$expected" "$actual"; then
  echo "the exports of $library differ from $expected (+ exported now, - missing)" >&2
  exit 1
fi
