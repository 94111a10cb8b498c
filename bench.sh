#!/usr/bin/env bash
# The measured runs, kept out of ./test.sh: the page bench in headless Chromium
# (start-up, the live loop, the heaviest sectors and the costliest weather at
# device scale 1 and 2, and the frame rate delivered at each detail level), then
# the native benchmarks in an optimised build. They report figures, they judge
# nothing; BENCHMARKS.md holds them. About 20 minutes.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh
tests/e2e/setup.sh

echo "== measured runs in the page"
node tests/e2e/page-bench.mjs

echo "== native benchmarks (optimised build)"
cmake --preset bench >/dev/null
cmake --build --preset bench --target core_bench
build/bench/tools/core_bench
