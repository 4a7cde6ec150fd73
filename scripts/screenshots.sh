#!/usr/bin/env bash
# Makes the program's own pictures: builds the desktop standalone and runs it unattended
# (BRIMVALE_AUTORUN=screenshots) on a private virtual screen, with a private PulseAudio null sink as
# its sound card, so it needs neither a display nor a sound card. The stills go to
# Resources/Screenshots, the clip (raw frames and WAV) to Resources/Clips.
#
#   bash scripts/screenshots.sh [both|stills|clips]
#
# BRIMVALE_LAYOUT and BRIMVALE_SCREEN, when set, pass through (tablet and phone stills).
set -euo pipefail
cd "$(dirname "$0")/.."
stage="${1:-both}"

bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target Brimvale_Standalone -j "$(nproc)"
program="$PWD/build/Brimvale_artefacts/Release/Standalone/Brimvale"

session="$(mktemp -d)"
xvfb_pid=""
pulse_pid=""
cleanup() {
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$session"
}
trap cleanup EXIT

wait_for() { # seconds, command...: retries the command until it succeeds
  local seconds="$1"; shift
  for _ in $(seq $((seconds * 10))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# A virtual screen on a free display number of its own choosing, with the window-manager atoms
# the framework needs when no window manager runs.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1600x24 3>"$session/display" 2>"$session/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$session/display" || { echo "Xvfb did not start:"; cat "$session/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$session/display")"
xprop -root -f WM_PROTOCOLS 32a -set WM_PROTOCOLS WM_DELETE_WINDOW
xprop -root -f WM_TAKE_FOCUS 32a -set WM_TAKE_FOCUS WM_STATE

# The run's clock is the audio the player plays, so it needs a sound card paced in real time. The
# server logs errors only: as root it warns of root, D-Bus and its cookie, all harmless here.
mkdir -m 700 "$session/runtime" "$session/home"
export XDG_RUNTIME_DIR="$session/runtime" HOME="$session/home" XDG_CONFIG_HOME="$session/home/.config"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
pulseaudio --daemonize=no -n --log-level=error --exit-idle-time=-1 --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=nullsink" --load=module-always-sink 2>"$session/pulse.log" &
pulse_pid=$!
sink_ready() { pactl list short sinks | grep -q nullsink; }
wait_for 10 sink_ready || { echo "PulseAudio did not start:"; cat "$session/pulse.log"; exit 1; }

echo "Running the screenshots ($stage); the whole run takes about a minute and a half."
BRIMVALE_AUTORUN=screenshots BRIMVALE_AUTORUN_STAGE="$stage" BRIMVALE_AUTORUN_STATUS="$session/status.json" \
  "$program" >"$session/app.log" 2>&1 || true

cat "$session/status.json"; echo
grep -q '"state": "done"' "$session/status.json" || { cat "$session/app.log"; exit 1; }
echo "Stills in $PWD/Resources/Screenshots, the clip in $PWD/Resources/Clips."
