#!/usr/bin/env bash
# Builds everything, or the parts named: wasm (the core to WebAssembly and the
# one-file pages: build/game.html, the page players get, and build/game-test.html,
# the test page), native (the core natively with sanitizers: its tests and
# tools), launcher, server (the ranking server and its optimised replayer,
# build/vorlixa-replay). Prints how long each step took.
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
# The ranking server's replayer, optimised: built in the benchmarks' tree so
# the two share the core's objects, then put in place by a rename, so a
# replay starting meanwhile runs the old file or the new one, never half of one.
replayer() {
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target vorlixa-replay
  cp build/bench/tools/vorlixa-replay build/vorlixa-replay.new
  mv -f build/vorlixa-replay.new build/vorlixa-replay
  echo "   build/vorlixa-replay: core build $(build/vorlixa-replay --build-id)"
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
    server)
      step "ranking server" server/scripts/build.sh
      step "replayer → build/vorlixa-replay" replayer
      ;;
    *)
      echo "build.sh: no part named '$part' (wasm, native, launcher, server)" >&2
      exit 2
      ;;
  esac
done
