#!/usr/bin/env bash
# Builds the suite, sets up an installation of Quillor in a folder of its own
# (run/quillor, or $QUILLOR_HOME) and runs Quillor there on its embedded
# defaults with the simulated card reader. Without a display it runs Quillor
# on an Xvfb display instead and saves a screenshot of the main window.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install.sh"
"$top/scripts/build.sh" release
bin="$top/build/bin"
home="${QUILLOR_HOME:-$top/run/quillor}"
mkdir -p "$home"
home=$(cd "$home" && pwd)

# The installation: settings file and databases (existing ones are kept),
# the maker's contact addresses, a sample schema.ini.
"$bin/quillor-dbsetup" "$home" >/dev/null
if ! grep -q '^\[Maker\]' "$home/install.ini"; then
  # Settings files are GBK on disk.
  printf '\r\n[Maker]\r\nName=Quillor 技术支持\r\nEmail=support@quillor.example\r\nWeb=www.quillor.example\r\n' |
    iconv -f UTF-8 -t GBK >> "$home/install.ini"
fi
if [ ! -f "$home/schema.ini" ]; then
  printf '%s\r\n' '[Progtype]' 'Type=0' '[Setting]' 'FindCardTimerInterval=1000' '[Font]' 'Name=' \
    '[Beep]' 'BeepType=1' '[BackGround]' 'FindCard=1' '[SAM]' 'Has=1' '[Print]' 'AutoPrint=0' \
    '[Save]' 'SaveToJPG=0' 'PhotoToJPG=0' '[AutoRecord]' 'AutoRecord=FALSE' 'Count=0' > "$home/schema.ini"
fi

# The simulated reader (its default: USB port 1001 with a security module),
# with a sample card beside it, not yet laid on it.
mkdir -p "$home/reader"
[ -f "$home/sample/card.txt" ] || "$bin/narvox-card" --device "$home/reader" sample "$home/sample" >/dev/null

export QUILLOR_HOME="$home"
echo "Installation: $home"
echo "Lay the sample card on the reader:  $bin/narvox-card --device $home/reader put $home/sample/card.txt"
echo "Take it away again:                 $bin/narvox-card --device $home/reader remove"

if [ -n "${DISPLAY:-}" ]; then
  exec "$bin/quillor"
fi

# No display: Quillor on Xvfb, and a screenshot of its main window. The
# status texts it shows are logged, so the screenshots wait for what they show.
. "$top/scripts/xvfb.sh"
start_xvfb
status_log="$home/status.log"
rm -f "$status_log"
QUILLOR_STATUS_LOG="$status_log" "$bin/quillor" &
pid=$!
# Whatever ends the script (Quillor gone early, a failed step), Xvfb goes too.
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; stop_xvfb' EXIT

# Waits up to 30 s for Quillor to show a status text; fails when it ended.
wait_for_tip() {
  local i
  for i in $(seq 1 300); do
    grep -q -F "$1" "$status_log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { echo "Quillor ended before showing \"$1\"" >&2; return 1; }
    sleep 0.1
  done
  echo "Quillor did not show \"$1\" within 30 s" >&2
  return 1
}

window=""
for _ in $(seq 1 300); do
  window=$(xdotool search --class '^TMainForm$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || { echo "Quillor's main window did not appear" >&2; exit 1; }
# The port search finds the simulated reader.
wait_for_tip "请放卡..."
shot="$top/run/quillor-main.png"
mkdir -p "$(dirname "$shot")"
import -window "$window" "$shot"
echo "No display: Quillor ran on Xvfb. Screenshot of the main window: $shot"

# Then the sample card on the reader: read, shown with its photo and saved.
"$bin/narvox-card" --device "$home/reader" put "$home/sample/card.txt" >/dev/null
wait_for_tip "保存成功，请重新放卡!"
card_shot="$top/run/quillor-card.png"
import -window "$window" "$card_shot"
"$bin/narvox-card" --device "$home/reader" remove >/dev/null
echo "Screenshot of the main window with the sample card read: $card_shot"
