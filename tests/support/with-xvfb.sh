#!/usr/bin/env bash
# Runs a command on a private virtual X display and stops the display afterwards.
# The server picks a free display number itself (-displayfd), so runs in parallel
# never collide. Screen size: BRIMEL_XVFB_SCREEN (default 1280x1024x24).
set -u
screen="${BRIMEL_XVFB_SCREEN:-1280x1024x24}"
dir=$(mktemp -d)
mkfifo "$dir/fd"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/fd" >/dev/null 2>"$dir/xvfb.log" &
xpid=$!
# Read up to the newline: the server writes the number and the newline separately.
if ! read -r -t 15 disp <"$dir/fd"; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2
  kill "$xpid" 2>/dev/null; rm -rf "$dir"; exit 1
fi
DISPLAY=":$disp" "$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
rm -rf "$dir"
exit $rc
