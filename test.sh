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
# The suite and the benchmarks are asked for by name, so a build folder
# configured without them gets them back; no test run at all is a failure.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMEL_TESTS=ON -DBRIMEL_BENCH=ON
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@") | tee build/ctest-summary.log
[ "${PIPESTATUS[0]}" = 0 ]
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' build/ctest-summary.log | tail -n 1)
if [ "${total:-0}" = 0 ]; then
  echo "test.sh: no test ran" >&2
  exit 1
fi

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
echo "test.sh: $total passed, 0 failed"
