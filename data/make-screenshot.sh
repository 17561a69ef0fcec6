#!/usr/bin/env bash
# Makes the screenshot named in the AppStream metadata: the demonstration's main window
# with continuous sampling from the simulated instrument, offscreen and with fresh settings.
# Usage: make-screenshot.sh BIN-FOLDER OUT.png
set -euo pipefail
bin=$1 out=$2
tmp=$(mktemp -d)
sim=""
cleanup() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/ports" "$tmp/config"
"$bin/rxm5620-sim" --link "$tmp/ports/COM2" --baud auto --seed 1 >/dev/null 2>&1 &
sim=$!
for _ in $(seq 100); do [ -e "$tmp/ports/COM2" ] && break; sleep 0.1; done
QT_QPA_PLATFORM=offscreen RXM5620_SYSTEM_PORTS=0 RXM5620_PORT_DIR="$tmp/ports" \
  RXM5620_CONFIG_DIR="$tmp/config" RXM5620_DEMO_SCREENSHOT="$tmp/shot.png" \
  RXM5620_DEMO_SECONDS=8 "$bin/rxm5620" >"$tmp/log.txt" 2>&1 || true
if [ ! -s "$tmp/shot.png" ]; then
  echo "make-screenshot: the program saved no screenshot:" >&2
  cat "$tmp/log.txt" >&2
  exit 1
fi
mv "$tmp/shot.png" "$out"
