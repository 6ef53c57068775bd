// CPU cost of the engine's mixer against SDL2_mixer, side by side in one
// process on one output device: 64 looping voices with their own volume and
// pan (the engine's resampled from 22050 Hz), 64 SDL2_mixer channels with
// Mix_Volume and Mix_SetPanning, and a bare phase with nothing playing. The
// disk driver runs flat out into /dev/null; the figure is process CPU time
// per second of audio produced, i.e. the share of one core that real-time
// playback would take. Phases alternate within every iteration, so drifts in
// machine speed hit all three alike.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sound_device.h"

namespace snd = plat::snd;

namespace {

constexpr int kVoices = 64;
constexpr uint64_t kPhaseFrames = 2 * 44100;  // 2 s of audio per phase

double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// CPU seconds spent while the mixer produced kPhaseFrames more frames.
double RunPhase() {
  uint64_t target = snd::MixedFrames() + kPhaseFrames;
  double start = CpuSeconds();
  while (snd::MixedFrames() < target) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return CpuSeconds() - start;
}

std::vector<int16_t> Tone(double hz, int rate, int channels, int frames) {
  std::vector<int16_t> out(size_t(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[size_t(i) * channels + c] = int16_t(3000 * std::sin(2 * M_PI * hz * i / rate));
  return out;
}

struct Rig {
  std::vector<snd::Buffer*> voices;
  std::vector<std::vector<int16_t>> chunkData;
  std::vector<Mix_Chunk*> chunks;

  Rig() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (!snd::OpenDevice()) std::abort();
    for (int i = 0; i < kVoices; ++i) {
      std::vector<int16_t> pcm = Tone(200 + 10 * i, 22050, 1, 22050);
      snd::Buffer* b = snd::CreateBuffer({1, 22050, 16}, uint32_t(pcm.size() * 2));
      void *p1, *p2;
      uint32_t l1, l2;
      snd::Lock(b, 0, snd::BufferBytes(b), &p1, &l1, &p2, &l2);
      std::memcpy(p1, pcm.data(), l1);
      snd::Unlock(b, p1, l1, p2, l2);
      snd::SetVolume(b, -30 * i);
      snd::SetPan(b, (i % 2 ? 1 : -1) * 50 * i);
      voices.push_back(b);
    }
    Mix_AllocateChannels(kVoices);
    for (int i = 0; i < kVoices; ++i) {
      chunkData.push_back(Tone(200 + 10 * i, 44100, 2, 44100));
      Mix_Chunk* c = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(chunkData.back().data()),
                                       Uint32(chunkData.back().size() * 2));
      chunks.push_back(c);
      Mix_PlayChannel(i, c, -1);
      Mix_Volume(i, MIX_MAX_VOLUME - i);
      Mix_SetPanning(i, Uint8(255 - 2 * i), Uint8(128 + i));
    }
    Mix_Pause(-1);
  }
};

void BM_MixCostPerAudioSecond(benchmark::State& state) {
  static Rig rig;
  double engine = 0, mixer = 0, bare = 0;
  for (auto _ : state) {
    bare += RunPhase();
    for (snd::Buffer* b : rig.voices) snd::Play(b, true);
    engine += RunPhase();
    for (snd::Buffer* b : rig.voices) snd::Stop(b);
    Mix_Resume(-1);
    mixer += RunPhase();
    Mix_Pause(-1);
  }
  double seconds = double(kPhaseFrames) / 44100.0 * double(state.iterations());
  state.counters["engine_pct_core"] = 100 * engine / seconds;
  state.counters["sdl_mixer_pct_core"] = 100 * mixer / seconds;
  state.counters["bare_pct_core"] = 100 * bare / seconds;
  state.counters["engine_net_pct_core"] = 100 * (engine - bare) / seconds;
  state.counters["sdl_mixer_net_pct_core"] = 100 * (mixer - bare) / seconds;
  state.counters["ratio"] = engine / mixer;
  state.counters["net_ratio"] = (engine - bare) / (mixer - bare);
}
BENCHMARK(BM_MixCostPerAudioSecond)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
