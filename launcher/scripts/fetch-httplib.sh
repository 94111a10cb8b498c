#!/usr/bin/env bash
# Puts the single-file cpp-httplib header into $1 (a folder) unless a usable one is there already.
# Debian's -dev package ships a split header plus a shared library, which a MinGW build can't
# use, so the header is taken from Debian's source package instead. The deb-src entries are
# derived from this machine's own apt sources, in a private apt folder, so the system's apt
# configuration is left alone.
set -euo pipefail

dest=${1:?usage: fetch-httplib.sh DEST_DIR}
# The page server replaces part of the library's connection handling, which changes between
# releases: launcher/src/page_server.cpp is written for this series only.
series=0.11

header_version() {
  sed -nE 's/^#define CPPHTTPLIB_VERSION "([^"]*)".*/\1/p' "$1" | head -n 1
}
if [[ -s $dest/httplib.h && $(header_version "$dest/httplib.h") == "$series".* ]]; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sources.list.d" "$work/lists/partial" "$work/cache/archives/partial" "$work/src"

shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
  sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$work/sources.list.d/$(basename "$f")"
done
if [[ -f /etc/apt/sources.list ]]; then
  sed -nE 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$work/sources.list"
else
  : >"$work/sources.list"
fi

apt_opts=(
  -o "Dir::Etc::SourceList=$work/sources.list"
  -o "Dir::Etc::SourceParts=$work/sources.list.d"
  -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache=$work/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root"
)
apt-get "${apt_opts[@]}" -qq update
(cd "$work/src" && apt-get "${apt_opts[@]}" -qq --download-only source cpp-httplib >/dev/null)
# dpkg-source applies Debian's own patches; its note about the unchecked signature is noise
# here, since apt already verified the download against the archive's signed index.
if ! (cd "$work/src" && dpkg-source -x ./*.dsc unpacked >"$work/unpack.log" 2>&1); then
  cat "$work/unpack.log" >&2
  exit 1
fi

version=$(header_version "$work/src/unpacked/httplib.h")
if [[ $version != "$series".* ]]; then
  echo "fetch-httplib.sh: this machine's Debian release has cpp-httplib ${version:-(no version)}," \
    "but the launcher is written for $series.x (Debian 12 has it). Put a $series.x httplib.h" \
    "into $dest, or check launcher/src/page_server.cpp against that version first." >&2
  exit 1
fi

mkdir -p "$dest"
cp "$work/src/unpacked/httplib.h" "$dest/httplib.h.tmp"
mv "$dest/httplib.h.tmp" "$dest/httplib.h"
