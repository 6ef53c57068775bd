#!/usr/bin/env bash
# check-sdk.sh: the Windows SDK archive (scripts/windows-sdk.sh) on its own.
# Makes the archive of a Windows build, unpacks it into a temporary folder
# and from then on uses that folder alone (and the build machine's compilers
# and Wine), as a programmer who got the archive would.
#
#   check-sdk.sh mingw <build dir> <version> <MinGW g++> <objdump>
#     the examples, each run from its folder; an outside program (consumer/)
#     built with CMake through find_package(Brimel) and with the g++ command
#     line of the SDK's README, each run under Wine
#   check-sdk.sh msvc <build dir> <version> <clang++> <lld-link> <MinGW's libkernel32.a>
#     a program of Microsoft's C++ ABI (msvc-abi/) built against the SDK,
#     run under Wine
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
wine="$repo/tests/support/with-wine.sh"
kind=$1 build=$(realpath "$2") version=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-sdk: $*" >&2
  exit 1
}

"$repo/scripts/windows-sdk.sh" "$build" "$work/sdk.zip" >/dev/null
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/sdk.zip")
name="brimel-sdk-$version-win64"
[ "$(ls -A "$work/unpacked")" = "$name" ] || fail "the archive holds $(ls -A "$work/unpacked"), not the one folder $name"
sdk="$work/unpacked/$name"
# The package and the programs find their files from where they lie: no
# file names a folder of the machine that made them.
if grep -rlF -e "$repo" -e "$build" "$sdk"; then
  fail "the files above name $repo or $build"
fi

# run <folder> <program> [args]: runs a Windows program from its folder,
# standard output into out.txt there. No DLL folder is added to Wine's path:
# the program has the DLLs beside it, or none.
run() {
  local dir=$1 exe=$2 status=0
  shift 2
  (cd "$dir" && "$wine" "./$exe" "$@" >out.txt 2>err.txt) || status=$?
  [ "$status" = 0 ] || fail "$dir/$exe exited with status $status: $(cat "$dir/out.txt" "$dir/err.txt")"
}

# ends_engine <folder> <line>: the log of a program run there has the line,
# and the engine's close line last.
ends_engine() {
  grep -qF "$2" "$1/log.txt" || fail "no line \"$2\" in $1/log.txt"
  [[ "$(tail -n 1 "$1/log.txt" | tr -d '\r')" == *"\"Brimel $version\" log close" ]] ||
    fail "the last line of $1/log.txt is not its close line: $(tail -n 1 "$1/log.txt")"
}

case "$kind" in
mingw)
  cxx=$1 objdump=$2
  # The SDK's own programs: each folder has every DLL of bin/, and each
  # example draws two frames there, saves the last and ends.
  for dir in "$sdk/demo" "$sdk"/examples/*/; do
    for dll in "$sdk"/bin/*.dll; do
      cmp -s "$dll" "$dir/$(basename "$dll")" || fail "$dir lacks $(basename "$dll") of bin/"
    done
  done
  for f in test.exe pattern.bmp; do
    [ -s "$sdk/demo/$f" ] || fail "no demo/$f"
  done
  for exe in "$build"/examples/*/*.exe; do
    example=$(basename "$exe" .exe)
    dir="$sdk/examples/$example"
    BRIMEL_EXAMPLE_FRAMES=2 run "$dir" "$example.exe"
    [ -s "$dir/screenshot.bmp" ] || fail "examples/$example saved no screenshot"
    ends_engine "$dir" "Engine  : Main Loop stop"
  done
  [ -n "${example:-}" ] || fail "the build has no examples"

  # program <folder>: the outside program, built in <folder>: it printed the
  # version, logged its line and carries the marker of the entry unit.
  program() {
    run "$1" consumer.exe
    [ "$(tr -d '\r' <"$1/out.txt")" = "Brimel $version" ] || fail "$1/consumer.exe printed: $(cat "$1/out.txt")"
    ends_engine "$1" "consumer ran"
    [ "$("$objdump" -p "$1/consumer.exe" | grep -c '<<< Based on Brimel >>>')" = 1 ] ||
      fail "$1/consumer.exe does not export the marker"
  }
  # CMake: the package, and brimel_runtime() for the DLLs. The toolchain
  # file looks for packages under its MinGW root, so the SDK is a root too.
  cmake -S "$here/consumer" -B "$work/cmake" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
    -DCMAKE_PREFIX_PATH="$sdk" -DCMAKE_FIND_ROOT_PATH="$sdk" >"$work/cmake.log" 2>&1 ||
    fail "configuring against the SDK failed: $(cat "$work/cmake.log")"
  cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 || fail "building failed: $(cat "$work/cmake.log")"
  program "$work/cmake"
  # The command line, and the DLLs copied by hand.
  mkdir "$work/gxx"
  "$cxx" -std=c++17 -I"$sdk/include" "$here/consumer/main.cpp" -o "$work/gxx/consumer.exe" \
    -Wl,--wrap=main -L"$sdk/lib" -lbrimel_entry -lbrimel -lopengl32 -lglu32 -static
  cp "$sdk"/bin/*.dll "$work/gxx/"
  program "$work/gxx"
  echo "the SDK's programs run from their folders; an outside program built against it with CMake and with g++ runs"
  ;;
msvc)
  clangxx=$1 lld=$2 kernel32=$3
  dir="$work/msvc"
  # There is no Microsoft C++ library here; of it the header needs
  # <cstdint> alone, which the compiler's own stdint.h stands in for.
  mkdir -p "$dir/shim"
  printf '#pragma once\n#include <stdint.h>\n' >"$dir/shim/cstdint"
  "$clangxx" --target=x86_64-pc-windows-msvc -std=c++14 -O2 -ffreestanding -fno-builtin \
    -Wall -Wextra -I"$dir/shim" -I"$sdk/include" -DBRIMEL_VERSION_TEXT="\"Brimel $version\"" \
    -c "$here/msvc-abi/main.cpp" -o "$dir/main.obj"
  "$lld" /nologo /entry:start /subsystem:console /nodefaultlib /out:"$dir/msvc-abi.exe" \
    "$dir/main.obj" "$sdk/lib/brimel.lib" "$kernel32"
  cp "$sdk"/bin/*.dll "$dir/"
  run "$dir" msvc-abi.exe
  [ "$(tr -d '\r' <"$dir/out.txt")" = "every check passed" ] || fail "msvc-abi.exe: $(cat "$dir/out.txt")"
  ends_engine "$dir" "msvc program ran"
  echo "a program of Microsoft's C++ ABI links the SDK's import library and calls the engine right"
  ;;
*)
  fail "no such check: $kind"
  ;;
esac
