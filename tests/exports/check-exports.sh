#!/usr/bin/env bash
# Compares the dynamic symbols a library defines with the list of its API.
# Usage: check-exports.sh <library> <expected-symbols-file> [--update]
#
# A symbol counts as exported API when it is one of the library's C functions
# or belongs to the navu namespace (functions, type information, vtables).
# Weak objects (the vtables and type information of classes defined inline,
# such as the interfaces) are left out: whether a build emits them depends on
# its optimisation, and every module that uses such a class has its own.
# Weak definitions outside the namespace are inline code of the standard
# library or Boost that every user instantiates alike; any other strong
# definition is a leak and fails the check.
set -euo pipefail
library="$1"
expected="$2"

actual="$(mktemp)"
trap 'rm -f "$actual"' EXIT

leaks=0
while read -r type name; do
  [[ "$type" == V ]] && continue
  case "$name" in
    _ZN4navu*|_ZNK4navu*|_ZTIN4navu*|_ZTSN4navu*|_ZTVN4navu*|_ZTTN4navu*|_ZThn*N4navu*|_ZTv*N4navu*)
      echo "$name" | c++filt >> "$actual" ;;
    _Z*)
      if [[ "$type" != W && "$type" != V && "$type" != u ]]; then
        echo "unexpected export: $(echo "$name" | c++filt)" >&2
        leaks=1
      fi ;;
    *) echo "$name" >> "$actual" ;;
  esac
done < <(nm -D --defined-only "$library" | awk '{print $2, $3}')

sort -u -o "$actual" "$actual"
if [[ "${3:-}" == --update ]]; then
  cp "$actual" "$expected"
  exit 0
fi
if ! diff -u "$expected" "$actual"; then
  echo "the exports of $library differ from $expected (+ exported now, - missing)" >&2
  exit 1
fi
exit "$leaks"
