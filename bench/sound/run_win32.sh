#!/usr/bin/env bash
# The sound output's processor cost on Windows (the cross build, under Wine)
# against Linux: bench_sound_cost (sound_cost.cpp) of both builds, run in
# interleaved rounds (alternating which goes first) after one short warm-up
# run of each that counts for nothing, and a table of the two systems side by
# side.
#
#   bench/sound/run_win32.sh [Linux build, default build] [Windows build, default build-win]
#                            [rounds, default 3] [seconds of audio per device phase, default 12]
#                            [processor seconds of chunks on one thread, default 1]
#
# The builds have the benchmarks on; the Windows one has the Ogg Vorbis DLLs:
#   cmake -S . -B build -DBRIMEL_BENCH=ON && cmake --build build -j2 --target bench_sound_cost
#   scripts/vorbis-dlls.sh build-win/vorbis
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DBRIMEL_BENCH=ON \
#     -DBRIMEL_VORBIS_DLL_DIR=$PWD/build-win/vorbis/bin
#   cmake --build build-win -j2 --target bench_sound_cost
#
# Under Wine the program's output is recorded by ALSA's file device
# (tests/win32/with-audio-files.sh; without it this machine has no sound
# device), whose null device takes the audio at about twice real time; the
# Linux run's disk driver is paced the same. The table's figures are
# processor milliseconds per second of audio (0.1 % of one core each at
# real-time playback). Figures on one thread are medians over every chunk of
# every round; figures of the device phases (all the process's threads) are
# means over the rounds, i.e. the total processor time over the total audio,
# because Wine counts processor time in 10 ms ticks. As the machine's speed
# drifts between runs, each round's own ratio (Wine's run against the Linux
# run beside it) is given too, with their median.
#
# BRIMEL_BENCH_LOG=<file> keeps every round's line (and the load average);
#   bench/sound/run_win32.sh --table <file>
# prints the table of such a file again.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

