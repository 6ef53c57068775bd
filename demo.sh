#!/usr/bin/env bash
# Installs what is missing, builds the tile demo into build/ and runs it.
# Only the demo is built; the build folder's other settings (the test suite,
# the benchmarks) stay as ./test.sh or the user left them. The configure and
# build output goes to build/demo-build.log and is shown when the build fails.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
mkdir -p build
log=build/demo-build.log
echo "Building the demo into build/ (log: $log)"
if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build -j"$(nproc)" --target brimel_demo; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "demo.sh: the build failed (log: $log)" >&2
  exit 1
fi
exec ./scripts/run-demo.sh build
