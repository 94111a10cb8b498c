#!/usr/bin/env bash
# Builds the game and starts it through the launcher; as root, for the desktop user behind sudo
# (the browser won't run as root). See scripts/start-game.sh.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh
exec scripts/start-game.sh build/vorlixa
