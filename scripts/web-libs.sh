#!/usr/bin/env bash
# Builds the static WebAssembly libraries that the browser build links, from
# Debian's source packages of zlib, libpng1.6, libjpeg-turbo, libogg,
# libvorbis and libsoxr, with Debian 12's Emscripten, and installs them:
#   <prefix>/lib/libz.a, libpng16.a (libpng.a links to it), libjpeg.a,
#                libogg.a, libvorbis.a, libvorbisfile.a, libvorbisenc.a,
#                libsoxr.a
#   <prefix>/include/zlib.h, zconf.h, png.h, pngconf.h, pnglibconf.h,
#                    jpeglib.h, jconfig.h, jmorecfg.h, jerror.h, ogg/,
#                    vorbis/, soxr.h
#   <prefix>/licenses/<package>-copyright.txt (Debian's), and each
#                     library's own licence as <package>-<file>.txt
# Every object is compiled with -pthread and -O2: the engine's web build
# shares its memory between threads, and wasm-ld takes no object built
# without the atomics and bulk memory features into such a program.
#
#   scripts/web-libs.sh [prefix]
#
# prefix: by default ${XDG_CACHE_HOME:-~/.cache}/brimel/web-libs/<key>, the
# key a hash of this script, of scripts/debian-source.sh and of emcc's
# version, so that a change of any of them builds anew. The last line
# printed is the prefix, alone:
#   set -o pipefail; prefix=$(scripts/web-libs.sh | tail -n 1)
#
# Does nothing but print it when every library, header and licence is there
# already; runs side by side take turns. The source packages are downloaded
# with apt-get into ${XDG_CACHE_HOME:-~/.cache}/brimel/vorbis-src, shared
# with scripts/vorbis-dlls.sh (scripts/debian-source.sh). One line per step;
# the full output, each compiler command among it, goes to
# <prefix>/web-libs.log.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
tool=web-libs
# shellcheck source=SCRIPTDIR/debian-source.sh
source "$repo/scripts/debian-source.sh"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/brimel/vorbis-src"

if ! command -v emcc >/dev/null || ! command -v emcmake >/dev/null || ! command -v emconfigure >/dev/null; then
  echo "$tool: no emcc, emcmake nor emconfigure on the PATH (Debian's package: emscripten)" >&2
  exit 1
fi
key=$({
  cat "$repo/scripts/web-libs.sh" "$repo/scripts/debian-source.sh"
  emcc --version | sed -n 1p
} | sha256sum | cut -c 1-16)
prefix=$(realpath -m "${1:-${XDG_CACHE_HOME:-$HOME/.cache}/brimel/web-libs/$key}")

# Debian's emcc runs parts of itself under node with modules (acorn among
# them) that Debian installs in /usr/share/nodejs, out of node's own search
# path: without it every link fails.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# The JavaScript this emcc writes loads its .wasm with fetch() wherever
# fetch() is defined, as it is in node 20, where it cannot read a file: a
# configure probe run under node would fail.
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"
flags="-pthread -O2"

libs=(libz.a libpng16.a libpng.a libjpeg.a libogg.a libvorbis.a libvorbisfile.a libvorbisenc.a libsoxr.a)
headers=(zlib.h zconf.h png.h pngconf.h pnglibconf.h jpeglib.h jconfig.h jmorecfg.h jerror.h
  ogg/ogg.h ogg/os_types.h ogg/config_types.h vorbis/codec.h vorbis/vorbisfile.h vorbis/vorbisenc.h soxr.h)
packages=(zlib libpng1.6 libjpeg-turbo libogg libvorbis libsoxr)
# Each library's own licence, "package:file".
own_licenses=(zlib:LICENSE libpng1.6:LICENSE libjpeg-turbo:LICENSE.md libjpeg-turbo:README.ijg
  libogg:COPYING libvorbis:COPYING libsoxr:COPYING.LGPL)
licenses=("${packages[@]/%/-copyright.txt}")
for l in "${own_licenses[@]}"; do
  licenses+=("${l%%:*}-${l#*:}.txt")
done

installed() {
  present "$prefix" "${libs[@]/#/lib/}" "${headers[@]/#/include/}" "${licenses[@]/#/licenses/}"
}

