#!/usr/bin/env bash
# Sets up the machine, builds the VST3 plug-in and the desktop standalone (with its demo samples),
# installs the VST3 bundle into ~/.vst3 and starts the standalone when there is a display for it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target Brimvale_VST3 Brimvale_Standalone -j "$(nproc)"

artefacts="$PWD/build/Brimvale_artefacts/Release"
plugins="$HOME/.vst3"
mkdir -p "$plugins"
rm -rf "$plugins/Brimvale.vst3"
cp -r "$artefacts/VST3/Brimvale.vst3" "$plugins/"
echo "Installed the VST3 plug-in: $plugins/Brimvale.vst3"

standalone="$artefacts/Standalone/Brimvale"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat <<MESSAGE
The standalone needs a display to open its window, and this session has none
(neither DISPLAY nor WAYLAND_DISPLAY is set). Start it from a desktop session:
    "$standalone"
or, without a screen, inside a virtual one (package xvfb):
    xvfb-run -a "$standalone"
MESSAGE
  exit 0
fi

echo "Starting the standalone: $standalone"
exec "$standalone"
