#!/usr/bin/env bash
# Builds the ranking server, build/vorlixa-rank. Installs what it needs on Debian when missing.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$repo/scripts/ensure-packages.sh"
ensure_packages cmake ninja-build g++ pkg-config libmicrohttpd-dev nlohmann-json3-dev \
  libsqlitecpp-dev libsqlite3-dev libpq-dev libmaxminddb-dev

dir="$repo/build/server"
if [[ ! -f $dir/build.ninja ]]; then
  cmake -S "$repo/server" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$dir"
