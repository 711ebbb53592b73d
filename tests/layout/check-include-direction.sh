#!/usr/bin/env bash
# Checks that the source folders include each other in one direction only:
#
#   plugin2/iface  <-  toolkit  <-  util  <-  plugin2  <-  tools
#
#   and inside tools/:  text  <-  probe  <-  doctor  <-  cli
#
# A file may include headers of its own layer and of the layers to its left,
# never of a layer to its right. The interface catalogue is header-only. A
# detail/ folder holds a library's private headers, which are not installed,
# so no installed header includes one, and the tool, which sees the library
# from outside, includes none: the rules it shares with the library are in
# plugin2/rules/, which is not installed either. The example plugins are built against
# the installed package as well, so they include installed headers only.
# Usage: check-include-direction.sh <source-dir>
set -euo pipefail
cd "$1"

# The plugin SDK's umbrella header lives in plugin2/sdk/; its old path in the
# catalogue forwards to it for the plugins that include that path: the one
# header of the catalogue that may include a layer above.
sdk_forwarder=plugin2/iface/PluginSdk.h

layer_of() {
  case "$1" in
    plugin2/iface/*) echo 0 ;;
    toolkit/*) echo 1 ;;
    util/*) echo 2 ;;
    plugin2/*) echo 3 ;;
    tools/text/*) echo 4 ;;
    tools/probe/*) echo 5 ;;
    tools/doctor/*) echo 6 ;;
    tools/cli/*) echo 7 ;;
    *) echo "" ;;
  esac
}

# The folders whose headers are installed.
is_installed_header() {
  [[ $1 =~ ^(toolkit|plugin2|plugin2/iface|plugin2/sdk)/[^/]+\.h$ ]]
}

# The quoted includes of a file, as paths from the repository root.
includes_of() {
  sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$1"
}

status=0

while IFS= read -r source; do
  echo "plugin2/iface holds only headers, not $source" >&2
  status=1
done < <(find plugin2/iface -type f ! -name '*.h' | sort)

while IFS= read -r file; do
  fileLayer=$(layer_of "$file")
  if [[ -z $fileLayer ]]; then
    echo "$file is in no layer of the tool's; give its folder one here" >&2
    status=1
    continue
  fi
  while IFS= read -r included; do
    if is_installed_header "$file" && [[ $included == */detail/* || $included == plugin2/rules/* ]]; then
      echo "$file includes the header $included, which is not installed" >&2
      status=1
    fi
    if [[ $file == tools/* && $included == */detail/* && $included != tools/* ]]; then
      echo "$file includes the library's private header $included" >&2
      status=1
    fi
    includedLayer=$(layer_of "$included")
    [[ -z $includedLayer || $includedLayer -le $fileLayer ]] && continue
    [[ $file == "$sdk_forwarder" && $included == plugin2/sdk/PluginSdk.h ]] && continue
    echo "$file includes $included, a layer above its own" >&2
    status=1
  done < <(includes_of "$file")
done < <(find plugin2 toolkit util tools -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

while IFS= read -r file; do
  while IFS= read -r included; do
    if [[ -n $(layer_of "$included") ]] && ! is_installed_header "$included"; then
      echo "the example $file includes $included, which is not installed" >&2
      status=1
    fi
  done < <(includes_of "$file")
done < <(find plugins -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

exit $status
