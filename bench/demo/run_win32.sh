#!/usr/bin/env bash
# The Windows build's tile demo (test.exe) against the bare Win32 + WGL
# reference (bench_demo_bare.exe), both under Wine, interleaved on one
# private virtual display: frames per second, and start-up to the first
# presented frame.
#
#   bench/demo/run_win32.sh [build dir, default build-win] [rounds, default 10] [seconds per run, default 6]
#
# BRIMEL_BENCH_LOGS=<folder> keeps the demo's log of every run there.
#
# The build dir is a cross build with the benchmarks on:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DBRIMEL_BENCH=ON
#   cmake --build build-win -j2
#
# Each round runs both programs (alternating which goes first) after one
# warm-up run of each that counts for nothing.
# - Frames per second: every run's per-second frame counts after its first
#   two are pooled, and the medians of the two pools give the ratio
#   demo / bare; as the machine's speed drifts, each round's own ratio (of its
#   two runs' medians) is shown too, with their median.
# - CPU time per frame: what the program's Wine process (all its threads,
#   Mesa's included) spends over the same seconds, read from /proc at each
#   per-second line. Other work on the machine moves frame rates a lot; this
#   figure holds still under load.
# - Start-up: first_frame (first_frame.c, a host program built here) starts
#   the Wine loader with the program and times it from that moment to the
#   first frame of tiles on the screen; the medians give the ratios, against
#   the bare program and against the bare program doing the rest of the
#   demo's start-up work one step after another (BRIMEL_BARE_SAME_WORK=1). The
#   demo's log tells how much of it the engine's own start takes, and which
#   of its steps took longest.
# The runs use a Wine prefix of their own with one wineserver kept up
# throughout, so every start meets the same warm Wine and no other Wine
# program shares its server.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build-win}" && pwd)"
rounds="${2:-10}"
seconds="${3:-6}"
for f in demo/test.exe demo/pattern.bmp bench/demo/bench_demo_bare.exe; do
  if [ ! -f "$build/$f" ]; then
    echo "run_win32.sh: $build/$f is missing (a cross build with -DBRIMEL_BENCH=ON, built)" >&2
    exit 1
  fi
