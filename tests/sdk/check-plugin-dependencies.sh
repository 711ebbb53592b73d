#!/usr/bin/env bash
# Fails when a plugin built on the SDK records a dependency on navuplugin2 or
# navutools (readelf -d): such a plugin and the library would hold each
# other loaded. The example plugins call no function of either library.
# Usage: check-plugin-dependencies.sh READELF PLUGIN...
set -euo pipefail
readelf=$1
shift
status=0
for plugin in "$@"; do
  needed=$("$readelf" -d "$plugin" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p')
  if [[ -z $needed ]]; then
    echo "FAIL: $plugin has no dynamic section with NEEDED entries" >&2
    status=1
  elif grep -qE '^lib(navuplugin2|navutools)\.so' <<<"$needed"; then
    echo "FAIL: $plugin depends on $(grep -E '^lib(navuplugin2|navutools)\.so' <<<"$needed" | tr '\n' ' ')" >&2
    status=1
  fi
done
exit $status
