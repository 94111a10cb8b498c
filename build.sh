#!/usr/bin/env bash
# Builds everything, or the parts named: wasm (the core to WebAssembly and the
# one-file pages: build/game.html, the page players get, and build/game-test.html,
# the test page), native (the core natively with sanitizers: its tests and
# tools), launcher, server. Prints how long each step took.
#   ./build.sh                 everything
#   ./build.sh wasm launcher   just those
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

parts=("$@")
((${#parts[@]})) || parts=(wasm native launcher server)
for part in "${parts[@]}"; do
  case $part in
    wasm)
      step "core → WebAssembly" wasm
      step "pages → build/game.html, build/game-test.html" node tools/bundle-page.mjs
      ;;
    native) step "core natively (tests and tools)" native ;;
    launcher) step "launcher" launcher/scripts/build.sh ;;
    server) step "ranking server" server/scripts/build.sh ;;
    *)
      echo "build.sh: no part named '$part' (wasm, native, launcher, server)" >&2
      exit 2
      ;;
  esac
done
