#!/usr/bin/env bash
# Runs the tile demo built in build folder $1 (default: build) inside demo-run/.
# With a display it runs until Escape. Without one it starts a virtual display,
# lets the demo run a few seconds, saves a screenshot, presses Escape, then
# prints "log.txt" and the screenshot's path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$root/${1:-build}" && pwd)"
run="$root/demo-run"
mkdir -p "$run"
cp "$build/demo/pattern.bmp" "$run/"
cd "$run"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  "$build/demo/test"
  cat log.txt
  exit 0
fi

# Headless: the same steps on a private virtual display.
exec "$root/tests/support/with-xvfb.sh" bash -c '
  set -euo pipefail
  run="$1"; exe="$2"; seconds="${3:-4}"
  "$exe" & pid=$!
  wid=$(timeout 20 xdotool search --sync --name "^fps:" | head -n 1)
  sleep "$seconds"
  import -window "$wid" "$run/screenshot.png"
  xdotool key --window "$wid" Escape
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid" || true
  cat "$run/log.txt"
  echo "$run/screenshot.png"
' run-demo "$run" "$build/demo/test" "${BRIMEL_DEMO_SECONDS:-4}"
