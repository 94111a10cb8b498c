#!/usr/bin/env bash
# Builds everything: the core natively (tests, tools, benchmarks) and to
# WebAssembly, the one-file page build/game.html, and the launchers.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

# Emscripten's optimizer runs under the system Node.js, which needs Debian's modules.
export NODE_PATH=/usr/share/nodejs

echo "== core → WebAssembly"
cmake --preset wasm >/dev/null
cmake --build --preset wasm

echo "== page → build/game.html"
node tools/bundle-page.mjs

echo "== core natively (tests, tools, benchmarks)"
cmake --preset native >/dev/null
cmake --build --preset native

echo "== launcher"
launcher/scripts/build.sh

echo "== ranking server"
server/scripts/build.sh
