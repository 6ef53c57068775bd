#!/usr/bin/env bash
# The demo's frames per second against the bare SDL2 + OpenGL reference,
# interleaved on one virtual display.
#
#   bench/demo/run.sh [build dir] [rounds, default 4] [seconds per run, default 6]
#
# Each round runs both programs (alternating which goes first); every run's
# per-second frame counts after its first two seconds are pooled, and the
# medians of the two pools give the ratio demo / bare.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
rounds="${2:-4}"
seconds="${3:-6}"
exec "$root/tests/support/with-xvfb.sh" bash -s "$build" "$rounds" "$seconds" <<'SCRIPT'
set -euo pipefail
build="$1"; rounds="$2"; seconds="$3"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp "$build/demo/pattern.bmp" "$work/"
: > "$work/demo.txt"; : > "$work/bare.txt"; : > "$work/tuned.txt"

run_demo() {
  rm -f "$work/log.txt"
  (cd "$work" && "$build/demo/test" 2>/dev/null) & local pid=$!
  local wid; wid=$(timeout 20 xdotool search --sync --name "^fps:" | head -n 1)
  sleep "$seconds"
  xdotool key --window "$wid" Escape
  wait "$pid" || true
  # Bare numbers between the loop's start and stop lines, after the first two.
  sed -n '/Main Loop start/,/Main Loop stop/p' "$work/log.txt" | tr -d '\r' |
    sed 's/^\[[-0-9]*\] //' | grep -E '^[0-9]+$' | tail -n +3 >> "$work/demo.txt"
}
run_bare() {
  "$build/bench/demo/bench_demo_bare" "$work/pattern.bmp" "$seconds" | tail -n +3 >> "$work/bare.txt"
}
run_tuned() {
  BRIMEL_BARE_TUNED=1 "$build/bench/demo/bench_demo_bare" "$work/pattern.bmp" "$seconds" |
    tail -n +3 >> "$work/tuned.txt"
}
for r in $(seq 1 "$rounds"); do
  if [ $((r % 2)) -eq 1 ]; then run_demo; run_tuned; run_bare; else run_bare; run_tuned; run_demo; fi
done
median() { sort -n "$1" | awk '{a[NR]=$1} END {if (NR==0) print 0; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
d=$(median "$work/demo.txt"); b=$(median "$work/bare.txt"); t=$(median "$work/tuned.txt")
echo "demo fps median:                     $d ($(wc -l < "$work/demo.txt") seconds)"
echo "bare fps median, same allocator:     $t ($(wc -l < "$work/tuned.txt") seconds)"
echo "bare fps median, default allocator:  $b ($(wc -l < "$work/bare.txt") seconds)"
awk -v d="$d" -v t="$t" -v b="$b" 'BEGIN {
  if (t > 0) printf "ratio demo / bare (same allocator):    %.3f\n", d / t
  if (b > 0) printf "ratio demo / bare (default allocator): %.3f\n", d / b }'
SCRIPT
