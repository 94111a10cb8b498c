#!/usr/bin/env bash
# Builds the launcher and runs all of its tests: the GoogleTest suites (ctest), the Windows
# launcher under wine, the Linux launcher with Chromium under Xvfb, and the script that ./run.sh
# starts the game with. Exits non-zero on any failure. Installs the Debian packages the tests need
# when missing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

"$here/build.sh"

source "$repo/scripts/ensure-packages.sh"
ensure_packages curl procps xvfb x11-utils chromium wine64 wine

echo "== launcher unit and run tests"
ctest --test-dir "$repo/build/launcher-native" --output-on-failure -j2

echo "== Windows launcher under wine"
"$here/wine-test.sh"

echo "== Linux launcher with Chromium under Xvfb"
"$here/xvfb-chromium-test.sh"

echo "== starting the game from ./run.sh (scripts/start-game.sh)"
"$repo/tests/launcher/start-game-test.sh"
