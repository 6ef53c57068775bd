#!/usr/bin/env bash
# Installs what is missing, builds the tile demo into build/ and runs it.
# Only the demo is built; the build folder's other settings (the test suite,
# the benchmarks) stay as ./test.sh or the user left them.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target brimel_demo
exec ./scripts/run-demo.sh build
