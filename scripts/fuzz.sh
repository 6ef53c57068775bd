#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (address and undefined
# behaviour sanitizers) and runs each for a bounded time.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#
# A target is tests/fuzz/<name>_fuzz.cpp; its "// fuzz-sources:" line names
# the engine units it links, an optional "// fuzz-libs:" line the pkg-config
# modules of the system libraries it needs. Seeds come from tests/fuzz/corpus/<name>/ and
# stay untouched: new inputs go to build-fuzz/corpus/<name>/, crashes to
# build-fuzz/crashes/. The exit status is non-zero when a target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do
    n=$(basename "$f" .cpp)
    targets+=("${n%_fuzz}")
  done
fi
CXX=${FUZZ_CXX:-clang++}
out=build-fuzz
mkdir -p "$out/crashes"
status=0
for t in "${targets[@]}"; do
  src=tests/fuzz/${t}_fuzz.cpp
  read -r -a units <<<"$(sed -n 's#^// fuzz-sources:##p' "$src")"
  read -r -a modules <<<"$(sed -n 's#^// fuzz-libs:##p' "$src")"
  libs=()
  if [ ${#modules[@]} -gt 0 ]; then read -r -a libs <<<"$(pkg-config --cflags --libs "${modules[@]}")"; fi
  echo "== $t: building"
  "$CXX" -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -I. -Iinclude -Iplatform/sdl "$src" "${units[@]}" "${libs[@]}" \
    -o "$out/${t}_fuzz"
  mkdir -p "$out/corpus/$t"
  echo "== $t: running for ${seconds}s"
  if ! "$out/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$out/crashes/${t}-" "$out/corpus/$t" "tests/fuzz/corpus/$t"; then
    echo "== $t: FAILED (see $out/crashes/)"
    status=1
  fi
done
exit $status
