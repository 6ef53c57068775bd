#!/usr/bin/env bash
# The browser build: installs what is missing, builds the libraries the
# engine links from Debian's sources (scripts/web-libs.sh: once, then from
# its cache), builds Brimel with Emscripten into build-web/ (the demo's page
# build-web/demo/test.html, the examples' pages, the web suite's programs),
# and runs the web suite in headless Chromium. Arguments go to ctest (for
# example -R web_demo).
#
# The pages need a server that makes them cross-origin isolated (the
# engine's threads share memory): scripts/serve-web.py build-web serves them.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh web
libs=$(./scripts/web-libs.sh | tail -n 1)
# Debian's Emscripten runs its tools under Node.js, which must find the
# packaged modules; configure probes run under Node.js too.
export NODE_PATH=/usr/share/nodejs
node=$(command -v node)
mkdir -p build-web
if ! emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DBRIMEL_TESTS=ON -DBRIMEL_BENCH=ON \
    -DBRIMEL_WEB_LIBS="$libs" "-DCMAKE_CROSSCOMPILING_EMULATOR=$node;--no-experimental-fetch" \
    >build-web/configure.log 2>&1; then
  cat build-web/configure.log >&2
  exit 1
fi
cmake --build build-web -j"$(nproc)"
(cd build-web && ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@") | tee build-web/ctest-summary.log
[ "${PIPESTATUS[0]}" = 0 ]
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' build-web/ctest-summary.log | tail -n 1)
if [ "${total:-0}" = 0 ]; then
  echo "web.sh: no test ran" >&2
  exit 1
fi
echo "web.sh: $total passed, 0 failed; the demo is build-web/demo/test.html (scripts/serve-web.py build-web serves it)"
