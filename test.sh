#!/usr/bin/env bash
# Installs what is missing, builds Brimel into build/ and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)" "$@"

# Fuzzing: each target of tests/fuzz is built with clang and runs FUZZ_SECONDS
# (default 25; 0 skips) from its seeds; about two and a half minutes in all.
cd ..
if [ "${FUZZ_SECONDS:-25}" != 0 ]; then ./scripts/fuzz.sh "${FUZZ_SECONDS:-25}"; fi
