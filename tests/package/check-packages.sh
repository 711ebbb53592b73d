#!/usr/bin/env bash
# Checks the Debian packages that scripts/package made: their names, fields,
# dependencies, SONAMEs and dynamic sections and the pkg-config files they
# ship; then unpacks them into a fresh root with dpkg -x and builds against
# that root what the documents show: the example plugin checkUSt.dll with
# CMake, configured without Boost (its compiler's -H list must name no Boost
# header), and with pkg-config, and the host of docs/hosting.md both ways,
# and runs each host on its plugin. Plugins built on the SDK must not depend
# on the libraries (readelf -d).
# Usage: check-packages.sh SOURCE_DIR PACKAGE_DIR WORK_DIR   (CXX may name the compiler)
set -euo pipefail
source=$1 packages=$2 work=$3
cxx=${CXX:-c++}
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
dynamicEntries() {
  readelf -d "$1" | sed -nE "s/.*\\($2\\).*\\[(.*)\\]/\\1/p"
}

version=$(sed -nE 's/^project\(navuplugin2 VERSION ([0-9.]+).*/\1/p' "$source/CMakeLists.txt")
major=${version%%.*}
changelogVersion=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[[ $changelogVersion == "$version" ]] || fail "debian/changelog is at $changelogVersion, the project at $version"

# package | Section | Multi-Arch | the one SONAME it holds, or - | a Depends entry it must have, or -
while IFS='|' read -r package section multiArch soname dependency; do
  deb=$(find "$packages" -maxdepth 1 -name "${package}_${version}_*.deb")
  if [[ -z $deb ]]; then
    fail "no package $package $version among: $(cd "$packages" && ls -- *.deb)"
    continue
  fi
  for field in Section:"$section" Multi-Arch:"$multiArch"; do
    actual=$(dpkg-deb -f "$deb" "${field%%:*}")
    [[ $actual == "${field#*:}" ]] || fail "$package has $field $actual instead of ${field#*:}"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  if [[ $dependency != - && ", $depends," != *", $dependency,"* ]]; then
    fail "$package does not depend on $dependency: $depends"
  fi
  mkdir -p "$work/packages/$package"
  dpkg -x "$deb" "$work/packages/$package"
  dpkg -x "$deb" "$work/root"
  if [[ $soname != - ]]; then
    sonames=$(find "$work/packages/$package" -type f -name '*.so.*' -exec readelf -d {} \; |
              sed -nE 's/.*\(SONAME\).*\[(.*)\]/\1/p' | sort -u | tr '\n' ' ')
    [[ $sonames == "$soname " ]] || fail "$package holds the SONAMEs $sonames instead of $soname alone"
  fi
done <<CASES
libnavuplugin2-$major|libs|same|libnavuplugin2.so.$major|libnavutools1 (>= $version)
libnavutools1|libs|same|libnavutools.so.1|-
libnavuplugin2-dev|libdevel|same|-|libnavuplugin2-$major (= $version)
navuplugin2-tool|utils|foreign|-|libnavuplugin2-$major (>= $version)
CASES
[[ $status == 0 ]] || exit 1

usr=$work/root/usr
libdir=$(dirname "$(find "$usr" -name "libnavuplugin2.so.$major")")
[[ -f $usr/share/man/man1/navuplugin2.1.gz ]] || fail "navuplugin2-tool has no manual page"
while read -r binary; do
  if file -b "$binary" | grep -q '^ELF'; then
    runpath=$(dynamicEntries "$binary" 'RUNPATH|RPATH')
    [[ -z $runpath ]] || fail "${binary#"$work/root"} carries the RUNPATH $runpath"
  fi
done < <(find "$usr/bin" "$libdir" -type f)

# The pkg-config files name the system's directories, which pkg-config then
# leaves out of the link line.
export PKG_CONFIG_PATH=$libdir/pkgconfig
for query in "--cflags|-I/usr/include/navuplugin2" "--libs|-lnavuplugin2 -lnavutools"; do
  actual=$(pkg-config "${query%%|*}" navuplugin2 | xargs)
  [[ $actual == "${query#*|}" ]] || fail "pkg-config ${query%%|*} navuplugin2 gives \"$actual\" instead of \"${query#*|}\""
done
# From here on the unpacked root stands in for the system.
export PKG_CONFIG_SYSROOT_DIR=$work/root LIBRARY_PATH=$libdir LD_LIBRARY_PATH=$libdir

