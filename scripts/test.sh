#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test twice: in a normal
# build and in one built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Fails when any test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install.sh"
. "$top/scripts/xvfb.sh"
start_xvfb

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$top/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
for kind in release sanitize; do
  echo "== build ($kind)"
  "$top/scripts/build.sh" "$kind"
  dir="$top/build"; [ "$kind" = sanitize ] && dir="$top/build-asan"
  echo "== tests ($kind)"
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=1
done
# The tree builds with clang too, tests and benchmarks included; and every
# fuzz target runs for a few seconds, so that none can rot (scripts/fuzz.sh).
if command -v clang++ >/dev/null; then
  echo "== build (clang)"
  "$top/scripts/build.sh" clang || status=1
  echo "== fuzz targets"
  "$top/scripts/fuzz.sh" 5 || status=1
fi
exit $status
