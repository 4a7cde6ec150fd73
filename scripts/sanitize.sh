#!/usr/bin/env bash
# Builds the whole suite with a sanitizer in its own folder and runs it:
#   bash scripts/sanitize.sh address   # AddressSanitizer + UndefinedBehaviorSanitizer, in build-asan/
#   bash scripts/sanitize.sh thread    # ThreadSanitizer, in build-tsan/
# Any finding fails the test that caused it. JOBS sets the parallel jobs (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  address) option=BRIMVALE_SANITIZE_ADDRESS; folder=build-asan ;;
  thread)  option=BRIMVALE_SANITIZE_THREAD;  folder=build-tsan
           export TSAN_OPTIONS="suppressions=$PWD/scripts/thread-sanitizer.supp${TSAN_OPTIONS:+ $TSAN_OPTIONS}" ;;
  *) echo "usage: $0 address|thread" >&2; exit 2 ;;
esac
jobs="${JOBS:-3}"

bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release -D"$option"=ON
cmake --build "$folder" -j "$jobs"
cd "$folder"
# The end-to-end runs play through a real-time sound server: under a sanitizer's slowdown they run
# alone, after the rest, so the audio keeps its pace.
status=0
ctest --output-on-failure -j "$jobs" --timeout 3600 -E EndToEnd || status=$?
ctest --output-on-failure --timeout 3600 -R EndToEnd || status=$?
exit "$status"
