#!/usr/bin/env bash
# check-install.sh <engine build dir> <consumer source dir>
set -euo pipefail
build="$1"; consumer="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null

# 1. find_package(Brimel) with the namespaced targets.
cmake -S "$consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
(cd "$work" && "$work/cmake-build/consumer" > out-cmake.txt)
grep -qx "Brimel 0.72" "$work/out-cmake.txt"
grep -q '"Brimel 0.72" log close' "$work/log.txt"
test "$(nm -D --defined-only "$work/cmake-build/consumer" | grep -c 'Based on Brimel')" = 1

# 2. pkg-config.
rm -f "$work/log.txt"
PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" \
  sh -c "c++ -std=c++20 '$consumer/main.cpp' -o '$work/pc-consumer' \$(pkg-config --cflags --libs brimel)"
(cd "$work" && "$work/pc-consumer" > out-pc.txt)
grep -qx "Brimel 0.72" "$work/out-pc.txt"
grep -q '"Brimel 0.72" log close' "$work/log.txt"
echo "installed package and pkg-config file both build a working program"
