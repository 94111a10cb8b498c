#!/usr/bin/env bash
# Builds what the tests need, once, and runs every test: the layer order, the
# native core tests (sanitizers on), the headless simulation, the ranking
# server's tests, the launcher's tests and the browser end-to-end tests.
# Once the page, the launcher and the server are built, the page's port
# 127.0.0.1:17646 has its lane (the launcher's tests, then the browser tests)
# while the native core builds beside it; the native tests, the simulation, the
# ranking server's verification by replay (it runs the native replayer) and
# the browser tests that compare the page with the native tools come last.
# Prints how long each stage took. Measured runs are ./bench.sh, long runs
# ./soak.sh.
set -euo pipefail
cd "$(dirname "$0")"

logs=$(mktemp -d)
timings=$logs/timings
: >"$timings"
report() {
  echo "== time per stage (the two lanes after the build run side by side)"
  cat "$timings"
  echo "total: $SECONDS s"
}
trap 'report; rm -rf "$logs"' EXIT

# stage NAME COMMAND...: runs the command and notes how long it took.
stage() {
  local name=$1 began=$SECONDS status=0
  shift
  echo "== $name"
  "$@" || status=$?
  printf '%-60s %5d s%s\n' "$name" $((SECONDS - began)) "$(((status)) && echo '  FAILED' || true)" \
    >>"$timings"
  return "$status"
}

simulate() {
  # The demo pilot fights 20 sectors per seed; a second run must end in the same state.
  local seed first second
  for seed in 1 0xDEADBEEF 20261215; do
    first=$(build/native/tools/corecli simulate "$seed" 7 0 20)
    echo "$first"
    second=$(build/native/tools/corecli simulate "$seed" 7 0 20 | tail -1)
    if [ "$second" != "$(echo "$first" | tail -1)" ]; then
      echo "simulation of seed $seed is not repeatable: $second" >&2
      return 1
    fi
  done
  # Missions with every hazard in force (meteors, craft, unstable beacons).
  build/native/tools/corecli simulate 20261215 7 0 50 play
  # Runs that warp through a rare portal into the Centauri sector, every invariant held.
  build/native/tools/corecli simulate 20261215 7 36000 0 centauri
}

# The core's tests in two processes, half the tests each. (ctest would start a
# sanitized process per test, which costs four times the work of the tests.)
native_tests() {
  local shard status=0
  for shard in 0 1; do
    GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=$shard build/native/core_tests --gtest_brief=1 \
      >"$logs/core-tests-$shard" 2>&1 &
  done
  for shard in 0 1; do
    wait -n || status=1
  done
  cat "$logs/core-tests-0" "$logs/core-tests-1"
  return "$status"
}

# Every package the build and the tests need, in one go before anything runs
# beside anything else (two installs at once would fight over the package lock).
stage "packages" scripts/deps.sh g++-mingw-w64-x86-64 dpkg-dev curl procps xvfb x11-utils \
  chromium wine64 wine

# The browser tests' node modules download while the build compiles.
tests/e2e/setup.sh >"$logs/e2e-setup" 2>&1 &
setup=$!

stage "build: core to WebAssembly, page, launcher" ./build.sh wasm launcher
# The server alone: its tests replay with the native build's sanitized replayer,
# so the optimised one (./build.sh server) is not built here.
stage "build: ranking server" server/scripts/build.sh

# What needs no page port and no native build runs at once, in the background;
# so does the native build, at a lower priority: the browser tests wait on
# frames, the build only on the CPU. Their output is shown when they end.
(
  stage "layer order of the core" bash -c 'node tools/check-layers.mjs && node --test tests/tools/'
  stage "ranking server (SQLite and a temporary PostgreSQL cluster)" \
    node --test tests/server/server.test.mjs
) >"$logs/own-ports" 2>&1 &
own_ports=$!
stage "build: core natively (tests and tools, sanitizers on)" nice -n 10 ./build.sh native \
  >"$logs/native" 2>&1 &
native=$!

# Lane of the page's port: the launcher's tests and the browser tests that do
# without the native build, then, once it is there, the rest of them beside
# the native tests and the simulation.
lane=0
wait "$setup" || lane=1
cat "$logs/e2e-setup"
((lane)) || stage "launcher tests" launcher/scripts/test.sh || lane=1
((lane)) || stage "browser end-to-end tests (without the native tools)" \
  node tests/e2e/run.mjs --native=skip || lane=1

built=0
wait "$native" || built=1
cat "$logs/native"
others=0
if ((built == 0)); then
  # One after the other: beside the browser tests, more at once only crowds the two cores.
  (
    stage "native core tests" native_tests
    stage "headless simulation" simulate
    # Scores proved by replays need the native build's replayer and corecli.
    stage "ranking server: verification by replay" node --test tests/server/verify.test.mjs
  ) >"$logs/native-tests" 2>&1 &
  native_tests=$!
  ((lane)) || stage "browser end-to-end tests (against the native tools)" \
    node tests/e2e/run.mjs --native=only || lane=1
  wait "$native_tests" || others=1
  cat "$logs/native-tests"
fi

wait "$own_ports" || others=1
echo "== output of the layer order and the ranking server's tests"
cat "$logs/own-ports"
((lane == 0 && others == 0 && built == 0))
