#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [release|sanitize|clang]
# (clang: the release build made with clang, in build-clang/; GCC is the default.)
# QUILLOR_JOBS limits the parallel jobs (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
case "$kind" in
  release)  dir="$top/build";      flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) dir="$top/build-asan"; flags=(-DCMAKE_BUILD_TYPE=Debug -DQUILLOR_SANITIZE=ON) ;;
  clang)    dir="$top/build-clang"; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: build.sh [release|sanitize|clang]" >&2; exit 2 ;;
esac
cmake -S "$top" -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "${QUILLOR_JOBS:-$(nproc)}"
