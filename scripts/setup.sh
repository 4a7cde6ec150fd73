#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, and any more named as arguments (the fuzz
# script's compiler, for one); does nothing for packages already present.
set -euo pipefail

# Recommended packages are not installed, so a package only recommended is named: xauth, which
# xvfb-run needs (xvfb only recommends it).
packages=(
  build-essential cmake pkg-config ccache
  juce-modules-source juce-tools
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev
  libxrandr-dev libxcursor-dev libgl-dev
  libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
  libgtest-dev googletest libbenchmark-dev
  fonts-dejavu-core xvfb xauth x11-utils locales
  pulseaudio pulseaudio-utils libasound2-plugins xdotool
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
