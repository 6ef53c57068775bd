#!/usr/bin/env bash
# Builds the DLLs that the Windows build loads at run time: the Ogg Vorbis
# decoder (libvorbisfile-3.dll, with the libvorbis-0.dll and libogg.dll it
# needs) and the resampler of decoded music (libsoxr.dll), from Debian's
# source packages of libogg, libvorbis and libsoxr, with the mingw-w64 cross
# compilers, and installs them with their licences:
#   <prefix>/bin/libogg.dll, libvorbis-0.dll, libvorbisfile-3.dll, libsoxr.dll
#   <prefix>/include/ogg/, <prefix>/include/vorbis/
#   <prefix>/licenses/libogg-COPYING.txt, libogg-copyright.txt (Debian's),
#                     libvorbis-COPYING.txt, libvorbis-copyright.txt,
#                     libsoxr-COPYING.txt, libsoxr-copyright.txt
# The DLLs need no MinGW runtime DLL: they import system DLLs and each other
# only, which is checked before they are installed.
#
#   scripts/vorbis-dlls.sh [prefix]      prefix: build-win/vorbis by default
#
# Does nothing when the DLLs and licences are there already. The source
# packages are downloaded with apt-get into
# ${XDG_CACHE_HOME:-~/.cache}/brimel/vorbis-src, through an apt state of
# their own there (the machine's apt configuration is left alone), and
# reused from there by every later run and every clone, as long as each
# file matches the SHA-256 sum its .dsc gives (scripts/debian-source.sh).
# One line per step; the full output goes to <prefix>/vorbis-dlls.log.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
tool=vorbis-dlls
# shellcheck source=SCRIPTDIR/debian-source.sh
source "$repo/scripts/debian-source.sh"
prefix=$(realpath -m "${1:-$repo/build-win/vorbis}")
cache="${XDG_CACHE_HOME:-$HOME/.cache}/brimel/vorbis-src"
host=x86_64-w64-mingw32
dlls=(libogg.dll libvorbis-0.dll libvorbisfile-3.dll libsoxr.dll)
licenses=(libogg-COPYING.txt libogg-copyright.txt libvorbis-COPYING.txt libvorbis-copyright.txt
  libsoxr-COPYING.txt libsoxr-copyright.txt)
# What the DLLs may import besides each other.
system_dlls=(kernel32.dll msvcrt.dll)

installed() {
  present "$prefix" "${dlls[@]/#/bin/}" "${licenses[@]/#/licenses/}"
}

mkdir -p "$prefix" "$cache"
# Runs side by side take turns: on the prefix, and on the cache.
exec 9>"$prefix/.vorbis-dlls.lock"
flock 9
if installed; then
  echo "vorbis-dlls: $prefix is up to date"
  exit 0
fi

log="$prefix/vorbis-dlls.log"
: >"$log"
work="$prefix/build"
src="$work/src"
stage="$work/stage"
rm -rf "$work"
mkdir -p "$stage"
sources libogg libvorbis libsoxr

# libogg's export list names the DLL "ogg.dll", the name its MSVC build gets,
# and that name is what libvorbis would import; its CMake build with MinGW
# names the file libogg.dll. The file's name is given to the list too.
ogg_def() {
  if ! grep -qx 'LIBRARY ogg' "$src/libogg/win32/ogg.def"; then
    echo "no line 'LIBRARY ogg' in win32/ogg.def"
    return 1
  fi
  sed -i 's/^LIBRARY ogg$/LIBRARY libogg/' "$src/libogg/win32/ogg.def"
}
step "naming libogg.dll in libogg's export list" ogg_def

build_ogg() {
  cmake -S "$src/libogg" -B "$work/libogg" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF \
    -DCMAKE_INSTALL_PREFIX="$stage"
  cmake --build "$work/libogg" -j"$(nproc)"
  cmake --install "$work/libogg"
}
step "building libogg (CMake)" build_ogg

# libvorbis's own CMake build cannot link its DLLs with MinGW (its export
# lists are not in a form MinGW's linker reads); its autotools build can.
# libogg is found in the stage folder by the flags given (with pkg-config)
# or by the prefix (without it).
build_vorbis() {
  cd "$src/libvorbis"
  OGG_CFLAGS="-I$stage/include" OGG_LIBS="-L$stage/lib -logg" LDFLAGS=-static-libgcc \
    ./configure --host=$host --prefix="$stage" --disable-static --disable-docs --disable-examples
  make -j"$(nproc)"
  make install
}
step "building libvorbis (configure, make)" build_vorbis

# libsoxr: the library alone (no tests, examples, OpenMP nor libsamplerate
# bindings), linked with libgcc statically as the others.
build_soxr() {
  cmake -S "$src/libsoxr" -B "$work/libsoxr" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF -DCMAKE_SHARED_LINKER_FLAGS=-static-libgcc \
    -DCMAKE_INSTALL_PREFIX="$stage"
  cmake --build "$work/libsoxr" -j"$(nproc)"
  cmake --install "$work/libsoxr"
}
step "building libsoxr (CMake)" build_soxr

check_imports() {
  local dll name known=" ${system_dlls[*],,} ${dlls[*],,} "
  for dll in "${dlls[@]}"; do
    $host-objdump -p "$stage/bin/$dll" >"$work/$dll.headers"
    # (DLL names have no spaces.)
    # shellcheck disable=SC2013
    for name in $(sed -n 's/^[[:space:]]*DLL Name: //p' "$work/$dll.headers"); do
      echo "$dll imports $name"
      if [[ $known != *" ${name,,} "* ]]; then
        echo "$dll imports $name, neither a system DLL nor one of ${dlls[*]}"
        return 1
      fi
    done
  done
}
step "checking the DLLs' imports" check_imports

# Each file is written beside its place and renamed into it, the DLLs last:
# a run stopped half way leaves no file that looks whole but is not.
install_all() {
  mkdir -p "$prefix/bin" "$prefix/include" "$prefix/licenses"
  local p d
  for d in ogg vorbis; do
    rm -rf "$prefix/include/$d"
    cp -r "$stage/include/$d" "$prefix/include/$d"
  done
  put "$src/libogg/COPYING" "$prefix/licenses/libogg-COPYING.txt"
  put "$src/libvorbis/COPYING" "$prefix/licenses/libvorbis-COPYING.txt"
  put "$src/libsoxr/COPYING.LGPL" "$prefix/licenses/libsoxr-COPYING.txt"
  for p in libogg libvorbis libsoxr; do
    put "$src/$p/debian/copyright" "$prefix/licenses/$p-copyright.txt"
  done
  for d in "${dlls[@]}"; do
    $host-strip --strip-unneeded -o "$prefix/bin/$d.part" "$stage/bin/$d"
    mv -f "$prefix/bin/$d.part" "$prefix/bin/$d"
  done
}
step "installing into $prefix" install_all
rm -rf "$work"
installed || fail "files missing in $prefix"
echo "vorbis-dlls: done: ${dlls[*]} in $prefix/bin"
