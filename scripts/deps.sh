#!/usr/bin/env bash
# Installs the Debian packages the game's build needs, once; quiet when all are there.
set -euo pipefail
packages=(emscripten cmake ninja-build g++ libgtest-dev libbenchmark-dev libcpp-httplib-dev
  nlohmann-json3-dev clang-format "$@")
# Node.js may come from elsewhere than Debian (its own npm inside); only fill gaps.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
