#!/usr/bin/env bash
# Builds the suite and runs Quillor on its embedded defaults.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install.sh"
"$top/scripts/build.sh" release
if [ ! -x "$top/build/bin/quillor" ]; then
  echo "Built the shared units and their tests (build/bin). The Quillor program itself is not built yet."
  exit 0
fi
