# Sourced by the build and test scripts. ensure_packages PKG...: installs those
# Debian packages that are not installed yet, running apt-get update only once
# per script tree.
ensure_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "Installing ${missing[*]}"
  if [[ -z ${VORLIXA_APT_UPDATED:-} ]]; then
    apt-get update -qq
    export VORLIXA_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null
}
