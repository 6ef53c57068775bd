// Decoding cost of the streamed Ogg music, against a bare libvorbisfile
// decode of the same file, and halves refilled too late while the other
// core is kept busy. The output goes to SDL's disk driver (discarded), which
// paces the mixer in real time like a sound card.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "bench/music/bare_decode.h"
#include "bench/support/hog.h"
#include "core/sys_main.h"
#include "platform/sound_device.h"
#include "platform/vorbisfile.h"
#include "sound/s_ogg.h"

namespace {

const std::string kFile = std::string(BRIMEL_SOURCE_DIR) + "/tests/fixtures/music/two_tones.ogg";
constexpr double kStreamSeconds = 4.0;

int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool Ready() {
  static bool ready = [] {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    return plat::snd::OpenDevice() && OggReady();
  }();
  return ready;
}

// The bare decoder of the test file, or null with the benchmark skipped.
bench::BareDecode* OpenBare(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no sound device or decoder");
    return nullptr;
  }
  static bench::BareDecode decode(kFile);
  if (!decode.Ok()) {
    state.SkipWithError("cannot open");
    return nullptr;
  }
  return &decode;
}

// The reference: the file decoded start to end into one 32 KB block, over and over.
void BM_BareDecode(benchmark::State& state) {
  bench::BareDecode* opened = OpenBare(state);
  if (!opened) return;
  bench::BareDecode& decode = *opened;
  double audio = 0;
  int64_t cpu = 0;
  for (auto _ : state) {
    int64_t t0 = ThreadCpuNs();
    double seconds = decode.Once();
    benchmark::DoNotOptimize(decode.Block());
    cpu += ThreadCpuNs() - t0;
    audio += seconds;
  }
  state.counters["cpu_ms_per_audio_s"] = static_cast<double>(cpu) / 1e6 / audio;
}

// The real stream, looping, for kStreamSeconds of audio per iteration.
void Stream(benchmark::State& state, int hogs) {
  if (!Ready()) {
    state.SkipWithError("no sound device or decoder");
    return;
  }
  bench::Hog hog(hogs);
  double audio = 0;
  int64_t cpu = 0;
  int64_t underruns = 0;
  for (auto _ : state) {
    TOGG* ogg = TOGG::Create(new TFileStream(kFile));
    uint64_t from = plat::snd::MixedFrames();
    ogg->Play(true);
    uint64_t until = from + static_cast<uint64_t>(kStreamSeconds * plat::snd::DeviceRate());
    while (plat::snd::MixedFrames() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // What the worker decoded: the first two halves are decoded by Play on
    // this thread, and from then on the worker keeps two halves ahead of the
    // output, so it decoded about as much as was mixed (not that less two).
    audio += static_cast<double>(ogg->RefilledBytes()) / (4.0 * 44100);
    cpu += ogg->RefillCpuNs();
    underruns += ogg->Underruns();
    ogg->Destroy();
  }
  state.counters["cpu_ms_per_audio_s"] = static_cast<double>(cpu) / 1e6 / audio;
  state.counters["underruns"] = static_cast<double>(underruns);
  state.counters["audio_s"] = audio;
}

// The reference at the stream's pace: the same bare decode, one half at a
// time with a half's duration of sleep between, for kStreamSeconds. What it
// costs above BM_BareDecode is the price of decoding a half in one go every
// 186 ms (caches, predictors and TLB taken by whatever ran meanwhile), which
// any streaming worker pays.
void BM_BareDecodeAtStreamPace(benchmark::State& state) {
  bench::BareDecode* opened = OpenBare(state);
  if (!opened) return;
  bench::BareDecode& decode = *opened;
  const auto pause = std::chrono::microseconds(static_cast<int64_t>(1e6 * TOGG::HALF_BYTES / (4.0 * 44100)));
  double audio = 0;
  int64_t cpu = 0;
  for (auto _ : state) {
    for (double played = 0; played < kStreamSeconds;) {
      std::this_thread::sleep_for(pause);
      int64_t t0 = ThreadCpuNs();
      double seconds = decode.Half();
      benchmark::DoNotOptimize(decode.Block());
      cpu += ThreadCpuNs() - t0;
      audio += seconds;
      played += seconds;
    }
  }
  state.counters["cpu_ms_per_audio_s"] = static_cast<double>(cpu) / 1e6 / audio;
}

void BM_StreamedDecode(benchmark::State& state) { Stream(state, 0); }

void BM_StreamedDecodeOtherCoreBusy(benchmark::State& state) { Stream(state, bench::Hog::OtherCores()); }

}  // namespace

BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_BareDecodeAtStreamPace)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_StreamedDecode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_StreamedDecodeOtherCoreBusy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

BENCHMARK_MAIN();
