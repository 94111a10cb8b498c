#!/usr/bin/env bash
# Starts the built launcher ($1) for the player. Chromium-based browsers refuse to run as root
# with their sandbox, and the launcher never turns it off, so as root this starts the game for the
# desktop user who became root (through sudo, pkexec or su), and with no such user says what to
# do instead. As root it also installs Debian's Chromium when none of the launcher's browsers is
# there.
set -euo pipefail

launcher=$(realpath "${1:?usage: start-game.sh LAUNCHER}")
source "$(dirname "${BASH_SOURCE[0]}")/ensure-packages.sh"

# Whether a browser the launcher looks for is there (the lists in launcher/src/browser_lookup.cpp).
has_game_browser() {
  local path dir name
  for path in /opt/microsoft/msedge/msedge /usr/bin/microsoft-edge{,-stable} \
    /opt/google/chrome/chrome /usr/bin/google-chrome{,-stable} /usr/bin/chromium{,-browser}; do
    [[ -x $path && ! -d $path ]] && return 0
  done
  IFS=: read -ra dirs <<<"$PATH"
  for dir in "${dirs[@]}"; do
    [[ $dir == /* ]] || continue  # the launcher never searches relative entries
    for name in microsoft-edge{,-stable} google-chrome{,-stable} chromium{,-browser}; do
      [[ -x $dir/$name && ! -d $dir/$name ]] && return 0
    done
  done
  return 1
}

# The desktop user behind this root shell: who ran sudo or pkexec, else who logged in to this
# session (su keeps that); nothing when root logged in directly.
desktop_user() {
  if [[ -n ${SUDO_USER:-} && $SUDO_USER != root ]]; then
    echo "$SUDO_USER"
    return
  fi
  local uid=${PKEXEC_UID:-$(cat /proc/self/loginuid 2>/dev/null || true)}
  if [[ -n $uid && $uid != 0 && $uid != 4294967295 ]]; then
    getent passwd "$uid" | cut -d: -f1
  fi
}

if ((EUID != 0)); then
  exec "$launcher"
fi

has_game_browser || ensure_packages chromium

user=$(desktop_user)
if [[ -z $user ]]; then
  cat >&2 <<EOF
The game is built, but it can't be started as root: the browser that shows it refuses to run as
root. Start it as your normal desktop user instead, from a terminal in your desktop session:

    $launcher

or run "sudo ./run.sh" in that terminal: it builds as root, then starts the game for you.
EOF
  exit 1
fi

home=$(getent passwd "$user" | cut -d: -f6)
uid=$(id -u "$user")
# A fresh environment for the user, keeping what reaches the desktop session.
environment=(HOME="$home" USER="$user" LOGNAME="$user" PATH="$PATH")
for name in DISPLAY WAYLAND_DISPLAY XAUTHORITY LANG LANGUAGE LC_ALL; do
  if [[ -n ${!name:-} ]]; then environment+=("$name=${!name}"); fi
done
# The session's own folder and message bus, which sudo does not pass on.
if [[ -d /run/user/$uid ]]; then environment+=("XDG_RUNTIME_DIR=/run/user/$uid"); fi
if [[ -S /run/user/$uid/bus ]]; then
  environment+=("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/$uid/bus")
fi

if ! runuser -u "$user" -- test -x "$launcher"; then
  # The checkout is private to root: the user gets a copy (the launcher carries the whole game).
  copy=$(mktemp -d)
  trap 'rm -rf "$copy"' EXIT
  chmod 755 "$copy"
  install -m 755 "$launcher" "$copy/vorlixa"
  launcher=$copy/vorlixa
fi
cd "$home" 2>/dev/null || cd /
echo "Starting the game as $user (the browser won't run as root)."
runuser -u "$user" -- env -i "${environment[@]}" "$launcher"
