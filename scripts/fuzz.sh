#!/usr/bin/env bash
# The fuzz targets of tests/fuzz/, one for each parser of outside input.
#
#   scripts/fuzz.sh [seconds] [target...]
#     Builds them with clang and libFuzzer (with AddressSanitizer and
#     UndefinedBehaviorSanitizer, stopping at the first report) in build-fuzz/
#     and runs each for the seconds given (default 60), QUILLOR_JOBS at a
#     time. The corpus grows in build-fuzz/corpus/<target>/; findings
#     (crash-*, leak-*, timeout-*, oom-*) land in build-fuzz/findings/<target>/
#     and fail the run; inputs slower than 10 s (slow-unit-*) are only counted. A longer run: scripts/fuzz.sh 600
#
#   scripts/fuzz.sh replay <bin folder>
#     Runs the seeds and the regression inputs (tests/fuzz/regressions/<target>/)
#     once through targets built without libFuzzer, as fuzz_replay_test does.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export LSAN_OPTIONS="suppressions=$top/tests/support/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# No target may reach the machine's scanners or printers.
export SANE_CONFIG_DIR=$(mktemp -d)
trap 'rm -rf "$SANE_CONFIG_DIR"' EXIT
: > "$SANE_CONFIG_DIR/dll.conf"
export CUPS_SERVER="$SANE_CONFIG_DIR/no-cups.sock"

seeds_into() { # <bin folder> <folder>
  "$1/fuzz-seeds" "$2"
  for r in "$top"/tests/fuzz/regressions/*/; do
    [ -d "$r" ] || continue
    mkdir -p "$2/$(basename "$r")"
    cp "$r"* "$2/$(basename "$r")/" 2>/dev/null || true
  done
}

if [ "${1:-}" = replay ]; then
  bin=$2
  work=$(mktemp -d)
  trap 'rm -rf "$work" "$SANE_CONFIG_DIR"' EXIT
  seeds_into "$bin" "$work"
  status=0
  for t in "$bin"/*_fuzz; do
    name=$(basename "$t")
    [ -d "$work/$name" ] || { echo "$name: no seeds" >&2; status=1; continue; }
    "$t" "$work/$name" || { echo "$name: failed" >&2; status=1; }
  done
  exit $status
fi

seconds=${1:-60}
shift || true
command -v clang++ >/dev/null || { echo "fuzz.sh: needs clang (scripts/install.sh installs it)" >&2; exit 1; }
dir="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DQUILLOR_SANITIZE=ON -DQUILLOR_FUZZ=ON \
  -DQUILLOR_BENCH=OFF >/dev/null
cmake --build "$dir" -j "${QUILLOR_JOBS:-$(nproc)}" --target fuzz_targets tovrin ocrelle_templates
bin="$dir/bin"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$bin"/*_fuzz; do targets+=("$(basename "$t")"); done
fi
seeds="$dir/seeds"
rm -rf "$seeds"
seeds_into "$bin" "$seeds"

run_one() { # <target>: one line of results
  local t=$1 log="$dir/logs/$1.log"
  mkdir -p "$dir/corpus/$t" "$dir/findings/$t" "$dir/logs"
  local rc=0
  "$bin/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=1048576 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/$t/" "$dir/corpus/$t" "$seeds/$t" >"$log" 2>&1 || rc=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  local found slow
  found=$(find "$dir/findings/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  slow=$(find "$dir/findings/$t" -type f -name 'slow-unit-*' | wc -l)
  echo "$t: ${runs:-?} executions, corpus $(find "$dir/corpus/$t" -type f | wc -l) files, findings $found, slow inputs $slow, exit $rc"
  [ "$rc" -eq 0 ] && [ "$found" -eq 0 ]
}
export -f run_one
export dir bin seeds seconds
printf '%s\n' "${targets[@]}" | xargs -P "${QUILLOR_JOBS:-$(nproc)}" -I{} bash -c 'run_one {}'
