#!/usr/bin/env bash
# Sets up, builds, installs the VST3 bundle into ~/.vst3 and starts the standalone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
artefacts=build/Brimvale_artefacts/Release
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Brimvale.vst3"
cp -r "$artefacts/VST3/Brimvale.vst3" "$HOME/.vst3/"
exec "$artefacts/Standalone/Brimvale"
