#!/usr/bin/env bash
# Fuzzes Pelmac's lexicon reader with libFuzzer (needs clang):
#   scripts/fuzz_lexicon.sh [seconds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_DIR:-/tmp/pelmac-fuzz}
mkdir -p "$out/corpus"
inc=(-I"$top/common" -I"$top/pelmac" -I"$top/pelmac/util" -I"$top/pelmac/lexicon" -I"$top/tests/lexbuild")
src=("$top"/pelmac/*.cpp "$top"/pelmac/lexicon/*.cpp "$top"/pelmac/compound/*.cpp "$top"/pelmac/util/*.cpp)
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined "${inc[@]}" "${src[@]}" \
  "$top/tests/fuzz/lexicon_fuzz.cpp" -o "$out/lexicon_fuzz"
clang++ -std=c++20 -O1 "${inc[@]}" "$top/tests/fuzz/seeds.cpp" "$top/tests/lexbuild/lexbuild.cpp" "$top/tests/lexbuild/compounds.cpp" \
  "$top"/pelmac/util/*.cpp -o "$out/seeds"
"$out/seeds" "$out/corpus"
"$out/lexicon_fuzz" -max_total_time="${1:-60}" -max_len=65536 "$out/corpus"
