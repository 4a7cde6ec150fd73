#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, in
# build-fuzz/) and runs them side by side, each on a scratch copy of its seeds:
#   bash scripts/fuzz.sh [SECONDS] [TARGET ...]     # default: 300 seconds, every target
# Installs clang and libFuzzer (Debian's clang and libclang-rt-14-dev) when they are missing. JOBS sets
# the build's parallel jobs (default 3). Each run's log and findings are in build-fuzz/runs/<folder>/;
# the script fails when a run ends with a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-300}"
[ $# -gt 0 ] && shift

# target, seed folder, longest input, seconds an input may take, memory the process may hold (MB).
# The text inputs take as many bytes as the program accepts (host state and tours 1 MB), so costs
# that grow faster than the input show; a sample file of a few hundred bytes can rightly hold minutes
# of audio, which the instrumented build takes up to a minute and a half to convert; its headers
# alone, read without converting, take milliseconds.
targets=(
  "HostState host_state 1048576 5 512"
  "UserPresetFile user_presets 1048576 5 512"
  "TourScripts tour_scripts 1048576 5 512"
  "ParameterText parameter_text 4096 5 512"
  "LayoutScreen layout_screen 4096 5 512"
  "SampleFiles sample_files 65536 120 2048"
  "SampleHeaders sample_headers 4096 5 512"
  "NamesAndEnvironment names_environment 4096 5 512"
)

chosen=()
for row in "${targets[@]}"; do
  read -r target _ <<<"$row"
  if [ $# -eq 0 ] || [[ " $* " == *" $target "* ]]; then chosen+=("$row"); fi
done
[ ${#chosen[@]} -gt 0 ] || { echo "no such target: $*" >&2; exit 2; }

bash scripts/setup.sh clang libclang-rt-14-dev
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBRIMVALE_FUZZ=ON >/dev/null
names=()
for row in "${chosen[@]}"; do read -r target _ <<<"$row"; names+=("brimvale_fuzz_$target"); done
cmake --build build-fuzz -j "${JOBS:-3}" --target "${names[@]}"

repo="$PWD"
pids=()
for row in "${chosen[@]}"; do
  read -r target folder max_len timeout rss <<<"$row"
  scratch="$PWD/build-fuzz/runs/$folder"
  mkdir -p "$scratch/corpus"
  cp -n tests/fuzz/corpus/"$folder"/* "$scratch/corpus/"
  # Long inputs from the start: libFuzzer otherwise lets them grow only slowly past the longest seed.
  lengths=(-max_len="$max_len")
  [ "$max_len" -gt 4096 ] && lengths+=(-len_control=0)
  # The sanitizer's quarantine of freed memory (256 MB by default) would alone reach the RSS limit.
  (cd "$scratch" && ASAN_OPTIONS=quarantine_size_mb=64 "$repo/build-fuzz/tests/fuzz/targets/brimvale_fuzz_$target" \
      corpus "${lengths[@]}" -timeout="$timeout" -rss_limit_mb="$rss" -max_total_time="$seconds" \
      -print_final_stats=1 >log.txt 2>&1) &
  pids+=("$!")
  echo "$target: running, log in $scratch/log.txt"
done

status=0
for i in "${!pids[@]}"; do
  read -r target folder _ <<<"${chosen[$i]}"
  if wait "${pids[$i]}"; then result="clean"; else result="FINDING"; status=1; fi
  echo "$target: $result, $(grep -m1 stat::number_of_executed_units build-fuzz/runs/$folder/log.txt || echo 'no stats')"
done
exit "$status"
