#!/usr/bin/env bash
# Installs every Debian package the game, its tools and its tests need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libsqlite3-dev sqlite3 nlohmann-json3-dev libbox2d-dev libcurl4-openssl-dev libssl-dev
  libvorbis-dev libogg-dev libpng-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-freefont-ttf
  python3 xvfb xauth imagemagick
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0 libegl1 libgles2
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
