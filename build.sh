#!/usr/bin/env bash
# Builds everything: the core natively (tests, tools, benchmarks) and to
# WebAssembly, the one-file page build/game.html, and the launchers. Prints how
# long each step took.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

# Emscripten's optimizer runs under the system Node.js, which needs Debian's modules.
export NODE_PATH=/usr/share/nodejs

# step NAME COMMAND...: runs the command, then says how long it took.
step() {
  local name=$1 began=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "   ($name: $((SECONDS - began)) s)"
}

wasm() {
  cmake --preset wasm >/dev/null
  cmake --build --preset wasm
}
native() {
  cmake --preset native >/dev/null
  cmake --build --preset native
}

step "core → WebAssembly" wasm
step "page → build/game.html" node tools/bundle-page.mjs
step "core natively (tests, tools, benchmarks)" native
step "launcher" launcher/scripts/build.sh
step "ranking server" server/scripts/build.sh