# Plugins built on the SDK call no function of the libraries, so they must
# not depend on them.
expectNoLibraryDependency() {
  "$source/tests/sdk/check-plugin-dependencies.sh" readelf "$1" || status=1
}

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

# With CMake: the example plugin on the SDK alone, with Boost out of reach
# and the compiler listing every header it reads, and the host.
cmakeProject() {
  local name=$1 sourceDir=$2
  shift 2
  runLogged "$work/$name-configure.log" cmake -S "$sourceDir" -B "$work/$name" -DCMAKE_PREFIX_PATH="$usr" \
    -DCMAKE_CXX_COMPILER="$cxx" "$@"
  runLogged "$work/$name-build.log" cmake --build "$work/$name"
}
cmakeProject plugin-cmake "$source/tests/tool/outoftree" -DEXAMPLE_PLUGINS_SOURCE="$source/plugins" \
  -DCMAKE_DISABLE_FIND_PACKAGE_Boost=ON -DCMAKE_CXX_FLAGS=-H
if ! grep -qE '^\.+ .*/PluginSdk\.h$' "$work/plugin-cmake-build.log"; then
  fail "the compiler's header list of the SDK plugin is missing (log: $work/plugin-cmake-build.log)"
elif grep -qiE '^\.+ .*boost' "$work/plugin-cmake-build.log"; then
  fail "the SDK plugin includes Boost headers: $(grep -iE '^\.+ .*boost' "$work/plugin-cmake-build.log" | head -n 3)"
fi
expectNoLibraryDependency "$work/plugin-cmake/plugins2/checkUSt.dll"
cmakeProject host-cmake "$work/host"
expectHostOutput CMake "$work/host-cmake/myhost" "$work/plugin-cmake"

# With pkg-config: the documents' command lines. The example plugin's own
# header is copied beside it, so that the include path holds nothing of the
# source tree but that.
mkdir -p "$work/pkgconfig/src/plugins" "$work/pkgconfig/home/plugins2"
cp "$source/plugins/checkUSt/CheckUStPlugin.cpp" "$work/pkgconfig/home/plugins2/"
cp "$source/plugins/ExampleSelectListService.h" "$work/pkgconfig/src/plugins/"
cp "$work/host/host.cpp" "$work/pkgconfig/"
# "command": the compiler may itself be named c++.
c++() { command "$cxx" -I"$work/pkgconfig/src" "$@"; }
buildWithPkgConfig() {
  local directory=$1 page=$2 firstLine=$3 commands
  commands=$("$extract" "$source/docs/$page" "$firstLine")
  if ! (cd "$directory" && eval "$commands") >"$directory/build.log" 2>&1; then
    fail "\"$firstLine\" of docs/$page failed:"$'\n'"$(cat "$directory/build.log")"
  fi
}
buildWithPkgConfig "$work/pkgconfig/home/plugins2" writing-plugins.md "# build a plugin with pkg-config"
buildWithPkgConfig "$work/pkgconfig" hosting.md "# build the host with pkg-config"
expectNoLibraryDependency "$work/pkgconfig/home/plugins2/checkUSt.dll"
expectHostOutput pkg-config "$work/pkgconfig/myhost" "$work/pkgconfig/home"

# The inventory reader of docs/hosting.md, on the same plugin.
"$extract" "$source/docs/hosting.md" "// inventory.cpp" >"$work/pkgconfig/inventory.cpp"
expected=$("$extract" "$source/docs/hosting.md" "checkUSt.dll NAVU_SELECTLIST_SERVICE USt_202[45]_.*")
# shellcheck disable=SC2046 # the flags are a list of words
if ! (cd "$work/pkgconfig" &&
      c++ -std=c++17 inventory.cpp $(pkg-config --cflags --libs navuplugin2) -o inventory) >"$work/inventory-build.log" 2>&1; then
  fail "inventory.cpp of docs/hosting.md does not build:"$'\n'"$(cat "$work/inventory-build.log")"
elif ! output=$("$work/pkgconfig/inventory" "$work/pkgconfig/home" 2>&1) || [[ $output != "$expected" ]]; then
  fail "inventory.cpp of docs/hosting.md printed:"$'\n'"$output"$'\n'"instead of:"$'\n'"$expected"
fi

exit $status
