#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks its headers: none from a
# detail/ folder or util/, none that calls itself internal, and each compiles
# on its own with nothing but the installed tree on the include path, so an
# installed header never needs one that is not installed.
# Usage: check-installed-headers.sh CMAKE BUILD_DIR WORK_DIR CXX [CXX_FLAGS]
set -euo pipefail
cmake=$1 build=$2 work=$3 cxx=$4 flags=${5:-}

rm -rf "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$work/prefix" --component development >"$work/install.log"
include=$work/prefix/include/navuplugin2
status=0

mapfile -t headers < <(cd "$include" && find . -type f | sed 's|^\./||' | sort)
if [[ ${#headers[@]} == 0 ]]; then
  echo "FAIL: no header installed below $include" >&2
  exit 1
fi

for header in "${headers[@]}"; do
  case "/$header" in
    */detail/* | /util/*) echo "FAIL: private header installed: $header" >&2; status=1 ;;
  esac
  if grep -q "Internal to" "$include/$header"; then
    echo "FAIL: header that calls itself internal installed: $header" >&2
    status=1
  fi
done

compileAlone() {
  local header=$1
  # shellcheck disable=SC2086 # the flags are a list of words
  if ! echo "#include \"$header\"" | "$cxx" $flags -std=c++17 -fsyntax-only -x c++ -I"$include" - 2>"$work/${header//\//_}.log"; then
    echo "FAIL: $header does not compile with the installed headers alone:" >&2
    cat "$work/${header//\//_}.log" >&2
    return 1
  fi
}
export -f compileAlone
export cxx flags include work
if ! printf '%s\n' "${headers[@]}" | xargs -P "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" -I{} bash -c 'compileAlone "$1"' _ {}; then
  status=1
fi
exit $status
