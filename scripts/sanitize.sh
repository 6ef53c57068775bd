#!/usr/bin/env bash
# Runs the test suite under the sanitizers:
#   asan    build-asan (AddressSanitizer + UndefinedBehaviorSanitizer): the
#           whole suite, then 50 start-ups and shutdowns of a whole program
#           in every state the shutdown can meet
#   tsan    build-tsan (ThreadSanitizer): the tests of the threaded parts
#           (sound device and mixer, Ogg stream worker, music player: its
#           loops, MIDI rendering and end notices on the audio thread)
#
#   scripts/sanitize.sh [asan] [tsan]        (default: both)
#
# Any report fails the run: errors stop the program with a failing status,
# and leaks found at exit fail it too. Reports that come from inside system
# libraries (never our own frames) are suppressed in tests/support/*.supp,
# each with the reason. Extra ctest arguments: SANITIZE_CTEST_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
supp=$root/tests/support
jobs=$(nproc)
steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=(asan tsan)

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1:detect_odr_violation=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
# Mesa's shader cache would keep files between runs; no run depends on it.
export MESA_SHADER_CACHE_DISABLE=true

configure() {  # <dir> <sanitizers>
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMEL_BENCH=OFF \
    -DBRIMEL_SANITIZE="$2" >/dev/null
}

# Starts and stops a whole program 50 times on one display, in turn with no
# window, with a window and everything alive and playing, and with a window
# but no sound device. Every run must exit with 0, report nothing and end its
# log with the close line.
repeat_scenario() {  # <build dir>
  local program=$root/$1/tests/robust/robust_scenario
  local work rc=0
  work=$(mktemp -d)
  tests/support/with-xvfb.sh bash -c '
    set -u
    program=$1; work=$2; fixtures=$3
    cd "$work"
    for i in $(seq 1 50); do
      case $((i % 3)) in
        0) args=(bare); env=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null) ;;
        1) args=(full "$fixtures" two_tones.ogg); env=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null) ;;
        2) args=(full "$fixtures" long.wav); env=(SDL_AUDIODRIVER=alsa AUDIODEV=hw:63) ;;
      esac
      if ! env "${env[@]}" "$program" "${args[@]}" >out.txt 2>err.txt; then
        echo "run $i (${args[*]}): failed"; cat err.txt; exit 1
      fi
      if grep -q -e Sanitizer -e "runtime error" err.txt; then
        echo "run $i (${args[*]}): report"; cat err.txt; exit 1
      fi
      if [ "$(tail -n 1 log.txt | tr -d "\r" | sed "s/^\[[-0-9]*\] //")" != "\"Brimel 0.72\" log close" ]; then
        echo "run $i (${args[*]}): the close line is not last"; cat log.txt; exit 1
      fi
    done
    echo "50 start-ups and shutdowns: no report"
  ' _ "$program" "$work" "$root/tests/fixtures" || rc=$?
  rm -rf "$work"
  return $rc
}

read -r -a ctest_args <<<"${SANITIZE_CTEST_ARGS:-}"
for step in "${steps[@]}"; do
  case $step in
    asan)
      echo "== build-asan: address,undefined"
      configure build-asan address,undefined
      cmake --build build-asan -j"$jobs"
      # SDL unloads the GL library (and with it the Mesa driver) when the
      # video service closes, and memory that the driver's globals still
      # point to then looks leaked, with no module left to name it by. A
      # preloaded driver stays mapped to the end, so the leak check sees its
      # globals. Preloading it before the sanitizer runtime needs the link
      # order check off.
      mesa=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
      [ -e "$mesa" ] || mesa=
      (cd build-asan && ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0" LD_PRELOAD=$mesa \
        ctest --output-on-failure -j"$jobs" "${ctest_args[@]}")
      ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0" LD_PRELOAD=$mesa repeat_scenario build-asan
      ;;
    tsan)
      echo "== build-tsan: thread"
      configure build-tsan thread
      # Only the threaded parts: ctest lists the other test programs as not
      # built; the soak run drives whole programs that are not built here.
      cmake --build build-tsan -j"$jobs" --target sound_device_test sound_snd_test \
        music_ogg_stream_test music_test music_notify_test music_loop_test
      (cd build-tsan && ctest --output-on-failure -j"$jobs" -E '_NOT_BUILT$|^soak_' "${ctest_args[@]}")
      ;;
    *)
      echo "unknown step: $step (asan or tsan)" >&2
      exit 2
      ;;
  esac
done
