#!/usr/bin/env bash
# Installs what is missing, builds Brimel into build/ and runs the whole test
# suite, then the fuzzers for a bounded time (FUZZ_SECONDS per target, default
# 25; 0 skips them). On CI (CI=true) or when BRIMEL_SANITIZERS=1 it also runs
# the suite under the sanitizers (scripts/sanitize.sh: build-asan and
# build-tsan); BRIMEL_SANITIZERS=0 skips them. They take several times as long
# as the normal run, so a local run leaves them out unless asked.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)" "$@") | tee build/ctest-summary.log
[ "${PIPESTATUS[0]}" = 0 ]

sanitizers=${BRIMEL_SANITIZERS:-}
if [ -z "$sanitizers" ]; then
  if [ "${CI:-}" = true ]; then sanitizers=1; else sanitizers=0; fi
fi
if [ "$sanitizers" = 1 ]; then
  ./scripts/sanitize.sh
fi

# Fuzzing: each target of tests/fuzz is built with clang and runs from its seeds.
if [ "${FUZZ_SECONDS:-25}" != 0 ]; then ./scripts/fuzz.sh "${FUZZ_SECONDS:-25}"; fi

# The normal suite's count, last, for whoever reads only the closing line.
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' build/ctest-summary.log | tail -n 1)
echo "test.sh: ${total:-0} passed, 0 failed"
