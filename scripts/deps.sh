#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libkissfft-dev
  qt6-base-dev libgl-dev libxcb1-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  qt6-image-formats-plugins zlib1g-dev libwebp-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev libstb-dev
  xvfb xauth xclip xdotool x11-utils openbox imagemagick python3 python3-pil
  dpkg-dev lintian appstream desktop-file-utils man-db
  strace e2fsprogs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
