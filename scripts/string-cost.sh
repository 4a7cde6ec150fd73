#!/usr/bin/env bash
# What strict strings cost: runs each case of the string cost benchmark under callgrind, built against
# the framework as cmake/patches mends it and against the installed one, and prints the instructions
# of each, their ratio and its target (1.5x for ASCII text, 2x for mixed text). Instruction counts
# are the same on a busy machine as on a quiet one.
#
#   bash scripts/string-cost.sh [PATTERN]    only the cases whose line matches PATTERN (grep -E)
#
# Needs valgrind (apt-get install valgrind, as root) and a configured build folder (BUILD, default
# build). JOBS=N runs N counts side by side (default 4). A report: a case that misses its target is marked,
# and the run still succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
jobs=${JOBS:-4}
pattern=${1:-.}

command -v valgrind >/dev/null || { echo "valgrind is missing: apt-get install valgrind (as root)" >&2; exit 2; }
cmake --build "$build" -j "$jobs" --target brimvale_string_cost_patched brimvale_string_cost_unpatched >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/benchmark/brimvale_string_cost_patched" --list | grep -E -- "$pattern" > "$work/cases" || true
[ -s "$work/cases" ] || { echo "no case matches '$pattern'" >&2; exit 2; }

# Each count writes the instructions of one case in one build to $work/<variant>.<case>.
export build work
count() {
    valgrind --tool=callgrind --toggle-collect=brimvale_measured_case --callgrind-out-file="$work/$1.$2.out" \
        "$build/benchmark/brimvale_string_cost_$1" "$2" > /dev/null 2>&1
    awk '/^totals:/ { print $2 }' "$work/$1.$2.out" > "$work/$1.$2"
}
export -f count
cut -f1 "$work/cases" | while read -r n; do printf 'unpatched %s\npatched %s\n' "$n" "$n"; done \
    | xargs -P "$jobs" -L 1 bash -c 'count "$0" "$1"'

missed=0 total=0
printf '%-38s %-14s %-6s %14s %14s %7s %7s\n' case size text unpatched patched ratio target
while IFS=$'\t' read -r n path size text; do
    before=$(cat "$work/unpatched.$n"); after=$(cat "$work/patched.$n")
    target=$([ "$text" = ASCII ] && echo 1.5 || echo 2.0)
    ratio=$(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.2f", a / b }')
    verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t ? "" : "  MISSED") }')
    [ -z "$verdict" ] || missed=$((missed + 1))
    total=$((total + 1))
    printf '%-38s %-14s %-6s %14s %14s %6sx %6sx%s\n' "$path" "$size" "$text" "$before" "$after" "$ratio" "$target" "$verdict"
done < "$work/cases"
echo "$missed of $total cases missed their target"
