#!/usr/bin/env bash
# Runs the tile demo built in build folder $1 (default: build) inside demo-run/.
# With a display it runs until Escape. Without one it starts a virtual display,
# lets the demo run a few seconds, saves a screenshot, presses Escape, then
# prints "log.txt" and, last, the screenshot's path. Exits with the demo's
# status, or 1 when it opened no window or left no screenshot.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$root/${1:-build}" && pwd)"
run="$root/demo-run"
mkdir -p "$run"
cp "$build/demo/pattern.bmp" "$run/"
rm -f "$run/log.txt" "$run/screenshot.png"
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
  wid=$(timeout 20 xdotool search --sync --name "^fps:" | head -n 1) || true
  if [ -z "$wid" ]; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || true
    cat "$run/log.txt" 2>/dev/null || true
    echo "run-demo: the demo opened no window" >&2
    exit 1
  fi
  sleep "$seconds"
  import -window "$wid" "$run/screenshot.png"
  # Escape ends the demo on its press: by the time of the release the window
  # may be gone, which the X server reports as an error.
  xdotool keydown --window "$wid" Escape
  xdotool keyup --window "$wid" Escape 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "run-demo: the demo did not end on Escape; asking it to stop" >&2
    kill -TERM "$pid"
  fi
  status=0
  wait "$pid" || status=$?
  cat "$run/log.txt"
  if [ "$status" != 0 ]; then
    echo "run-demo: the demo exited with status $status" >&2
    exit "$status"
  fi
  if [ ! -s "$run/screenshot.png" ]; then
    echo "run-demo: no screenshot" >&2
    exit 1
  fi
  echo "$run/screenshot.png"
' run-demo "$run" "$build/demo/test" "${BRIMEL_DEMO_SECONDS:-4}"
