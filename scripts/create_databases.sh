#!/usr/bin/env bash
# Makes an installation's databases: scripts/create_databases.sh FOLDER
# creates FOLDER/install.ini (mode 0600, the database password) and the
# encrypted Kvo.mdb and KvoDL.mdb where they are missing; existing files are
# kept. Builds the set-up command first when it is not built yet.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: create_databases.sh FOLDER" >&2
  exit 2
fi
tool="$top/build/bin/quillor-dbsetup"
[ -x "$tool" ] || "$top/scripts/build.sh" release
mkdir -p "$1"
exec "$tool" "$1"
