#!/usr/bin/env bash
# Builds the launcher: build/vorlixa (Linux), build/vorlixa.exe (Windows, cross-built with
# MinGW-w64) and the launcher tests. Installs what it needs on Debian when missing. Expects the
# game page at build/game.html (or GAME_HTML=path).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$repo/build"
game_html=${GAME_HTML:-$build/game.html}

source "$repo/scripts/ensure-packages.sh"

ensure_packages cmake ninja-build g++ libgtest-dev g++-mingw-w64-x86-64 dpkg-dev
"$repo/launcher/scripts/fetch-httplib.sh" "$build/third_party/cpp-httplib"

if [[ ! -f $game_html ]]; then
  echo "build.sh: the game page $game_html does not exist; build the page first." >&2
  exit 1
fi

configure() {  # folder, then extra CMake arguments
  local dir=$1
  shift
  if [[ ! -f $dir/build.ninja ]]; then
    cmake -S "$repo/launcher" -B "$dir" -G Ninja -DGAME_HTML="$game_html" "$@" >/dev/null
  fi
}

configure "$build/launcher-native" -DCMAKE_BUILD_TYPE=RelWithDebInfo
configure "$build/launcher-windows" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/launcher/cmake/mingw-w64-x86_64.cmake"
cmake --build "$build/launcher-native"
cmake --build "$build/launcher-windows"