mkdir -p "$prefix" "$cache"
# Runs side by side take turns: on the prefix here, on the cache in sources.
exec 9>"$prefix/.web-libs.lock"
flock 9
if installed; then
  echo "$tool: $prefix is up to date"
  echo "$prefix"
  exit 0
fi

log="$prefix/web-libs.log"
: >"$log"
work="$prefix/build"
src="$work/src"
stage="$work/stage"
rm -rf "$work"
mkdir -p "$stage/include" "$stage/lib"
sources "${packages[@]}"

# emcmake cmake of a package, its build folder beside the others, with what
# every CMake build here takes. Without the emulator's option node 20 cannot
# run what CMake's checks build (fetch(), above); NDEBUG without CMake's -O3.
web_cmake() {
  local package=$1
  shift
  emcmake cmake -S "$src/$package" -B "$work/$package" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$flags" -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
    -DCMAKE_INSTALL_PREFIX="$stage" "$@"
}
# emconfigure ./configure of a package, built static in its own folder; no
# --host: this Emscripten's configure runs its probes under node.
web_configure() {
  cd "$src/$1"
  shift
  CFLAGS=$flags CXXFLAGS=$flags emconfigure ./configure --prefix="$stage" "$@"
  emmake make -j"$(nproc)" V=1
  emmake make install
}

build_zlib() {
  web_configure zlib --static
}
step "building zlib (configure, make)" build_zlib

# libpng with the zlib above, without its programs, and without its SSE code
# (this target's processor is "x86" to CMake).
build_png() {
  web_cmake libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON \
    -DZLIB_INCLUDE_DIR="$stage/include" -DZLIB_LIBRARY="$stage/lib/libz.a"
  cmake --build "$work/libpng1.6" -j"$(nproc)" -v
  cmake --install "$work/libpng1.6"
}
step "building libpng (CMake)" build_png

# libjpeg-turbo's library alone (its install step wants its programs too),
# without its assembly code.
build_jpeg() {
  web_cmake libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
  cmake --build "$work/libjpeg-turbo" -j"$(nproc)" -v --target jpeg-static
  cp "$src/libjpeg-turbo"/{jpeglib.h,jmorecfg.h,jerror.h} "$work/libjpeg-turbo/jconfig.h" "$stage/include/"
  cp "$work/libjpeg-turbo/libjpeg.a" "$stage/lib/"
}
step "building libjpeg-turbo (CMake)" build_jpeg

build_ogg() {
  web_configure libogg --disable-shared --enable-static
}
step "building libogg (configure, make)" build_ogg

# libvorbis with the libogg above, given by flags (the machine's own libogg
# is not for this target).
build_vorbis() {
  OGG_CFLAGS="-I$stage/include" OGG_LIBS="-L$stage/lib -logg" \
    web_configure libvorbis --disable-shared --enable-static --disable-docs --disable-examples
}
step "building libvorbis (configure, make)" build_vorbis

