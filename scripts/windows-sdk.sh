#!/usr/bin/env bash
# The Windows SDK: packs a finished Windows build (scripts/windows.sh) into
# one zip archive that a Windows programmer uses on its own.
#
#   scripts/windows-sdk.sh [build dir] [archive]
#     build dir: build-win/ by default
#     archive:   <build dir>/brimel-sdk-<version>-win64.zip by default
#
# The archive holds one folder, brimel-sdk-<version>-win64/:
#   include/brimel.h
#   bin/brimel.dll             the engine (and the Ogg Vorbis DLLs, when the
#                              build names them in BRIMEL_VORBIS_DLL_DIR)
#   lib/brimel.lib             import library (GNU ld's; MinGW and MSVC link it)
#   lib/brimel.def             the DLL's exports, for lib.exe
#   lib/libbrimel_entry.a      the entry unit (MinGW)
#   lib/cmake/Brimel/          the CMake package: Brimel::brimel, Brimel::entry,
#                              brimel_runtime(<target>)
#   licenses/                  the Ogg Vorbis licences, with their DLLs
#   demo/                      test.exe, pattern.bmp and the DLLs
#   examples/<name>/           each example, its data and the DLLs
#   README.md                  building with MinGW and with MSVC
# Everything but the folder's own name is relative: it may be unpacked
# anywhere. The programs and the DLL are stripped of their debug data.
# Prints the archive's path.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$repo/build-win}")
cache="$build/CMakeCache.txt"
[ -f "$cache" ] || { echo "windows-sdk: no CMake build in $build" >&2; exit 1; }
cached() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
strip=$(cached CMAKE_STRIP)

# The installation, into a stage folder of its own (runs side by side do not
# meet), removed at the end.
work=$(mktemp -d "$build/sdk-stage.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/stage" --strip >"$work/install.log"
version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$work/stage/lib/cmake/Brimel/BrimelConfigVersion.cmake")
[ -n "$version" ] || { echo "windows-sdk: no version in the installed package" >&2; exit 1; }
name="brimel-sdk-$version-win64"
sdk="$work/$name"
mv "$work/stage" "$sdk"
# The entry unit's objects keep their debug data, which names the build
# machine's folders; the linker needs none of it.
"$strip" --strip-debug "$sdk/lib/libbrimel_entry.a"

# The DLLs loaded at run time (Ogg Vorbis, libsoxr), with their licences:
# BRIMEL_VORBIS_DLL_DIR names the folder of the DLLs, or the one above it
# that holds bin/ and licenses/.
vorbis=$(cached BRIMEL_VORBIS_DLL_DIR)
if [ -n "$vorbis" ] && [ -d "$vorbis" ]; then
  dlls="$vorbis" licenses="$vorbis/../licenses"
  if [ -d "$vorbis/bin" ]; then
    dlls="$vorbis/bin" licenses="$vorbis/licenses"
  fi
  if compgen -G "$dlls/*.dll" >/dev/null; then
    if ! compgen -G "$licenses/*" >/dev/null; then
      echo "windows-sdk: the DLLs in $dlls come without licences ($licenses)" >&2
      exit 1
    fi
    cp "$dlls"/*.dll "$sdk/bin/"
    mkdir -p "$sdk/licenses"
    cp "$licenses"/* "$sdk/licenses/"
  fi
fi

# program <file> <folder> [data...]: a program of the build with its data
# files and every DLL of bin/, so it runs from its folder.
program() {
  local exe=$1 dest=$2
  shift 2
  mkdir -p "$dest"
  "$strip" -o "$dest/$(basename "$exe")" "$exe"
  cp "$@" "$sdk"/bin/*.dll "$dest/"
}
program "$build/demo/test.exe" "$sdk/demo" "$build/demo/pattern.bmp"
# The examples: each program with the data made for it at build time (the
# sound example's music.ogg).
for dir in "$build"/examples/*/; do
  example=$(basename "$dir")
  [ -f "$dir/$example.exe" ] || continue
  data=()
  for f in "$dir"/*.ogg; do
    [ -f "$f" ] && data+=("$f")
  done
  program "$dir/$example.exe" "$sdk/examples/$example" ${data[@]+"${data[@]}"}
done
sed "s/@BRIMEL_VERSION@/$version/g" "$repo/sdk/README.md" >"$sdk/README.md"

archive=$(realpath -m "${2:-$build/$name.zip}")
rm -f "$archive"
(cd "$work" && cmake -E tar cf "$archive" --format=zip "$name")
echo "$archive"
