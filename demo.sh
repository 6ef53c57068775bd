#!/usr/bin/env bash
# Installs what is missing, builds Brimel into build/ and runs the tile demo.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMEL_TESTS=OFF
cmake --build build -j"$(nproc)"
exec ./scripts/run-demo.sh build
