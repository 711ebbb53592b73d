#!/usr/bin/env bash
# Builds plugin projects of their own against the installed SDK and checks
# what the SDK's CMake functions catch at build time: file names the host
# ignores are refused (or warned about), an undefined symbol fails the link,
# and navuplugin2_install_plugin installs the plugin and nothing else.
# Usage: check-sdk.sh CMAKE BUILD_DIR PROJECT_DIR WORK_DIR CXX [CXX_FLAGS]
set -euo pipefail
cmake=$1 build=$2 project=$3 work=$4 cxx=$5 flags=${6:-}

rm -rf "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$work/prefix" --component development >"$work/install.log"
"$cmake" --install "$build" --prefix "$work/prefix" --component runtime >>"$work/install.log"
linkFlags=()
if [[ $flags == *-fsanitize=* ]]; then
  # The installed libraries carry the sanitizer runtime's references.
  sanitizers=$(grep -o -- '-fsanitize=[^ ]*' <<<"$flags" | head -n 1)
  linkFlags=(-DCMAKE_MODULE_LINKER_FLAGS="$sanitizers")
fi
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

# Configures the case project in one build directory (the compiler is
# detected once), with the cache entries given; prints CMake's output with
# its line breaks as blanks, since CMake wraps messages.
configureCase() {
  local output configured=0
  output=$("$cmake" -S "$project" -B "$work/case" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="$flags" "${linkFlags[@]}" -DCMAKE_INSTALL_PREFIX="$work/home" \
    -DPLUGIN_OPTIONS= -DPLUGIN_DEFINITIONS= "$@" 2>&1) && configured=1
  tr '\n' ' ' <<<"$output" | tr -s ' '
  [[ $configured == 1 ]]
}

# name | options | expected: refused, warned or accepted
while IFS='|' read -r name options expected; do
  output=$(configureCase -DPLUGIN_NAME="$name" -DPLUGIN_OPTIONS="$options") && configured=1 || configured=0
  case $expected in
    refused)
      if [[ $configured == 1 || $output != *"the host ignores \"$name.dll\""* ]]; then
        fail "the plugin name $name is not refused:"$'\n'"$output"
      fi ;;
    warned)
      if [[ $configured == 0 || $output != *"CMake Warning"*"stays loaded only when named exactly \"commonData.dll\""* ]]; then
        fail "the plugin name $name is not warned about:"$'\n'"$output"
      fi ;;
    accepted)
      if [[ $configured == 0 || $output == *"CMake Warning"* ]]; then
        fail "the plugin name $name${options:+ with $options} is not accepted silently:"$'\n'"$output"
      fi ;;
  esac
done <<'CASES'
chekGewSt||refused
GewStCheck||refused
mycheckGewSt||refused
CommonData||warned
commonData||accepted
checkGewSt||accepted
CheckGewSt||accepted
chekGewSt|ANY_NAME|accepted
CASES

# A symbol nothing defines fails the link, and names itself. Sanitizer
# builds link without that check, since libraries leave their runtime to
# the program.
if [[ $flags != *-fsanitize=* ]]; then
  if ! output=$(configureCase -DPLUGIN_NAME=checkUndefined -DPLUGIN_DEFINITIONS=LEAVE_UNDEFINED); then
    fail "the case project does not configure:"$'\n'"$output"
  elif output=$("$cmake" --build "$work/case" 2>&1); then
    fail "a plugin with an undefined symbol builds"
  elif [[ $output != *navuDefinedNowhere* ]]; then
    fail "the failed build does not name the undefined symbol:"$'\n'"$output"
  fi
fi

# A good plugin builds and installs as plugins2/<name>.dll below the prefix, alone.
if ! output=$(configureCase -DPLUGIN_NAME=checkInstalled); then
  fail "the case project does not configure:"$'\n'"$output"
elif ! output=$("$cmake" --build "$work/case" 2>&1 && "$cmake" --install "$work/case" 2>&1); then
  fail "the good plugin does not build and install:"$'\n'"$output"
else
  installed=$(cd "$work/home" && find . -type f -o -type l | sort)
  if [[ $installed != "./plugins2/checkInstalled.dll" ]]; then
    fail "navuplugin2_install_plugin installed other than plugins2/checkInstalled.dll:"$'\n'"$installed"
  fi
fi
exit $status
