#!/usr/bin/env bash
# A contact sheet of generated documents with their ground-truth boxes drawn:
# scripts/docgen_sheet.sh [SEED] [OUT.png]   (needs a release build and ImageMagick)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seed=${1:-1}
out=${2:-docgen_sheet.png}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pages=()
for t in first-generation second-generation permit passport passport-zone whole-area; do
  "$top/build/bin/ocrelle-docgen" "$t" "$seed" "$tmp/$t.bmp" --noise 4 --blur 0.5 --overlay
  pages+=("$tmp/$t.bmp")
done
montage -geometry 740x520+8+8 -tile 3x2 "${pages[@]}" "$out"
echo "$out"
