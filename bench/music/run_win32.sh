#!/usr/bin/env bash
# Onset and seams of music on Windows: music_timing.exe (music_timing.cpp,
# the program Linux runs) under Wine with the stream recorded
# (tests/win32/with-audio-files.sh), with the load average around it.
#
#   bench/music/run_win32.sh [Windows build, default build-win] [plays per onset case, default 5]
#
# The build is a cross build with the tests and benchmarks on and the Ogg
# Vorbis and libsoxr DLLs (see bench/sound/run_win32.sh):
#   cmake --build build-win -j2 --target music_timing
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
program="$(cd "${1:-$root/build-win}" && pwd)/bench/music/music_timing.exe"
plays="${2:-5}"
for f in "$program" "$(dirname "$program")/libvorbisfile-3.dll" "$(dirname "$program")/libsoxr.dll"; do
  if [ ! -f "$f" ]; then
    echo "run_win32.sh: $f is missing (a cross build with -DBRIMEL_TESTS=ON -DBRIMEL_BENCH=ON and BRIMEL_VORBIS_DLL_DIR)" >&2
    exit 1
  fi
done
# No wineboot first: a window opened in the seconds after it fails (Wine's
# desktop process is still bound to wineboot's display, gone by then).
echo "load average (1, 5, 15 minutes) at the start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
# The ALSA and X lines Wine leaves on the error output (no MIDI sequencer, the
# display going) are not the program's.
"$root/tests/win32/with-audio-files.sh" "$root/tests/support/with-wine.sh" "$program" "$plays" \
  2> >(grep -v -e '^ALSA lib seq' -e '^X connection' >&2) | tr -d '\r'
echo "load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
