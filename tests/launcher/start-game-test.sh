#!/usr/bin/env bash
# Checks scripts/start-game.sh (what ./run.sh does after the build) with a stand-in launcher that
# records who ran it and with which environment: as root it starts the game for the desktop user
# behind sudo, with that user's home and the desktop's display, and a copy when the checkout is
# private to root; as root with no desktop user it explains instead; a normal user starts it
# directly. Run as root (it creates the unprivileged test user).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
start_game="$repo/scripts/start-game.sh"
user=vorlixa-player

fail() {
  echo "start-game test FAILED: $*" >&2
  exit 1
}
check() {  # description, then a command that must succeed
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else fail "$what"; fi
}

id "$user" >/dev/null 2>&1 || useradd --create-home --shell /usr/sbin/nologin "$user"
home=$(getent passwd "$user" | cut -d: -f6)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -m 777 "$work/reports"
mkdir -m 755 "$work/shared" "$work/bin"
mkdir -m 700 "$work/private"
# A browser on PATH, so that nothing is installed.
printf '#!/bin/sh\n' >"$work/bin/chromium"
chmod 755 "$work/bin/chromium"

report="$work/reports/run"
for dir in shared private; do
  cat >"$work/$dir/vorlixa" <<EOF
#!/bin/sh
{
  echo "user \$(id -un)"
  echo "home \$HOME"
  echo "display \${DISPLAY-}"
  echo "xauthority \${XAUTHORITY-}"
  echo "root-only \${ROOT_ONLY-}"
  echo "program \$0"
} >'$report'
EOF
  chmod 755 "$work/$dir/vorlixa"
done

# Runs start-game.sh with the given environment changes and launcher; keeps its status and output.
start() {  # launcher, then env arguments
  local launcher=$1
  shift
  rm -f "$report"
  status=0
  env -u SUDO_USER -u PKEXEC_UID PATH="$work/bin:$PATH" "$@" "$start_game" "$launcher" \
    >"$work/out" 2>&1 || status=$?
}
reported() { grep -qx -- "$1" "$report"; }

start "$work/shared/vorlixa" SUDO_USER="$user" DISPLAY=:42 XAUTHORITY=/tmp/xauth ROOT_ONLY=yes
check "sudo: ends with status 0" test "$status" = 0
check "sudo: the launcher runs as the desktop user" reported "user $user"
check "sudo: with that user's home" reported "home $home"
check "sudo: on the desktop's display" reported "display :42"
check "sudo: with its X authority" reported "xauthority /tmp/xauth"
check "sudo: and none of root's other settings" reported "root-only "
check "sudo: the built launcher itself" reported "program $work/shared/vorlixa"

start "$work/private/vorlixa" SUDO_USER="$user" DISPLAY=:42
check "checkout private to root: the user runs a copy" \
  bash -c "grep -q '^user $user\$' '$report' && ! grep -q '^program $work/private/' '$report'"
copy=$(sed -n 's/^program //p' "$report")
check "checkout private to root: the copy is removed afterwards" test ! -e "$(dirname "$copy")"

loginuid=$(cat /proc/self/loginuid 2>/dev/null || echo 4294967295)
if [[ $loginuid == 4294967295 || $loginuid == 0 ]]; then
  for who in "" root; do
    start "$work/shared/vorlixa" ${who:+SUDO_USER=$who}
    check "root with no desktop user (SUDO_USER=${who:-unset}): status 1" test "$status" = 1
    check "root with no desktop user (SUDO_USER=${who:-unset}): nothing started" test ! -e "$report"
    check "root with no desktop user (SUDO_USER=${who:-unset}): told what to do" \
      grep -q "Start it as your normal desktop user instead" "$work/out"
  done
else
  echo "skipped - root with no desktop user: this session has a login user ($loginuid)"
fi

status=0
runuser -u "$user" -- env -i PATH="$work/bin:/usr/bin:/bin" HOME="$home" DISPLAY=:7 \
  "$start_game" "$work/shared/vorlixa" >"$work/out" 2>&1 || status=$?
check "a normal user: ends with status 0" test "$status" = 0
check "a normal user: starts the launcher directly" \
  bash -c "grep -qx 'user $user' '$report' && grep -qx 'display :7' '$report'"
echo "start-game test passed"
