#!/usr/bin/env bash
# The Windows build's tile demo (test.exe) against the bare Win32 + WGL
# reference (bench_demo_bare.exe), both under Wine, interleaved on one
# private virtual display: frames per second, and start-up to the first
# presented frame.
#
#   bench/demo/run_win32.sh [build dir, default build-win] [rounds, default 6] [seconds per run, default 8]
#
# The build dir is a cross build with the benchmarks on:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DBRIMEL_BENCH=ON
#   cmake --build build-win -j2
#
# Each round runs both programs (alternating which goes first) after one
# warm-up run of each that counts for nothing. Frames per second: every run's
# per-second frame counts after its first two are pooled, and the medians of
# the two pools give the ratio demo / bare. Start-up: first_frame (a host
# program, first_frame.c, built here) starts the Wine loader with the program
# and times it from that moment to the first frame of tiles on the screen;
# the median per program gives the ratio. The runs use a Wine prefix of their
# own with one wineserver kept up throughout, so every start meets the same
# warm Wine, and no other Wine program shares its server.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build-win}" && pwd)"
rounds="${2:-6}"
seconds="${3:-8}"
for f in demo/test.exe demo/pattern.bmp bench/demo/bench_demo_bare.exe; do
  if [ ! -f "$build/$f" ]; then
    echo "run_win32.sh: $build/$f is missing (a cross build with -DBRIMEL_BENCH=ON, built)" >&2
    exit 1
  fi
done
exec "$root/tests/support/with-xvfb.sh" bash -s "$root" "$build" "$rounds" "$seconds" <<'SCRIPT'
set -euo pipefail
root="$1"; build="$2"; rounds="$3"; seconds="$4"
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cc -O2 "$root/bench/demo/first_frame.c" -o "$work/first_frame" -lX11
cp "$build/demo/pattern.bmp" "$work/"
: > "$work/demo.txt"; : > "$work/bare.txt"; : > "$work/demo_start.txt"; : > "$work/bare_start.txt"

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
loader=/usr/lib/wine/wine64
"$loader" wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver64 -w
/usr/lib/wine/wineserver64 -f -p & server_pid=$!

# run_demo <frame counts file> <start-up file>
run_demo() {
  rm -f "$work/log.txt"
  (cd "$work" && exec "$work/first_frame" "$work/start.txt" "$loader" "$build/demo/test.exe" \
     >/dev/null 2>&1) & local pid=$!
  local wid; wid=$(timeout 30 xdotool search --sync --name "^fps:" | head -n 1)
  sleep "$seconds"
  xdotool key --window "$wid" Escape
  # An Escape that did not arrive must not hang the benchmark.
  ( sleep 20; kill -TERM "$pid" 2>/dev/null ) & local guard=$!
  wait "$pid" || true
  kill "$guard" 2>/dev/null || true
  # Bare numbers between the loop's start and stop lines, after the first two.
  sed -n '/Main Loop start/,/Main Loop stop/p' "$work/log.txt" | tr -d '\r' |
    sed 's/^\[[-0-9]*\] //' | grep -E '^[0-9]+$' | tail -n +3 >> "$1"
  cat "$work/start.txt" >> "$2"
}
# run_bare <frame counts file> <start-up file>
run_bare() {
  (cd "$work" && "$work/first_frame" "$work/start.txt" "$loader" "$build/bench/demo/bench_demo_bare.exe" \
     pattern.bmp "$seconds") | tail -n +3 >> "$1"
  cat "$work/start.txt" >> "$2"
}
run_demo /dev/null /dev/null
run_bare /dev/null /dev/null
for r in $(seq 1 "$rounds"); do
  if [ $((r % 2)) -eq 1 ]; then
    run_demo "$work/demo.txt" "$work/demo_start.txt"; run_bare "$work/bare.txt" "$work/bare_start.txt"
  else
    run_bare "$work/bare.txt" "$work/bare_start.txt"; run_demo "$work/demo.txt" "$work/demo_start.txt"
  fi
done
median() { grep -E '^[0-9.]+$' "$1" | sort -n | awk '{a[NR]=$1} END {if (NR==0) print 0; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
d=$(median "$work/demo.txt"); b=$(median "$work/bare.txt")
ds=$(median "$work/demo_start.txt"); bs=$(median "$work/bare_start.txt")
echo "demo fps median:  $d ($(wc -l < "$work/demo.txt") seconds)"
echo "bare fps median:  $b ($(wc -l < "$work/bare.txt") seconds)"
awk -v d="$d" -v b="$b" 'BEGIN { if (b > 0) printf "ratio demo / bare fps: %.3f\n", d / b }'
echo "demo start-up to first frame, median: $ds ms (runs: $(tr '\n' ' ' < "$work/demo_start.txt"))"
echo "bare start-up to first frame, median: $bs ms (runs: $(tr '\n' ' ' < "$work/bare_start.txt"))"
awk -v d="$ds" -v b="$bs" 'BEGIN { if (b > 0) printf "ratio demo / bare start-up: %.2f (%+.0f ms)\n", d / b, d - b }'
SCRIPT
