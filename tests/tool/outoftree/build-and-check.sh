#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds the example plugin
# checkUSt.dll out of tree against the installed package, runs the installed
# tool's list and doctor on the plugin directory that results, and builds and
# runs the host of docs/hosting.md on it.
# Usage: build-and-check.sh CMAKE BUILD_DIR PROJECT_DIR SOURCE_DIR WORK_DIR CXX [CXX_FLAGS]
# For a cross build (Windows DLLs run under wine) the environment names the
# toolchain file in NAVU_TOOLCHAIN_FILE and the emulator in NAVU_EMULATOR.
set -euo pipefail
cmake=$1 build=$2 project=$3 source=$4 work=$5 cxx=$6 flags=${7:-}
examples=$source/plugins
toolchain=${NAVU_TOOLCHAIN_FILE:-} emulator=${NAVU_EMULATOR:-}

rm -rf "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log"
linkFlags=()
if [[ $flags == *-fsanitize=* ]]; then
  # The installed libraries carry the sanitizer runtime's references.
  sanitizers=$(grep -o -- '-fsanitize=[^ ]*' <<<"$flags" | head -n 1)
  linkFlags=(-DCMAKE_MODULE_LINKER_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers")
fi
crossOptions=()
if [[ -n $toolchain ]]; then
  # The toolchain keeps package searches inside the target's tree, so the
  # installed package is named directly, and so is the build's stand-in for
  # the host's Boost headers.
  crossOptions=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -Dnavuplugin2_DIR="$work/prefix/lib/cmake/navuplugin2"
                -DBoost_DIR="$build/host-headers/Boost")
fi
"$cmake" -S "$project" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DEXAMPLE_PLUGINS_SOURCE="$examples" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
  "${linkFlags[@]}" "${crossOptions[@]}" >"$work/configure.log"
"$cmake" --build "$work/build" >"$work/build.log"

tool=$work/prefix/bin/navuplugin2
# The directory as the tool is given it and prints it: under wine a Windows
# path (there the tool would take a path that begins with "/" for an option).
plugins=$work/build/plugins2
if [[ -n $emulator ]]; then
  plugins=$(winepath -w "$plugins")
fi
status=0

# The installed tool; under the emulator its CR LF line ends become LF.
runTool() {
  if [[ -n $emulator ]]; then
    $emulator "$tool.exe" "$@" | tr -d '\r'
    return "${PIPESTATUS[0]}"
  fi
  "$tool" "$@"
}

expectOutput() {
  local name=$1 expected=$2
  shift 2
  local actual
  if ! actual=$(runTool "$@"); then
    echo "FAIL: navuplugin2 $* ended with an error" >&2
    status=1
    return
  fi
  if [[ $actual != "$expected" ]]; then
    echo "FAIL: $name" >&2
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    status=1
  fi
}

expectOutput "list shows the plugin built out of tree" \
"Plugin directory: $plugins

File          Product version  File version  Services  Loaded
checkUSt.dll  22.4.0.0         2024.4.0.0    1         no

Only commonData.dll stays loaded after registration; the other libraries are loaded when a service of theirs is first used." \
  --plugin-dir "$plugins" list

expectOutput "doctor finds the plugin usable" \
"Plugin directory: $plugins

Plugin files, in the order the library registers them:
  File          Result  Product version  Services
  checkUSt.dll  ok      22.4.0.0         1

Result: 1 of 1 plugin files usable; no errors, no warnings." \
  doctor "$plugins"

expectOutput "resolve finds the plugin's service" \
"Resolving \"USt_2025_Voranmeldung\" as NAVU_SELECTLIST_SERVICE
Plugin directory: $plugins

Registration passes:
  When      Filter                   Result
  start-up  \"commonData\"             no plugin registered
  request   \"USt_2025_Voranmeldung\"  no plugin registered
  request   \"USt_Voranmeldung\"       no plugin registered
  request   \"USt\"                    registered checkUSt.dll

Service found.
  Plugin:              checkUSt.dll, product version 22.4.0.0
  Competence pattern:  USt_202[45]_.*
  System check:        Formular: USt; Jahre: 2024,2025
  Available:           yes" \
  --plugin-dir "$plugins" resolve --type selectlist USt_2025_Voranmeldung

# The host as docs/hosting.md shows it, built like the plugin; it prints the
# plugin's list "Steuersatz". Under wine it finds the installed DLLs through
# WINEPATH, as a Windows program finds those beside it.
extract=$source/tests/package/extract-code-block.sh
mkdir -p "$work/host"
"$extract" "$source/docs/hosting.md" "// host.cpp" >"$work/host/host.cpp"
"$extract" "$source/docs/hosting.md" "# CMakeLists.txt" >"$work/host/CMakeLists.txt"
"$cmake" -S "$work/host" -B "$work/host-build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" "${linkFlags[@]}" "${crossOptions[@]}" \
  >"$work/host-configure.log"
"$cmake" --build "$work/host-build" >"$work/host-build.log"
if [[ -n $emulator ]]; then
  hostOutput=$(WINEPATH=$(winepath -w "$work/prefix/bin") $emulator "$work/host-build/myhost.exe" \
    "$(winepath -w "$work/build")" 2>&1 | tr -d '\r') && hostStatus=0 || hostStatus=$?
else
  hostOutput=$("$work/host-build/myhost" "$work/build" 2>&1) && hostStatus=0 || hostStatus=$?
fi
if [[ $hostStatus != 0 || $hostOutput != $'19\n7\n0' ]]; then
  echo "FAIL: the documented host (status $hostStatus) printed:" >&2
  echo "$hostOutput" >&2
  status=1
fi

exit $status
