#!/usr/bin/env bash
# Installs what is missing, builds Brimel into build/ and runs the whole test suite.
# Then, on CI (CI=true) or when BRIMEL_SANITIZERS=1, runs it again under the
# sanitizers (scripts/sanitize.sh: build-asan and build-tsan); BRIMEL_SANITIZERS=0
# skips them. They take several times as long as the normal run, so a local run
# leaves them out unless asked.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)" "$@")
sanitizers=${BRIMEL_SANITIZERS:-}
if [ -z "$sanitizers" ]; then
  if [ "${CI:-}" = true ]; then sanitizers=1; else sanitizers=0; fi
fi
if [ "$sanitizers" = 1 ]; then
  ./scripts/sanitize.sh
fi
