#!/usr/bin/env bash
# Installs the Debian packages Brimel needs to build, test and run its demo
# (`scripts/deps.sh`), to cross-build it for Windows and run that build
# under Wine (`scripts/deps.sh windows`), or to build it for the browser and
# run that build in headless Chromium (`scripts/deps.sh web`). Safe to run
# repeatedly: only missing packages are installed.
set -euo pipefail

# libsdl2-mixer-dev: the bare reference of the mixing benchmark (bench/sound).
# llvm brings llvm-symbolizer: without it sanitizer reports have no names,
# and the fuzzers' and sanitizers' suppressions, which match names, miss.
BRIMEL_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libfluidsynth-dev libsndfile1-dev libopenmpt-dev libsoxr-dev
  libsdl2-mixer-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libvorbis-dev libvorbisfile3
  timgm6mb-soundfont
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-xserver-utils x11-utils imagemagick xfonts-base
  sox vorbis-tools lame flac python3
  clang libclang-rt-14-dev llvm
)

if [ "${1:-}" = windows ]; then
  # scripts/vorbis-dlls.sh: apt-get source with Debian's archive key, xz
  # tarballs, Debian's patches, libvorbis's configure and make;
  # libvorbisfile3 (with libvorbis-dev) decodes the tests' reference.
  # fonts-wine: Wine's own fonts, a bitmap face among them that the glyph
  # tests load (only a recommendation of Wine's, so never there by itself).
  # The GStreamer plugins: Wine's Media Foundation decodes music through
  # them (WAV, FLAC, Ogg and MP3). libsoxr-dev: the resampler's header (the
  # DLL is built from Debian's source, with the Ogg Vorbis ones).
  BRIMEL_PACKAGES=(
    build-essential cmake g++-mingw-w64-x86-64 wine64 fonts-wine
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-libav
    googletest libvorbis-dev libvorbisfile3 libsoxr-dev
    debian-archive-keyring xz-utils patch make
    xvfb xdotool x11-xserver-utils imagemagick python3
    clang lld
  )
fi

if [ "${1:-}" = web ]; then
  # scripts/web-libs.sh: Debian's source packages (as for the Windows DLLs),
  # built with Emscripten's CMake and configure. The web suite: Python and
  # Debian's headless Chromium (its own package, without the hundred
  # recommended ones), with fonts-liberation for the fonts pages name;
  # googletest for the engine's unit tests, built for WebAssembly.
  BRIMEL_PACKAGES=(
    build-essential cmake emscripten
    debian-archive-keyring xz-utils patch make
    chromium-headless-shell fonts-liberation python3 sox googletest
  )
fi

missing=()
for p in "${BRIMEL_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# The package manager's own progress (hundreds of lines) goes to a log under
# the build folder; it is shown only when the install fails.
cd "$(dirname "$0")/.."
if [ "${1:-}" = windows ]; then
  log=build-win/deps.log
  echo "Installing ${#missing[@]} packages for the Windows build and its suite under Wine (mingw-w64, Wine, Xvfb, ...)"
elif [ "${1:-}" = web ]; then
  log=build-web/deps.log
  echo "Installing ${#missing[@]} packages for the browser build and its suite (Emscripten, headless Chromium, ...)"
else
  log=build/deps.log
  echo "Installing ${#missing[@]} packages to build Brimel and run its demo and tests (compilers, SDL2, FreeType, Mesa, Xvfb, ...)"
fi
mkdir -p "$(dirname "$log")"
echo "  ${missing[*]}" | fold -s -w 100 | sed "s/ *$//" | sed '2,$s/^/  /'
echo "  (full output: $log)"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another install running at the same time (./demo.sh and ./test.sh started
# together) holds the package lock: wait for it instead of failing.
apt=(apt-get -o DPkg::Lock::Timeout=600)
if ! { $SUDO "${apt[@]}" update &&
       $SUDO "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1 </dev/null; then
  cat "$log" >&2
  echo "deps.sh: installing the packages failed (log: $log)" >&2
  exit 1
fi
