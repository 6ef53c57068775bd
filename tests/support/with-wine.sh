#!/usr/bin/env bash
# Runs a Windows program under Wine on a private virtual X display (see
# with-xvfb.sh). Every run shares one Wine prefix, made on first use:
# BRIMEL_WINEPREFIX, default ~/.cache/brimel/wine. The folders named in
# BRIMEL_WINE_PATH (Windows paths, ';'-separated) are searched for DLLs.
#
#   with-wine.sh program.exe [args...]   the program under Wine
#   with-wine.sh --host command [args...]
#     a command of the build machine itself (a driver that starts Windows
#     programs and watches them from outside): the same display and Wine
#     settings, Wine's loader named in BRIMEL_WINE_LOADER.
#
# With BRIMEL_WINE_RUN naming the build's wine_run.exe (the test build sets
# it), a program given by its Unix path runs through it, and the exit status
# is the code Windows gives for the program (see wine_run.cpp for why).
set -u
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="${BRIMEL_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/brimel/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer at the first start, and no crash debugger: a
# program that dies of a fault ends at once, as without a debugger on Windows.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
[ -n "${BRIMEL_WINE_PATH:-}" ] && export WINEPATH="$BRIMEL_WINE_PATH"
mkdir -p "$(dirname "$WINEPREFIX")"
loader=/usr/lib/wine/wine64
export BRIMEL_WINE_LOADER="$loader"
if [ "${1:-}" = --host ]; then
  shift
  exec "$here/with-xvfb.sh" "$@"
fi
program=$1
shift
# A program given by its Unix path: Wine takes it as it is, or runs it
# through wine_run.exe (Wine shows the machine's root as drive Z:).
if [ -n "${BRIMEL_WINE_RUN:-}" ] && [ -f "$program" ]; then
  path=$(realpath "$program")
  set -- "$BRIMEL_WINE_RUN" "Z:${path//\//\\}" "$@"
else
  set -- "$program" "$@"
fi
"$here/with-xvfb.sh" "$loader" "$@"
rc=$?
# Wine's own messages are off: a program that ends before it could say why
# still leaves its status in the test's output.
[ "$rc" = 0 ] || echo "with-wine: $program ended with status $rc" >&2
exit "$rc"
