#!/usr/bin/env bash
# The long runs, kept out of ./test.sh: the headless simulator over 200 sectors of
# missions (every hazard active) twice with the same digest, then the browser soak
# (10 minutes of the attract mode and 5 of scripted missions, memory flat after
# the first minute). About 25 minutes.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh
tests/e2e/setup.sh

echo "== headless simulation, 200 mission sectors, twice"
first=$(build/native/tools/corecli simulate 20261215 7 0 200 play)
echo "$first"
second=$(build/native/tools/corecli simulate 20261215 7 0 200 play | tail -1)
if [ "$second" != "$(echo "$first" | tail -1)" ]; then
  echo "the 200-sector simulation is not repeatable: $second" >&2
  exit 1
fi

echo "== browser soak"
node tests/e2e/soak.mjs
