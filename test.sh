#!/usr/bin/env bash
# Builds everything and runs every test: native core tests (sanitizers on), the
# headless simulation, the launcher's tests and the browser end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh

echo "== layer order of the core"
node tools/check-layers.mjs
node --test tests/tools/

echo "== native core tests"
ctest --preset native -j"$(nproc)"

echo "== headless simulation"
# The demo pilot fights 20 sectors per seed; a second run must end in the same state.
for seed in 1 0xDEADBEEF 20261215; do
  first=$(build/native/tools/corecli simulate "$seed" 7 0 20)
  echo "$first"
  second=$(build/native/tools/corecli simulate "$seed" 7 0 20 | tail -1)
  if [ "$second" != "$(echo "$first" | tail -1)" ]; then
    echo "simulation of seed $seed is not repeatable: $second" >&2
    exit 1
  fi
done

# Missions with every hazard in force (meteors, craft, unstable beacons).
build/native/tools/corecli simulate 20261215 7 0 50 play
# Runs that warp through a rare portal into the Centauri sector, every invariant held.
build/native/tools/corecli simulate 20261215 7 36000 0 centauri

echo "== launcher tests"
launcher/scripts/test.sh

echo "== ranking server (the real process, SQLite and a temporary PostgreSQL cluster)"
node --test tests/server/

echo "== browser end-to-end tests"
tests/e2e/setup.sh
node tests/e2e/run.mjs

echo "== measured runs in the page"
node tests/e2e/page-bench.mjs
