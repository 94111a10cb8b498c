#!/usr/bin/env bash
# Builds the ranking server's replayer of run records, optimised, as
# build/vorlixa-replay: the core build of this checkout, for `vorlixa-rank
# --replayer`. Keep the replayer of every page build still in players' hands
# (copy it aside, named by its `--build-id`, before building the next).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
scripts/deps.sh
cmake --preset replay >/dev/null
cmake --build --preset replay -j2
cp build/replay/tools/vorlixa-replay build/vorlixa-replay
echo "build/vorlixa-replay: core build $(build/vorlixa-replay --build-id)"
