#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# apt-get update runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache
  qt6-base-dev libgl-dev
  libgtest-dev googletest
  gnupg
  xdg-utils
  xvfb xauth
  fontconfig fonts-dejavu-core fonts-liberation
  xterm
  dovecot-pop3d openssl
  python3-aiosmtpd
  poppler-utils
  pkg-config libgmime-3.0-dev
  libssl-dev nginx-light python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
