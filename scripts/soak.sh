#!/usr/bin/env bash
# Soak run: the tile demo and the scenario program (music, an Ogg stream,
# samples and text; tests/soak/scenario.cpp) run side by side, each on a
# private virtual display with SDL's dummy audio driver, for a given time.
# Every SOAK_INTERVAL seconds (default 10) the resident memory of each
# (VmRSS in /proc/<pid>/status) is sampled; the frame rate comes from the
# programs' own once-a-second log lines. At the end each gets Escape and must
# exit with status 0.
#
#   scripts/soak.sh [seconds, default 600] [build folder, default build]
#
# Output in SOAK_OUT (default soak-run/): <program>/log.txt, <program>/rss.txt
# ("seconds kB" per sample) and summary.txt, which is also printed: resident
# memory at the first sample, after a warm-up of SOAK_WARMUP seconds (default
# 60: caches, the soundfont's instruments and the allocator's pools fill up
# first) and at the last sample; the growth from the warm-up to the end, also
# as the lowest of the first six samples after warm-up against the lowest of
# the last six (memory that swings with what is loaded at the moment cancels
# out there); for a program that logs the allocator's figures (the scenario),
# the heap in use and the heap held at the same points; and the mean frame
# rate of every minute. The exit status is non-zero when a program did not
# start, did not exit cleanly, or its log lacks the close line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=${1:-600}
build="$(cd "${2:-$root/build}" && pwd)"
interval=${SOAK_INTERVAL:-10}
warmup=${SOAK_WARMUP:-60}
out=${SOAK_OUT:-$root/soak-run}
rm -rf "$out"
mkdir -p "$out/demo" "$out/scenario"
cp "$build/demo/pattern.bmp" "$out/demo/"
music="$root/tests/fixtures/music"
cp "$music/loop441.ogg" "$out/scenario/stream1.ogg"
cp "$music/two_tones.ogg" "$out/scenario/stream2.ogg"
cp "$music/notes.mid" "$out/scenario/music1.mid"
cp "$music/long.wav" "$out/scenario/music2.wav"
cp "$music/short.wav" "$out/scenario/sample.wav"

# One program on the current display: $1 folder, $2 program, $3 title pattern.
run_one() {
  local dir=$1 exe=$2 title=$3
  cd "$dir"
  SDL_AUDIODRIVER=dummy "$exe" >stdout.txt 2>stderr.txt &
  local pid=$!
  local wid
  wid=$(timeout 30 xdotool search --sync --name "$title" | head -n 1) || true
  if [ -z "$wid" ]; then
    echo "no window" >status.txt
    kill "$pid" 2>/dev/null || true
    return 1
  fi
  local start=$SECONDS
  : >rss.txt
  while :; do
    local t=$((SECONDS - start))
    local rss
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || break
    [ -n "$rss" ] || break
    echo "$t $rss" >>rss.txt
    [ "$t" -ge "$seconds" ] && break
    sleep "$interval"
  done
  xdotool key --window "$wid" Escape || true
  local rc=0
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "did not end on Escape" >status.txt
  fi
  wait "$pid" || rc=$?
  [ -s status.txt ] || echo "exit $rc" >status.txt
}
export -f run_one
export seconds interval

"$root/tests/support/with-xvfb.sh" bash -c 'run_one "$@"' run_one \
  "$out/demo" "$build/demo/test" "^fps:" &
demo=$!
"$root/tests/support/with-xvfb.sh" bash -c 'run_one "$@"' run_one \
  "$out/scenario" "$build/tests/soak/soak_scenario" "^scenario$" &
scenario=$!
wait "$demo" || true
wait "$scenario" || true

python3 - "$out" "$warmup" <<'PY' | tee "$out/summary.txt"
import os, re, sys
out = sys.argv[1]
warmup = int(sys.argv[2])
ok = True
for name in ("demo", "scenario"):
    d = os.path.join(out, name)
    status = open(os.path.join(d, "status.txt")).read().strip() if os.path.exists(os.path.join(d, "status.txt")) else "no status"
    rss = []
    if os.path.exists(os.path.join(d, "rss.txt")):
        rss = [tuple(map(int, l.split())) for l in open(os.path.join(d, "rss.txt")) if l.strip()]
    lines = []
    if os.path.exists(os.path.join(d, "log.txt")):
        lines = open(os.path.join(d, "log.txt"), encoding="latin-1", newline="").read().split("\r\n")
    closed = any(l.endswith('"Brimel 0.72" log close') for l in lines[-3:])
    # Frame rates by minute of the run, from the time stamps' deltas.
    clock = 0
    minutes = {}
    heap = []  # (ms, in use kB, held kB) from "heap in use N kB, free M kB, ..."
    for l in lines:
        m = re.match(r"\[-*(\d+)\] (?:fps )?(\d+)$", l)
        stamp = re.match(r"\[-*(\d+)\] ", l)
        if stamp:
            clock += int(stamp.group(1))
        if m:
            minutes.setdefault(clock // 60000, []).append(int(m.group(2)))
        h = re.match(r"\[-*\d+\] heap in use (\d+) kB, free (\d+) kB", l)
        if h:
            heap.append((clock, int(h.group(1)), int(h.group(1)) + int(h.group(2))))
    print(f"{name}: {status}, log {'closed' if closed else 'NOT CLOSED'}")
    if rss:
        (t0, r0), (t1, r1) = rss[0], rss[-1]
        warm = [s for s in rss if s[0] >= warmup] or rss[-1:]
        tw, rw = warm[0]
        peak = max(r for _, r in rss)
        floor = min(r for _, r in warm[-6:]) - min(r for _, r in warm[:6])
        print(f"  resident memory: {r0} kB at {t0} s (start), {rw} kB at {tw} s (warmed up),"
              f" {r1} kB at {t1} s (end); peak {peak} kB; {len(rss)} samples")
        print(f"  growth from warm-up to end: {r1 - rw:+d} kB; lowest of the last six samples"
              f" against the first six: {floor:+d} kB")
    else:
        print("  resident memory: no samples")
    if heap:
        # In use swings with the frames the renderer has in flight, so the
        # lowest of six samples stands for it; held is what the heap has grown to.
        hw = [s for s in heap if s[0] >= warmup * 1000] or heap[-1:]
        u0 = min(s[1] for s in hw[:6])
        u1 = min(s[1] for s in hw[-6:])
        print(f"  heap in use (lowest of six samples): {u0} kB after warm-up, {u1} kB at the end"
              f" ({u1 - u0:+d} kB); heap held (in use and free): {hw[0][2]} kB after warm-up,"
              f" {hw[-1][2]} kB at the end ({hw[-1][2] - hw[0][2]:+d} kB)")
    if minutes:
        rates = "  ".join(f"{k + 1}:{sum(v) / len(v):.0f}" for k, v in sorted(minutes.items()))
        print(f"  frames per second by minute: {rates}")
    if status != "exit 0" or not closed or not rss:
        ok = False
sys.exit(0 if ok else 1)
PY
