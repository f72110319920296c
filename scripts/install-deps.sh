#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Idempotent: only missing packages are
# installed, so a second run does nothing and needs no network.
set -euo pipefail

packages=(
  cmake g++ make ninja-build lld pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-websockets-dev qt6-translations-l10n libgl-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils xclip imagemagick
  fonts-dejavu-core xfonts-base pcf2bdf python3-pil
  mbpoll libmodbus-dev socat python3-pymodbus python3-serial-asyncio
  desktop-file-utils appstream dpkg-dev file man-db
  clang libclang-rt-14-dev
  chromium chromium-driver
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
