#!/usr/bin/env bash
# Builds the game and starts it through the launcher.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh
exec build/vorlixa