# libsoxr calls the callbacks of its plain transform through pointers whose
# types have other parameters than the functions. A native call does not
# mind; WebAssembly checks the type of each indirect call and traps ("null
# function or function signature mismatch", in the first soxr_delete). The
# functions get the parameters they are called with.
soxr_callbacks() {
  patch -d "$src/libsoxr" -p1 --forward --batch <<'EOF'
--- a/src/fft4g32.c
+++ b/src/fft4g32.c
@@ -9,11 +9,12 @@
 
 #if WITH_CR32
 #include "rdft_t.h"
-static void * null(void) {return 0;}
-static void forward (int length, void * setup, double * H) {lsx_safe_rdft_f(length,  1, H); (void)setup;}
-static void backward(int length, void * setup, double * H) {lsx_safe_rdft_f(length, -1, H); (void)setup;}
+static void * null(int length) {(void)length; return 0;}
+static void forward (int length, void * setup, double * H, void * scratch) {lsx_safe_rdft_f(length,  1, H); (void)setup; (void)scratch;}
+static void backward(int length, void * setup, double * H, void * scratch) {lsx_safe_rdft_f(length, -1, H); (void)setup; (void)scratch;}
 static int multiplier(void) {return 2;}
-static void nothing(void) {}
+static void nothing(void * setup) {(void)setup;}
+static void nothing4(int length, void * setup, void * H, void * scratch) {(void)length; (void)setup; (void)H; (void)scratch;}
 static int flags(void) {return 0;}
 
 fn_t _soxr_rdft32_cb[] = {
@@ -27,7 +28,7 @@
   (fn_t)_soxr_ordered_convolve_f,
   (fn_t)_soxr_ordered_partial_convolve_f,
   (fn_t)multiplier,
-  (fn_t)nothing,
+  (fn_t)nothing4,
   (fn_t)malloc,
   (fn_t)calloc,
   (fn_t)free,
--- a/src/fft4g64.c
+++ b/src/fft4g64.c
@@ -7,10 +7,11 @@
 #include "soxr-config.h"
 
 #if WITH_CR64
-static void * null(void) {return 0;}
-static void nothing(void) {}
-static void forward (int length, void * setup, double * H) {lsx_safe_rdft(length,  1, H); (void)setup;}
-static void backward(int length, void * setup, double * H) {lsx_safe_rdft(length, -1, H); (void)setup;}
+static void * null(int length) {(void)length; return 0;}
+static void nothing(void * setup) {(void)setup;}
+static void nothing4(int length, void * setup, void * H, void * scratch) {(void)length; (void)setup; (void)H; (void)scratch;}
+static void forward (int length, void * setup, double * H, void * scratch) {lsx_safe_rdft(length,  1, H); (void)setup; (void)scratch;}
+static void backward(int length, void * setup, double * H, void * scratch) {lsx_safe_rdft(length, -1, H); (void)setup; (void)scratch;}
 static int multiplier(void) {return 2;}
 static int flags(void) {return 0;}
 
@@ -26,7 +27,7 @@
   (fn_t)_soxr_ordered_convolve,
   (fn_t)_soxr_ordered_partial_convolve,
   (fn_t)multiplier,
-  (fn_t)nothing,
+  (fn_t)nothing4,
   (fn_t)malloc,
   (fn_t)calloc,
   (fn_t)free,
EOF
}
step "giving libsoxr's callbacks the types they are called with" soxr_callbacks

# libsoxr: the library alone (no tests, examples, OpenMP nor libsamplerate
# bindings), with its plain constant-rate engines: not its SIMD ones (SSE
# code), nor its variable-rate one, whose process callback returns an int
# where a function without result is called (the trap above); a request for
# it gets a constant-rate engine.
build_soxr() {
  web_cmake libsoxr -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF \
    -DWITH_LSR_BINDINGS=OFF -DWITH_CR32S=OFF -DWITH_CR64S=OFF -DWITH_VR32=OFF
  cmake --build "$work/libsoxr" -j"$(nproc)" -v
  cmake --install "$work/libsoxr"
}
step "building libsoxr (CMake)" build_soxr

# The headers and licences first, the libraries last, each put in place
# whole (put).
install_all() {
  mkdir -p "$prefix/lib" "$prefix/include" "$prefix/licenses"
  local f d p
  for d in ogg vorbis; do
    rm -rf "$prefix/include/$d"
    cp -r "$stage/include/$d" "$prefix/include/$d"
  done
  for f in "${headers[@]}"; do
    if [[ $f != */* ]]; then
      put "$stage/include/$f" "$prefix/include/$f"
    fi
  done
  for p in "${packages[@]}"; do
    put "$src/$p/debian/copyright" "$prefix/licenses/$p-copyright.txt"
  done
  for f in "${own_licenses[@]}"; do
    put "$src/${f%%:*}/${f#*:}" "$prefix/licenses/${f%%:*}-${f#*:}.txt"
  done
  for f in "${libs[@]}"; do
    if [ "$f" != libpng.a ]; then
      put "$stage/lib/$f" "$prefix/lib/$f"
    fi
  done
  ln -sfn libpng16.a "$prefix/lib/libpng.a"
}
step "installing into $prefix" install_all
rm -rf "$work"
installed || fail "files missing in $prefix"
echo "$tool: done: ${libs[*]} in $prefix/lib"
echo "$prefix"
