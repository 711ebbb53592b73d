#!/usr/bin/env bash
# Makes the Debian packages of the build with cpack, unpacks them into a
# fresh root with dpkg -x, checks their names, dependencies and SONAMEs, then
# builds the example plugin checkUSt.dll and the host of docs/hosting.md
# against that root, once with CMake and once with pkg-config (the commands
# and code the documents show), and runs each host on its plugin.
# Usage: check-packages.sh CMAKE CPACK BUILD_DIR SOURCE_DIR WORK_DIR CXX [CXX_FLAGS]
set -euo pipefail
cmake=$1 cpack=$2 build=$3 source=$4 work=$5 cxx=$6 flags=${7:-}
extract=$source/tests/package/extract-code-block.sh

rm -rf "$work"
mkdir -p "$work"
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
runLogged() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "FAIL: $* (log: $log)" >&2
    cat "$log" >&2
    exit 1
  fi
}

runLogged "$work/cpack.log" "$cpack" --config "$build/CPackConfig.cmake" -B "$work/packages"
version=$(sed -nE 's/^set\(CPACK_PACKAGE_VERSION "([^"]+)"\)/\1/p' "$build/CPackConfig.cmake")
major=${version%%.*}
runtime=libnavuplugin2-$major
for package in "$runtime" libnavuplugin2-dev navuplugin2-tool; do
  deb=$(find "$work/packages" -maxdepth 1 -name "${package}_${version}_*.deb")
  if [[ -z $deb ]]; then
    fail "no package $package $version among: $(cd "$work/packages" && ls -- *.deb)"
    continue
  fi
  if [[ $package != "$runtime" ]] && ! dpkg-deb -f "$deb" Depends | grep -qF "$runtime (= $version)"; then
    fail "$package does not depend on $runtime (= $version): $(dpkg-deb -f "$deb" Depends)"
  fi
  dpkg -x "$deb" "$work/root"
done
[[ $status == 0 ]] || exit 1

usr=$work/root/usr
library=$(find "$usr" -name "libnavuplugin2.so.$major")
libdir=$(dirname "$library")
for expected in "libnavuplugin2.so.$major" libnavutools.so.1; do
  soname=$(readelf -d "$libdir/$expected" | sed -nE 's/.*\(SONAME\).*\[(.*)\]/\1/p')
  [[ $soname == "$expected" ]] || fail "$expected has the SONAME \"$soname\""
done

# The host as docs/hosting.md shows it; its output is the example plugin's
# list "Steuersatz".
mkdir -p "$work/host"
"$extract" "$source/docs/hosting.md" "// host.cpp" >"$work/host/host.cpp"
"$extract" "$source/docs/hosting.md" "# CMakeLists.txt" >"$work/host/CMakeLists.txt"
expectHostOutput() {
  local how=$1 host=$2 home=$3 output
  if ! output=$("$host" "$home" 2>&1); then
    fail "the host built with $how ended with an error: $output"
  elif [[ $output != $'19\n7\n0' ]]; then
    fail "the host built with $how printed:"$'\n'"$output"
  fi
}

# With CMake: the plugin project of the installed-package test and the host.
linkFlags=()
if [[ $flags == *-fsanitize=* ]]; then
  # The installed libraries carry the sanitizer runtime's references.
  sanitizers=$(grep -o -- '-fsanitize=[^ ]*' <<<"$flags" | head -n 1)
  linkFlags=(-DCMAKE_MODULE_LINKER_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers")
fi
cmakeProject() {
  local name=$1 sourceDir=$2
  shift 2
  runLogged "$work/$name-configure.log" "$cmake" -S "$sourceDir" -B "$work/$name" -DCMAKE_PREFIX_PATH="$usr" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" "${linkFlags[@]}" "$@"
  runLogged "$work/$name-build.log" "$cmake" --build "$work/$name"
}
cmakeProject plugin-cmake "$source/tests/tool/outoftree" -DEXAMPLE_PLUGINS_SOURCE="$source/plugins"
cmakeProject host-cmake "$work/host"
expectHostOutput CMake "$work/host-cmake/myhost" "$work/plugin-cmake"

# With pkg-config: the documents' command lines, run with the build's
# compiler and flags. The example plugin's own header is copied beside it,
# so that the include path holds nothing of the source tree but that.
mkdir -p "$work/pkgconfig/src/plugins" "$work/pkgconfig/home/plugins2"
cp "$source/plugins/checkUSt/CheckUStPlugin.cpp" "$work/pkgconfig/home/plugins2/"
cp "$source/plugins/ExampleSelectListService.h" "$work/pkgconfig/src/plugins/"
cp "$work/host/host.cpp" "$work/pkgconfig/"
# shellcheck disable=SC2086 # the flags are a list of words
c++() { "$cxx" $flags -I"$work/pkgconfig/src" "$@"; }
export PKG_CONFIG_PATH=$libdir/pkgconfig
buildWithPkgConfig() {
  local directory=$1 page=$2 firstLine=$3 commands
  commands=$("$extract" "$source/docs/$page" "$firstLine")
  if ! (cd "$directory" && eval "$commands") >"$directory/build.log" 2>&1; then
    fail "\"$firstLine\" of docs/$page failed:"$'\n'"$(cat "$directory/build.log")"
  fi
}
buildWithPkgConfig "$work/pkgconfig/home/plugins2" writing-plugins.md "# build a plugin with pkg-config"
buildWithPkgConfig "$work/pkgconfig" hosting.md "# build the host with pkg-config"
LD_LIBRARY_PATH=$libdir expectHostOutput pkg-config "$work/pkgconfig/myhost" "$work/pkgconfig/home"

exit $status
