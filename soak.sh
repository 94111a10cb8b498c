#!/usr/bin/env bash
# The long runs, kept out of ./test.sh: the headless simulator over 200 sectors of
# missions (every hazard active) and 30 game minutes through the Centauri sector,
# each twice with the same digest, then the browser soak
# (10 minutes of the attract mode and 5 of scripted missions, memory flat after
# the first minute), then three 10-minute missions recorded in the page and
# replayed natively by the optimised corecli. About 40 minutes.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh
tests/e2e/setup.sh

# Runs the simulator twice with the same arguments; the digests must agree.
twice() {
  local first second
  first=$(build/native/tools/corecli simulate "$@")
  echo "$first"
  second=$(build/native/tools/corecli simulate "$@" | tail -1)
  if [ "$second" != "$(echo "$first" | tail -1)" ]; then
    echo "the simulation $* is not repeatable: $second" >&2
    exit 1
  fi
}

echo "== headless simulation, 200 mission sectors, twice"
twice 20261215 7 0 200 play
echo "== headless simulation through the Centauri sector (30 game minutes), twice"
twice 20261215 7 108000 0 centauri

echo "== browser soak"
node tests/e2e/soak.mjs

echo "== long missions recorded in the page, replayed natively"
cmake --preset bench >/dev/null
cmake --build --preset bench --target corecli
node tests/e2e/long-runs.mjs
