#!/usr/bin/env bash
# Installs the Debian packages the game's build needs, once; quiet when all are there.
set -euo pipefail
packages=(emscripten cmake ninja-build g++ libgtest-dev libbenchmark-dev libcpp-httplib-dev
  nlohmann-json3-dev clang-14 clang-format musl-dev pkg-config libsqlitecpp-dev libsqlite3-dev sqlite3
  libpq-dev postgresql libmaxminddb-dev libmicrohttpd-dev "$@")
# Node.js may come from elsewhere than Debian (its own npm inside); only fill gaps.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
source "$(dirname "${BASH_SOURCE[0]}")/ensure-packages.sh"
ensure_packages "${packages[@]}"
