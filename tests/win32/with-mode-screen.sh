#!/usr/bin/env bash
# Runs a Windows program under Wine on a private virtual X display whose
# screen (1280x1024) also lists a 640x480 mode at 60 Hz, as a monitor would,
# with a Wine server of its own started on that display.
#
# Wine reads the screen's modes when its server starts its desktop, and keeps
# them for every later program of that server whatever display that one has:
# the mode is added before Wine starts, and the server is this program's
# alone. Such programs share a prefix of their own (BRIMEL_WINEPREFIX with
# "-modes" appended) and run one at a time.
set -u
support=$(cd "$(dirname "$0")/../support" && pwd)
base="${BRIMEL_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/brimel/wine}"
export WINEPREFIX="$base-modes"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
[ -n "${BRIMEL_WINE_PATH:-}" ] && export WINEPATH="$BRIMEL_WINE_PATH"
server=/usr/lib/wine/wineserver
# Through wine_run.exe when the build names it, as in with-wine.sh.
if [ -n "${BRIMEL_WINE_RUN:-}" ] && [ -f "$1" ]; then
  program=$(realpath "$1")
  shift
  set -- "$BRIMEL_WINE_RUN" "Z:${program//\//\\}" "$@"
fi
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
"$server" -k 2>/dev/null
"$server" -w 2>/dev/null
"$support/with-xvfb.sh" sh -c '
  xrandr --newmode 640x480_60 25.175 640 656 752 800 480 490 492 525 -hsync -vsync &&
    xrandr --addmode screen 640x480_60 || exit 1
  exec /usr/lib/wine/wine64 "$@"' sh "$@"
rc=$?
"$server" -k 2>/dev/null
"$server" -w 2>/dev/null
exit $rc
