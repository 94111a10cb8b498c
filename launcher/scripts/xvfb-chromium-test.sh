#!/usr/bin/env bash
# Runs the real Linux launcher (build/vorlixa) with Debian's Chromium under Xvfb, as an
# unprivileged user (Chromium refuses to run as root without giving up its sandbox, and the
# launcher never asks it to). Checks that the game window opens, that a second copy is told the
# port is busy, and that the launcher ends cleanly, with the port closed, when the browser closes.
# Also checks that, started as root, the launcher says so instead. Expects build.sh to have run;
# run as root (it creates the test user).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
launcher="$repo/build/vorlixa"
user=vorlixa-player
display=:${VORLIXA_TEST_DISPLAY:-97}
title="Vorlixa"

fail() {
  echo "Xvfb test FAILED: $*" >&2
  exit 1
}
check() {
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else fail "$what"; fi
}

id "$user" >/dev/null 2>&1 || useradd --create-home --shell /usr/sbin/nologin "$user"
home=$(getent passwd "$user" | cut -d: -f6)
rm -rf "$home/.config/Tarnwick"
work=$(mktemp -d)
chmod 755 "$work"
xvfb_pid=
launcher_pid=
cleanup() {
  [[ -n $launcher_pid ]] && kill "$launcher_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do xwininfo -root -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

as_player() {
  runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin USER="$user" "$@"
}

# As root the launcher tells the player to start it as a desktop user, before it makes a profile
# or starts a browser.
root_status=0
env -i HOME="$work/root-home" PATH=/usr/bin:/bin "$launcher" >/dev/null 2>"$work/root-err" ||
  root_status=$?
check "as root: exit status 0" test "$root_status" = 0
check "as root: the player is told to start the game as a desktop user" \
  grep -q "^Start Vorlixa again as your normal desktop user" "$work/root-err"
check "as root: nothing created for root" test ! -e "$work/root-home"

as_player env DISPLAY="$display" "$launcher" >"$work/out" 2>"$work/err" &
launcher_pid=$!

window=
for _ in $(seq 1 300); do
  window=$(xwininfo -root -tree -display "$display" 2>/dev/null | grep -m1 "\"$title" || true)
  [[ -n $window ]] && break
  kill -0 "$launcher_pid" 2>/dev/null || break
  sleep 0.2
done
echo "game window: ${window:-none}"
[[ -n $window ]] || fail "no game window appeared (launcher stderr: $(cat "$work/err"))"

profile="$home/.config/Tarnwick/Vorlixa/BrowserProfile"
check "profile under the configuration directory" test -d "$profile"
check "profile is private (0700)" test "$(stat -c %a "$profile")" = 700

as_player "$launcher" >/dev/null 2>"$work/second-err" || fail "second copy exit status $?"
check "second copy is told the port is busy" grep -qx \
  "Local port 17646 is busy. Close the previous game instance and try again." "$work/second-err"
check "with the system's reason on the second line" grep -q "bind: Address already in use" "$work/second-err"

# Close the browser the way the desktop does when its window is closed: ask it to quit.
launcher_process=$(pgrep -u "$user" -x vorlixa || true)
browser_pid=$(pgrep -o -u "$user" -f -- '--app=http://127.0.0.1:17646/' || true)
[[ -n $browser_pid ]] || fail "browser process not found"
check "the browser is the launcher's child" test "$(ps -o ppid= -p "$browser_pid" | tr -d ' ')" = "$launcher_process"
closed_at=$(date +%s%N)
kill -TERM "$browser_pid"
for _ in $(seq 1 150); do
  kill -0 "$launcher_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$launcher_pid" 2>/dev/null && fail "launcher still running 15 s after the browser was closed"
status=0
wait "$launcher_pid" || status=$?
launcher_pid=
echo "launcher ended $(( ($(date +%s%N) - closed_at) / 1000000 )) ms after the browser was asked to quit"
check "launcher exit status 0" test "$status" = 0
check "no message after a normal close" test ! -s "$work/err"
check "port closed" bash -c "! (exec 3<>/dev/tcp/127.0.0.1/17646) 2>/dev/null"
echo "Xvfb test passed"