# table <file of "cost" lines>: the two systems side by side.
table() {
  awk '
    # Every key=value of a line, in v[system, round, key].
    $1 == "load" { print; next }
    $1 != "cost" { next }
    { for (i = 2; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
      s = (f["system"] == "linux") ? "linux" : "windows"; n[s]++
      for (k in f) v[s, n[s], k] = f[k]; delete f }
    function val(s, r, k) {
      if (k == "voices_net") return v[s, r, "voices"] - v[s, r, "bare"]
      if (k == "ogg_net") return v[s, r, "ogg"] - v[s, r, "bare"]
      if (k == "mix_ratio") return v[s, r, "mix"] / v[s, r, "mixref"]
      if (k == "refill_ratio") return v[s, r, "refill"] / v[s, r, "decode"]
      return v[s, r, k]
    }
    function median(a, m,   i, j, t) {
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    function med(s, k,   a, i) { for (i = 1; i <= n[s]; i++) a[i] = val(s, i, k); return median(a, n[s]) }
    function mean(s, k,   i, t) { for (i = 1; i <= n[s]; i++) t += val(s, i, k); return t / n[s] }
    function sum(s, k,   i, t) { for (i = 1; i <= n[s]; i++) t += val(s, i, k); return t }
    function each(s, k,   i, out) { for (i = 1; i <= n[s]; i++) out = out sprintf(" %.2f", val(s, i, k)); return out }
    # The median of the rounds own ratios, Wine against Linux.
    function own(k,   a, i, m) {
      for (i = 1; i <= n["linux"] && i <= n["windows"]; i++) if (val("linux", i, k) != 0) a[++m] = val("windows", i, k) / val("linux", i, k)
      return m ? sprintf("%.2f", median(a, m)) : "-"
    }
    function row(name, k, how,   l, w) {
      l = (how == "mean") ? mean("linux", k) : med("linux", k)
      w = (how == "mean") ? mean("windows", k) : med("windows", k)
      printf "| %s | %.2f | %.2f | %s | %s |\n", name, l, w, (l != 0) ? sprintf("%.2f", w / l) : "-", own(k)
      spread = spread sprintf("  %s: Linux%s; Wine%s\n", name, each("linux", k), each("windows", k))
    }
    END {
      if (!n["linux"] || !n["windows"]) { print "no rounds of both systems" > "/dev/stderr"; exit 1 }
      printf "%d rounds of each system\n\n", n["linux"]
      print "| ms of processor time per second of audio | Linux | Wine | Wine / Linux | the rounds own ratios, median |"
      print "|---|---|---|---|---|"
      row("mixing 64 voices, MixInto on one thread", "mix", "median")
      row("the bare reference mixer, the same voices", "mixref", "median")
      row("MixInto / reference (a ratio)", "mix_ratio", "median")
      row("output running, nothing playing (all threads)", "bare", "mean")
      row("output running, 64 voices (all threads)", "voices", "mean")
      row("the 64 voices net of the idle output", "voices_net", "mean")
      row("bare libvorbisfile decode, one thread", "decode", "median")
      row("Ogg stream playing (all threads)", "ogg", "mean")
      row("the Ogg stream net of the idle output", "ogg_net", "mean")
      row("the stream worker own refill count (TOGG; Wine: whole 10 ms ticks)", "refill", "mean")
      row("refill count / bare decode (a ratio)", "refill_ratio", "mean")
      printf "| halves refilled late: stream; other cores busy | %d; %d | %d; %d | | |\n",
        sum("linux", "late"), sum("linux", "busy_late"), sum("windows", "late"), sum("windows", "busy_late")
      print ""
      printf "pace (audio s per wall s): Linux%s; Wine%s\n", each("linux", "pace"), each("windows", "pace")
      printf "processor clock step (ms): Linux %.3f; Wine %.3f\n", med("linux", "clock_step_ms"), med("windows", "clock_step_ms")
      printf "one read of the thread processor clock (us; the stream worker reads it twice a refill): Linux %.2f; Wine %.1f\n",
        med("linux", "clock_read_us"), med("windows", "clock_read_us")
      printf "a thread started and joined (the stream starts its worker at every Play; one per 1/4 of a phase here), processor us: Linux %.0f; Wine %.0f\n",
        med("linux", "thread_start_us"), med("windows", "thread_start_us")
      printf "one wake through the stream event (one per refill, about 5 refills per second of audio), processor us: Linux %.1f; Wine %.1f\n",
        med("linux", "wake_us"), med("windows", "wake_us")
      printf "thread processor time / wall time over the chunks: Linux%s; Wine%s\n",
        each("linux", "cpu_share"), each("windows", "cpu_share")
      print "each round:"
      printf "%s", spread
    }' "$1"
}

if [ "${1:-}" = --table ]; then
  table "$2"
  exit
fi
linux="$(cd "${1:-$root/build}" && pwd)/bench/sound/bench_sound_cost"
windows="$(cd "${2:-$root/build-win}" && pwd)/bench/sound/bench_sound_cost.exe"
rounds="${3:-3}"
seconds="${4:-12}"
cpu="${5:-1}"
for f in "$linux" "$windows" "$(dirname "$windows")/libvorbisfile-3.dll"; do
  if [ ! -f "$f" ]; then
    echo "run_win32.sh: $f is missing (see the head of this script)" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One Wine server for the whole run, so no round pays for starting Wine's
# services: it stays up a minute after its last program (the program opens
# no window, so the server's desktop may belong to a display gone since). A
# server already serving the prefix (another run's, which may have programs
# of its own) is used as it is.
export WINEPREFIX="${BRIMEL_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/brimel/wine}"
mkdir -p "$(dirname "$WINEPREFIX")"
/usr/lib/wine/wineserver64 -p60 2>/dev/null || true

# run <linux|windows> <seconds> <cpu seconds> <file>: one run; its line goes to the file.
run() {
  local out="$work/out.txt"
  if [ "$1" = linux ]; then
    "$linux" "$2" "$3" > "$out" 2> "$work/err.txt" || true
  else
    "$root/tests/win32/with-audio-files.sh" "$root/tests/support/with-wine.sh" "$windows" "$2" "$3" \
      > "$out" 2> "$work/err.txt" || true
  fi
  tr -d '\r' < "$out" | grep '^cost ' >> "$4" || {
    echo "run_win32.sh: the $1 run printed no figures:" >&2
    cat "$out" "$work/err.txt" >&2
    exit 1
  }
}

load_start=$(cut -d ' ' -f 1-3 /proc/loadavg)
run linux 1 0.2 /dev/null
run windows 1 0.2 /dev/null
log="$work/log.txt"
for r in $(seq 1 "$rounds"); do
  if [ $((r % 2)) -eq 1 ]; then
    run linux "$seconds" "$cpu" "$log"; run windows "$seconds" "$cpu" "$log"
  else
    run windows "$seconds" "$cpu" "$log"; run linux "$seconds" "$cpu" "$log"
  fi
done
echo "load average (1, 5, 15 minutes) at the start: $load_start; at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)" >> "$log"
echo "$seconds s of audio per device phase; $cpu processor s of chunks per round"
[ -n "${BRIMEL_BENCH_LOG:-}" ] && cp "$log" "$BRIMEL_BENCH_LOG"
table "$log"
