#!/usr/bin/env bash
# Runs the Windows launcher (build/vorlixa.exe) under wine with a stand-in browser installed where
# Edge lives, and checks it from Linux: the page is served on 127.0.0.1:17646 with the host check
# (and holds against a few hostile clients),
# the browser gets the six arguments, a second copy leaves the first alone, and the launcher ends
# when the browser does. Expects build.sh to have run.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$repo/build"
url=http://127.0.0.1:17646

work=$(mktemp -d)
launcher_pid=
cleanup() {
  [[ -n $launcher_pid ]] && kill "$launcher_pid" 2>/dev/null
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export WINEDEBUG=-all WINEPREFIX="$work/prefix"

fail() {
  echo "wine test FAILED: $*" >&2
  exit 1
}
check() {  # description, then a command that must succeed
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else fail "$what"; fi
}

wine wineboot --init >/dev/null 2>&1
edge="$WINEPREFIX/drive_c/Program Files/Microsoft/Edge/Application"
mkdir -p "$edge"
cp "$build/launcher-windows/windows_stand_in_browser.exe" "$edge/msedge.exe"

wine "$build/vorlixa.exe" >/dev/null 2>&1 &
launcher_pid=$!
for _ in $(seq 1 300); do
  [[ -f $edge/command-line.txt ]] && break
  sleep 0.2
done
[[ -f $edge/command-line.txt ]] || fail "the stand-in browser was never started"

status_of() { curl -s -o "$work/body" -w '%{http_code}' "$@"; }
check "GET / serves build/game.html byte for byte" \
  bash -c "[[ \$(curl -s -o '$work/page' -w '%{http_code}' $url/) == 200 ]] && cmp -s '$work/page' '$build/game.html'"
check "GET /game.html is 200" test "$(status_of "$url/game.html")" = 200
check "Host localhost:17646 gets 404" test "$(status_of -H 'Host: localhost:17646' "$url/")" = 404
check "404 body" test "$(cat "$work/body")" = "404 page not found"
check "POST / gets 405" test "$(status_of -X POST -d x "$url/")" = 405
check "no-store on the page" bash -c "curl -sI $url/ | grep -qi '^cache-control: no-store'"
check "Host 127.0.0.1%3A17646 gets 404" test "$(status_of -H 'Host: 127.0.0.1%3A17646' "$url/")" = 404
check "an invalid Range gets the page" test "$(status_of -H 'Range: bytes=x-' "$url/")" = 200

# The same hostile clients as the Linux tests, through the Windows socket calls.
exec 3<>/dev/tcp/127.0.0.1/17646
printf 'POST / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nContent-Length: 1000000\r\n\r\n' >&3
check "a declared oversize body gets 413 before any of it is sent" \
  bash -c "[[ \$(timeout 3 head -c 12 <&3) == 'HTTP/1.1 413' ]]"
exec 3<&-
exec 4<>/dev/tcp/127.0.0.1/17646
printf 'GET / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nX-Slow: ' >&4
check "the page is served while a client stalls in its headers" test "$(status_of "$url/")" = 200
check "the stalled client is cut off within 10 s" bash -c "timeout 10 cat <&4 >/dev/null"
exec 4<&-

args=$(iconv -f UTF-16LE -t UTF-8 "$edge/command-line.txt")
echo "browser command line: $args"
check "browser arguments" grep -q -- '--user-data-dir=C:\\users\\[^ ]*\\AppData\\Local\\Tarnwick\\Vorlixa\\BrowserProfile --app=http://127.0.0.1:17646/ --start-fullscreen --no-first-run --no-default-browser-check --disable-background-mode$' <<<"$args"
check "profile directory created" test -d "$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Tarnwick/Vorlixa/BrowserProfile' -print -quit)"

# Without a display the message box returns at once, so the second copy just ends.
timeout 60 wine "$build/vorlixa.exe" >/dev/null 2>&1 || fail "second copy did not end"
check "first copy still serves after a second copy" test "$(status_of "$url/")" = 200

touch "$edge/release"
for _ in $(seq 1 100); do
  kill -0 "$launcher_pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$launcher_pid" 2>/dev/null; then fail "launcher still running after the browser ended"; fi
wait "$launcher_pid" || fail "launcher exit status $?"
launcher_pid=
check "port closed after the browser ended" bash -c "! curl -s -o /dev/null $url/"
echo "wine test passed"