done
# The part on the display is given to bash as an argument, not on its standard
# input: Wine's programs would read it from there.
inner=$(cat <<'SCRIPT'
set -euo pipefail
root="$1"; build="$2"; rounds="$3"; seconds="$4"
work=$(mktemp -d)
server_pid=
cleanup() {
  # The server ends the prefix's own Wine processes (services, explorer) with it.
  if [ -n "$server_pid" ]; then
    /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
cc -O2 "$root/bench/demo/first_frame.c" -o "$work/first_frame" -lX11
cp "$build/demo/pattern.bmp" "$work/"
: > "$work/demo.txt"; : > "$work/bare.txt"; : > "$work/demo_start.txt"; : > "$work/bare_start.txt"
: > "$work/demo_engine.txt"; : > "$work/same_start.txt"; : > "$work/demo.txt.runs"; : > "$work/bare.txt.runs"; : > "$work/demo.txt.cpu"; : > "$work/bare.txt.cpu"

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
loader=/usr/lib/wine/wine64
"$loader" wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver64 -w
/usr/lib/wine/wineserver64 -f -p & server_pid=$!

# quantile <q> <file>: the q-quantile (0.5: the median) of the numbers in it.
quantile() {
  { grep -E '^[0-9.]+$' "$2" || true; } | sort -n |
    awk -v q="$1" '{a[NR]=$1} END {if (NR==0) {print 0; exit} p=1+q*(NR-1); i=int(p); f=p-i;
                   print (i<NR) ? a[i]+f*(a[i+1]-a[i]) : a[i]}'
}
# pool <file>: adds the run's per-second counts to a program's pool, and the
# run's median to its list of runs (<file>.runs).
pool() {
  [ "$1" = /dev/null ] && return
  cat "$work/run.txt" >> "$1"
  quantile 0.5 "$work/run.txt" >> "$1.runs"
  cat "$work/run_cpu.txt" >> "$1.cpu"
}
hz=$(getconf CLK_TCK)
# ticks <pid>: the CPU time a process has used so far, all its threads, in
# clock ticks.
ticks() { [ -r "/proc/$1/stat" ] && sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# stamp <first_frame's pid>: passes on the frame count lines (one a second) of
# a program's output or log, each with the CPU time (ms) its Wine process used
# since the line before ("-" on the first).
stamp() {
  local wine='' line prev='' now
  while IFS= read -r line; do
    line=${line%$'\r'}
    line=${line#\[*\] }
    [[ $line =~ ^[0-9]+$ ]] || continue
    [ -n "$wine" ] || wine=$(pgrep -P "$1" | head -n 1)
    now=$(ticks "$wine" || true)
    if [ -n "$prev" ] && [ -n "$now" ]; then echo "$line $(( (now - prev) * 1000 / hz ))"; else echo "$line -"; fi
    prev=$now
  done
}
# watch <first_frame's pid> <file>: stamps the lines the program writes to
# the file while it runs, into $work/stamped.txt; in the background.
watch() {
  tail -n +1 -s 0.1 -F --pid="$1" "$2" 2>/dev/null | stamp "$1" > "$work/stamped.txt" &
  watcher=$!
}
# counted: the run's counts after its first two into $work/run.txt, and the
# CPU time per frame over the same seconds into $work/run_cpu.txt.
counted() {
  wait "$watcher" || true
  tail -n +3 "$work/stamped.txt" | cut -d ' ' -f 1 > "$work/run.txt"
  tail -n +3 "$work/stamped.txt" |
    awk '$2 != "-" { f += $1; c += $2 } END { if (f > 0) printf "%.2f\n", c / f }' > "$work/run_cpu.txt"
}
# run_demo <frame counts file> <start-up file>
run_demo() {
  rm -f "$work/log.txt"
  (cd "$work" && exec "$work/first_frame" "$work/start.txt" "$loader" "$build/demo/test.exe" \
     >/dev/null 2>&1) & local pid=$!
  watch "$pid" "$work/log.txt"
  local wid; wid=$(timeout 30 xdotool search --sync --name "^fps:" 2>/dev/null | head -n 1)
  sleep "$seconds"
  xdotool key --window "$wid" Escape 2>/dev/null
  # An Escape that did not arrive must not hang the benchmark.
  local i
  for i in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  counted
  pool "$1"
  cat "$work/start.txt" >> "$2"
  # The engine's own part of the start-up: its log's time steps from the
  # log's start to the loop's start line.
  [ "$2" = /dev/null ] && return
  tr -d '\r' < "$work/log.txt" |
    awk '{ gsub(/[][-]/, "", $1); t += $1 } /Main Loop start/ { print t; exit }' >> "$work/demo_engine.txt"
  mkdir -p "$work/logs"
  cp "$work/log.txt" "$work/logs/$(date +%s%N).txt"
}
# run_bare <frame counts file> <start-up file> [same work: 1]
run_bare() {
  rm -f "$work/out.txt"
  (cd "$work" && export BRIMEL_BARE_SAME_WORK="${3:-0}" && exec "$work/first_frame" "$work/start.txt" "$loader" \
     "$build/bench/demo/bench_demo_bare.exe" pattern.bmp "$seconds" > "$work/out.txt") & local pid=$!
  watch "$pid" "$work/out.txt"
  wait "$pid" || true
  counted
  pool "$1"
  cat "$work/start.txt" >> "$2"
}
load_start=$(cut -d ' ' -f 1-3 /proc/loadavg)
run_demo /dev/null /dev/null
run_bare /dev/null /dev/null
for r in $(seq 1 "$rounds"); do
  if [ $((r % 2)) -eq 1 ]; then
    run_demo "$work/demo.txt" "$work/demo_start.txt"; run_bare "$work/bare.txt" "$work/bare_start.txt"
    run_bare /dev/null "$work/same_start.txt" 1
  else
    run_bare /dev/null "$work/same_start.txt" 1
    run_bare "$work/bare.txt" "$work/bare_start.txt"; run_demo "$work/demo.txt" "$work/demo_start.txt"
  fi
done
m() { quantile 0.5 "$work/$1"; }
echo "load average (1, 5, 15 minutes) at the start: $load_start; at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
spread() { echo "quartiles $(quantile 0.25 "$work/$1")-$(quantile 0.75 "$work/$1")"; }
echo "frames per second, median of the runs' per-second counts after their first two:"
echo "  demo $(m demo.txt) ($(spread demo.txt), $(wc -l < "$work/demo.txt") counts)"
echo "  bare $(m bare.txt) ($(spread bare.txt), $(wc -l < "$work/bare.txt") counts)"
paste "$work/demo.txt.runs" "$work/bare.txt.runs" | awk '$2 > 0 {print $1 / $2}' > "$work/ratios.txt"
awk -v d="$(m demo.txt)" -v b="$(m bare.txt)" -v r="$(m ratios.txt)" 'BEGIN {
  if (b > 0) printf "  ratio demo / bare: %.3f; median of the rounds'"'"' own ratios: %.3f\n", d / b, r }'
echo "  the rounds' ratios: $(sort -n "$work/ratios.txt" | awk '{printf "%.2f ", $1}')"
echo "CPU time per frame, all threads of the Wine process (the program, Mesa's), median of the runs (ms):"
echo "  demo $(m demo.txt.cpu) (runs: $(tr '\n' ' ' < "$work/demo.txt.cpu"))"
echo "  bare $(m bare.txt.cpu) (runs: $(tr '\n' ' ' < "$work/bare.txt.cpu"))"
awk -v d="$(m demo.txt.cpu)" -v b="$(m bare.txt.cpu)" 'BEGIN { if (b > 0) printf "  ratio bare / demo: %.3f\n", b / d }'
echo "start-up, Wine loader started to the first frame of tiles on the screen (ms):"
echo "  demo $(m demo_start.txt) (runs: $(tr '\n' ' ' < "$work/demo_start.txt"))"
echo "  bare $(m bare_start.txt) (runs: $(tr '\n' ' ' < "$work/bare_start.txt"))"
echo "  bare doing the demo's start-up work one step after another (audio output, joysticks, default font):"
echo "       $(m same_start.txt) (runs: $(tr '\n' ' ' < "$work/same_start.txt"))"
awk -v d="$(m demo_start.txt)" -v b="$(m bare_start.txt)" -v s="$(m same_start.txt)" 'BEGIN {
  if (b > 0) printf "  ratio demo / bare: %.2f (%+.0f ms)\n", d / b, d - b
  if (s > 0) printf "  ratio demo / bare doing the same work: %.2f (%+.0f ms)\n", d / s, d - s }'
echo "  of the demo's: its log's start to the loop's start $(m demo_engine.txt) (runs: $(tr '\n' ' ' < "$work/demo_engine.txt"))"
# The steps of the demo's start that took longest, each named by the log line
# that ends it, medians over the runs.
echo "  its slowest steps by its log, median ms over the runs (the step ends with the line named):"
for f in "$work"/logs/*.txt; do
  tr -d '\r' < "$f" | awk '/Main Loop start/ { exit } { d = $1; gsub(/[][-]/, "", d); $1 = ""; print d "\t" substr($0, 2) }'
done | sort -t "$(printf '\t')" -k 2,2 -k 1,1n |
  awk -F '\t' '{ v[$2] = v[$2] " " $1; n[$2]++ }
    END { for (k in v) { split(substr(v[k], 2), a, " "); print a[int((n[k] + 1) / 2)] "\t" k } }' |
  sort -rn | head -n 5 | awk -F '\t' '{ printf "    %5d  %s\n", $1, $2 }'
if [ -n "${BRIMEL_BENCH_LOGS:-}" ]; then
  mkdir -p "$BRIMEL_BENCH_LOGS"
  cp "$work"/logs/*.txt "$BRIMEL_BENCH_LOGS/"
fi
SCRIPT
)
exec "$root/tests/support/with-xvfb.sh" bash -c "$inner" bash "$root" "$build" "$rounds" "$seconds" </dev/null
