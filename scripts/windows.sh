#!/usr/bin/env bash
# The Windows build: installs what is missing, cross-builds Brimel with
# mingw-w64 into build-win/ (brimel.dll with its import library brimel.lib,
# the entry unit, the demo test.exe, the examples, the tests and the bare
# reference of the demo's benchmark; the Ogg Vorbis DLLs, built from
# Debian's sources into build-win/vorbis/, beside the demo), and runs the
# Windows test suite under Wine, each test program on a private Xvfb display.
# Arguments go to ctest (for example -R win32_window).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh windows
# The Ogg Vorbis DLLs (built once; later runs find them there) go beside the
# demo and the test that decodes with them.
./scripts/vorbis-dlls.sh build-win/vorbis
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMEL_TESTS=ON -DBRIMEL_BENCH=ON \
  -DBRIMEL_VORBIS_DLL_DIR="$PWD/build-win/vorbis/bin"
cmake --build build-win -j"$(nproc)"
# Wine's prefix is made once, before test programs start side by side, and
# its server stays up for the whole run: started afresh for every program it
# would cost each test case several seconds. The server starts first: one
# that wineboot left behind would refuse a second for a few seconds. A
# server already serving the prefix (another run's) is used as it is, and
# left running at the end.
export WINEPREFIX="${BRIMEL_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/brimel/wine}"
mkdir -p "$(dirname "$WINEPREFIX")"
if /usr/lib/wine/wineserver64 -p 2>/dev/null; then
  trap '/usr/lib/wine/wineserver64 -k 2>/dev/null || true' EXIT
fi
tests/support/with-wine.sh wineboot --init
(cd build-win && ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@") | tee build-win/ctest-summary.log
[ "${PIPESTATUS[0]}" = 0 ]
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' build-win/ctest-summary.log | tail -n 1)
if [ "${total:-0}" = 0 ]; then
  echo "windows.sh: no test ran" >&2
  exit 1
fi
# The build passed its suite: the SDK archive a Windows programmer uses on
# its own, build-win/brimel-sdk-<version>-win64.zip (scripts/windows-sdk.sh).
sdk=$(./scripts/windows-sdk.sh build-win)
echo "windows.sh: $total passed, 0 failed; the demo is build-win/demo/test.exe, the SDK ${sdk#"$PWD"/}"
