#!/usr/bin/env bash
# Builds the launcher: build/vorlixa (Linux), build/vorlixa.exe (Windows, cross-built with
# MinGW-w64), its page server build/vorlixa-serve, the launcher tests, and the test page server
# build/vorlixa-serve-test (the test page, for the browser tests; never shipped). Installs what
# it needs on Debian when missing. Expects the game page at build/game.html (or GAME_HTML=path)
# and the test page at build/game-test.html (or GAME_TEST_HTML=path).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$repo/build"
game_html=${GAME_HTML:-$build/game.html}
game_test_html=${GAME_TEST_HTML:-$build/game-test.html}

source "$repo/scripts/ensure-packages.sh"

ensure_packages cmake ninja-build g++ libgtest-dev g++-mingw-w64-x86-64 dpkg-dev
"$repo/launcher/scripts/fetch-httplib.sh" "$build/third_party/cpp-httplib"

for page in "$game_html" "$game_test_html"; do
  if [[ ! -f $page ]]; then
    echo "build.sh: the game page $page does not exist; build the page first." >&2
    exit 1
  fi
done

configure() {  # folder, then extra CMake arguments
  local dir=$1
  shift
  if [[ ! -f $dir/build.ninja ]]; then
    cmake -S "$repo/launcher" -B "$dir" -G Ninja -DGAME_HTML="$game_html" \
      -DGAME_TEST_HTML="$game_test_html" "$@" >/dev/null
  fi
}

configure "$build/launcher-native" -DCMAKE_BUILD_TYPE=RelWithDebInfo
configure "$build/launcher-windows" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/launcher/cmake/mingw-w64-x86_64.cmake"
cmake --build "$build/launcher-native"
cmake --build "$build/launcher-windows"
