// Processor cost of the sound output: one program for Linux and Windows, so
// that the figures of the two systems can be set side by side
// (bench/sound/run_win32.sh runs it on Linux and under Wine, interleaved).
// Every figure is processor time in milliseconds per second of audio, i.e.
// tenths of a percent of one core at real-time playback.
//
// With the device pulling the mix on its audio thread, as in a program (the
// process's processor time, all threads, over a phase's audio; the three
// phases take turns, four turns each, so that drifts of the machine's speed
// hit them alike):
//   bare      nothing playing: what the output itself costs
//   voices    64 looping voices with their own volume and pan, 16-bit mono at
//             22050 Hz resampled to 44.1 kHz stereo (bench_sound_mix's voices)
//   ogg       the streamed Ogg Vorbis music (TOGG looping two_tones.ogg, as in
//             music_ogg_stream_bench); refill is its worker's own count of
//             the time it spent refilling (TOGG::RefillCpuNs), late the halves
//             that began to play before they were refilled
//   busy_late late halves of the same stream while a spinning thread per
//             other core competes for the processor
// On this thread alone, without the device's pacing, in turns of chunks of a
// few milliseconds each (the medians of their wall times, see ComputeCosts):
//   mix       plat::snd::MixInto of the same 64 voices
//   mixref    the bare reference: a plain loop doing the same arithmetic for
//             the same voices (interpolate, scale, add, saturate), built by
//             the same compiler, so compiler and processor speed cancel out
//             of mix / mixref
//   decode    the bare reference of the stream: libvorbisfile decoding the
//             file start to end into one 32 KB block
//
// And what the stream pays besides decoding, for the stream's figures: a
// thread started and joined (thread_start_us; one per Play), a wake through
// its event (wake_us; one per refill), a read of the thread processor clock
// (clock_read_us, wall time; two per refill).
//
// The output: on Linux SDL's disk driver writing to /dev/null, paced at about
// twice real time (SDL_DISKAUDIODELAY); on Windows the WASAPI stream, under
// Wine recorded by ALSA's file device (tests/win32/with-audio-files.sh),
// whose null device also takes the audio at about twice real time. The line
// printed names the pace and the step of the processor clock: Wine counts
// processor time in whole clock ticks (10 ms), so phases there must be long.
//
//   bench_sound_cost [seconds of audio per device phase, default 12]
//                    [processor seconds of chunks on this thread, default 1]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "bench/music/bare_decode.h"
#include "bench/support/hog.h"
#include "core/sys_main.h"
#include "platform/event.h"
#include "platform/sound_device.h"
#include "sound/s_ogg.h"

namespace snd = plat::snd;

namespace {

const std::string kOggFile = std::string(BRIMEL_SOURCE_DIR) + "/tests/fixtures/music/two_tones.ogg";
constexpr int kVoices = 64;
constexpr int kVoiceRate = 22050;
constexpr int kBlock = 1024;  // frames per MixInto call, as the device mixes
constexpr double kPi = 3.14159265358979323846;

double Seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
double ProcessCpu() { return Seconds(CLOCK_PROCESS_CPUTIME_ID); }
double ThreadCpu() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }
double Wall() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The smallest step the process clock takes (spins until it moves twice).
double ClockStep() {
  double a = ProcessCpu(), b = a;
  while (b == a) b = ProcessCpu();
  double c = b;
  while (c == b) c = ProcessCpu();
  return c - b;
}

// Wall time of one read of this thread's processor clock: the stream's
// worker reads it twice a refill.
double ThreadClockReadSeconds() {
  constexpr int kReads = 2000;
  volatile double sink = 0;
  double start = Wall();
  for (int i = 0; i < kReads; ++i) sink = sink + ThreadCpu();
  return (Wall() - start) / kReads;
}

// Processor time of starting and joining a thread that does nothing: the
// stream starts its worker so at every Play.
double ThreadStartSeconds() {
  constexpr int kThreads = 50;
  double start = ProcessCpu();
  for (int i = 0; i < kThreads; ++i) std::thread([] {}).join();
  return (ProcessCpu() - start) / kThreads;
}

// Processor time of one wake through the stream's event (the worker waits
// on one between refills): two threads waking each other in turn.
double WakeSeconds() {
  constexpr int kRounds = 2000;
  plat::AutoResetEvent ping, pong;
  double start = ProcessCpu();
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) {
      ping.Wait();
      pong.Signal();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    ping.Signal();
    pong.Wait();
  }
  other.join();
  return (ProcessCpu() - start) / (2 * kRounds);
}

std::vector<int16_t> Tone(double hz, int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) out[i] = static_cast<int16_t>(3000 * std::sin(2 * kPi * hz * i / kVoiceRate));
  return out;
}

float Gain(int32_t hundredthsOfDb) { return std::pow(10.0f, static_cast<float>(hundredthsOfDb) / 2000.0f); }

// bench_sound_mix's voices: one second of a tone each, looping.
struct Voice {
  std::vector<int16_t> pcm;
  int32_t volume;
  int32_t pan;
  snd::Buffer* buffer = nullptr;
};

std::vector<Voice> MakeVoices() {
  std::vector<Voice> voices;
  for (int i = 0; i < kVoices; ++i) {
    Voice v{Tone(200 + 10 * i, kVoiceRate), -30 * i, (i % 2 ? 1 : -1) * 50 * i};
    v.buffer = snd::CreateBuffer({1, kVoiceRate, 16}, static_cast<uint32_t>(v.pcm.size() * 2));
    if (!v.buffer) std::abort();
    void *p1, *p2;
    uint32_t l1, l2;
    snd::Lock(v.buffer, 0, snd::BufferBytes(v.buffer), &p1, &l1, &p2, &l2);
    std::memcpy(p1, v.pcm.data(), l1);
    snd::Unlock(v.buffer, p1, l1, p2, l2);
    snd::SetVolume(v.buffer, v.volume);
    snd::SetPan(v.buffer, v.pan);
    voices.push_back(std::move(v));
  }
  return voices;
}

// The bare reference mixer: the same voices, linear interpolation between
// neighbouring frames, left and right gains, float sums saturated onto the
// 16-bit output, 1024 frames a pass.
struct RefMixer {
  struct Ref {
    const int16_t* pcm;
    uint64_t frames;
    uint64_t pos = 0;  // 32.32 fixed point
    float gl, gr;
  };
  std::vector<Ref> refs;
  std::vector<float> acc = std::vector<float>(2 * kBlock);
  uint64_t step;

  RefMixer(const std::vector<Voice>& voices, uint32_t rate)
      : step((static_cast<uint64_t>(kVoiceRate) << 32) / rate) {
    for (const Voice& v : voices) {
      float g = Gain(v.volume);
      refs.push_back({v.pcm.data(), v.pcm.size(), 0, g * (v.pan > 0 ? Gain(-v.pan) : 1.0f),
                      g * (v.pan < 0 ? Gain(v.pan) : 1.0f)});
    }
  }

  void Mix(int16_t* out, int n) {
    std::fill(acc.begin(), acc.begin() + 2 * n, 0.0f);
    for (Ref& r : refs) {
      uint64_t pos = r.pos;
      for (int k = 0; k < n; ++k) {
        uint64_t f = pos >> 32;
        uint64_t next = f + 1 == r.frames ? 0 : f + 1;
        float t = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
        float s = static_cast<float>(r.pcm[f]) + static_cast<float>(r.pcm[next] - r.pcm[f]) * t;
        acc[2 * k] += s * r.gl;
        acc[2 * k + 1] += s * r.gr;
        pos += step;
        if ((pos >> 32) >= r.frames) pos -= r.frames << 32;
      }
      r.pos = pos;
    }
    for (int j = 0; j < 2 * n; ++j) {
      float x = std::clamp(static_cast<float>(out[j]) + acc[j], -32768.0f, 32767.0f);
      out[j] = static_cast<int16_t>(x < 0 ? x - 0.5f : x + 0.5f);
    }
  }
};

// The work on this thread, in turns: a chunk of MixInto, a chunk of the
// reference mixer, one decode of the whole file; each chunk lasts a few
// milliseconds and is timed by the wall clock. A chunk's wall time is its
// processor time unless the thread was preempted in it: the median over the
// chunks leaves those out, on either system alike. (Wine's processor clock
// counts whole 10 ms ticks, too coarse for chunks this short; its total
// over the run is compared with the chunks' wall time as a check.)
struct Compute {
  double mix = 0, mixref = 0, decode = 0;  // ms per second of audio
  double cpuShare = 0;                     // thread processor time / wall time over the run
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

Compute ComputeCosts(RefMixer& ref, double cpuSeconds, uint32_t rate) {
  constexpr int kChunkBlocks = 16;
  const double chunkAudio = static_cast<double>(kChunkBlocks * kBlock) / rate;
  bench::BareDecode bare(kOggFile);
  if (!bare.Ok()) std::abort();
  std::vector<int16_t> out(2 * kBlock);
  int64_t sink = 0;
  // Wall milliseconds per second of audio of each chunk.
  std::vector<double> mix, mixref, decode;
  auto mixChunk = [&](auto&& fn) {
    double w = Wall();
    for (int i = 0; i < kChunkBlocks; ++i) {
      std::fill(out.begin(), out.end(), int16_t{0});
      fn(out.data(), kBlock);
      sink += out[static_cast<size_t>(i) * 97 % out.size()];
    }
    return 1000 * (Wall() - w) / chunkAudio;
  };
  double cpu0 = ThreadCpu(), wall0 = Wall();
  while (ThreadCpu() - cpu0 < cpuSeconds) {
    mix.push_back(mixChunk([](int16_t* o, int n) { snd::MixInto(o, n); }));
    mixref.push_back(mixChunk([&ref](int16_t* o, int n) { ref.Mix(o, n); }));
    double w = Wall();
    double seconds = bare.Once();
    decode.push_back(1000 * (Wall() - w) / seconds);
    sink += bare.Block()[0];
  }
  Compute c;
  c.cpuShare = (ThreadCpu() - cpu0) / (Wall() - wall0);
  if (sink == 42) std::puts("");  // keeps the work from being optimised away
  c.mix = Median(mix);
  c.mixref = Median(mixref);
  c.decode = Median(decode);
  return c;
}

// How often a device phase looks whether its audio is done. Rarely: under
// Wine every sleep is a call to the server, and at a few milliseconds the
// looking alone would cost more than the output itself.
constexpr std::chrono::milliseconds kLook{50};
// Turns of each device phase.
constexpr int kTurns = 4;

// The device phases, summed over their turns: process processor time, audio
// produced, wall time.
struct Phase {
  double cpu = 0, audio = 0, wall = 0;
  double Cost() const { return audio > 0 ? 1000 * cpu / audio : 0; }  // ms per second of audio
  double Pace() const { return wall > 0 ? audio / wall : 0; }         // audio seconds per wall second
};

// Adds to `p` a turn of `seconds` of audio from the device, after `start`
// (called inside the turn, as its processor time counts).
template <class Start>
void Turn(Phase& p, double seconds, Start start) {
  double cpu = ProcessCpu(), wall = Wall();
  uint64_t from = snd::MixedFrames();
  start();
  uint64_t until = from + static_cast<uint64_t>(seconds * snd::DeviceRate());
  while (snd::MixedFrames() < until) std::this_thread::sleep_for(kLook);
  p.audio += static_cast<double>(snd::MixedFrames() - from) / snd::DeviceRate();
  p.cpu += ProcessCpu() - cpu;
  p.wall += Wall() - wall;
}
void Turn(Phase& p, double seconds) {
  Turn(p, seconds, [] {});
}

struct Stream {
  Phase phase;
  double refillNs = 0;     // the worker's own count
  double workerAudio = 0;  // the audio it refilled
  int late = 0;
  double Refill() const { return workerAudio > 0 ? refillNs / 1e6 / workerAudio : 0; }  // ms per second of audio
};

// A turn of the stream: created, played (looping) and destroyed in it.
void StreamTurn(Stream& s, double seconds) {
  TOGG* ogg = TOGG::Create(new TFileStream(kOggFile));
  if (!ogg->Ok()) std::abort();
  Turn(s.phase, seconds, [ogg] { ogg->Play(true); });
  // The halves the worker decoded (Play decodes the first two on this thread;
  // the worker keeps two halves ahead of the output, so its count is not the
  // audio mixed less those two).
  s.workerAudio += static_cast<double>(ogg->RefilledBytes()) / (4.0 * 44100);
  s.refillNs += static_cast<double>(ogg->RefillCpuNs());
  s.late += ogg->Underruns();
  ogg->Destroy();
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 12.0;
  double cpuSeconds = argc > 2 ? std::atof(argv[2]) : 1.0;
#ifdef _WIN32
  const char* system = "windows";
#else
  const char* system = "linux";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "11", 1);  // half a 1024-frame period: about twice real time
#endif
  if (!snd::OpenDevice()) {
    std::fprintf(stderr, "bench_sound_cost: no sound device\n");
    return 1;
  }
  if (!OggReady()) {
    std::fprintf(stderr, "bench_sound_cost: no Ogg Vorbis decoder\n");
    return 1;
  }
  const uint32_t rate = snd::DeviceRate();
  std::vector<Voice> voices = MakeVoices();
  RefMixer ref(voices, rate);
  double step = ClockStep();
  double clockRead = ThreadClockReadSeconds();
  double threadStart = ThreadStartSeconds();
  double wake = WakeSeconds();
  // Let the output settle before the first turn.
  Phase settle;
  Turn(settle, 0.5);

  // The phases take turns, so that drifts of the machine's speed and of
  // Wine's own work hit all three alike.
  Phase bare, mixed;
  Stream ogg;
  for (int turn = 0; turn < kTurns; ++turn) {
    Turn(bare, seconds / kTurns);
    Turn(mixed, seconds / kTurns, [&voices] {
      for (Voice& v : voices) snd::Play(v.buffer, true);
    });
    for (Voice& v : voices) snd::Stop(v.buffer);
    StreamTurn(ogg, seconds / kTurns);
  }
  // MixInto mixes whatever plays.
  for (Voice& v : voices) snd::Play(v.buffer, true);
  Compute compute = ComputeCosts(ref, cpuSeconds, rate);
  for (Voice& v : voices) snd::Stop(v.buffer);
  Stream busy;
  {
    bench::Hog hog(bench::Hog::OtherCores());
    StreamTurn(busy, seconds);
  }

  for (Voice& v : voices) snd::ReleaseBuffer(v.buffer);
  snd::CloseDevice();
  std::printf(
      "cost system=%s pace=%.2f clock_step_ms=%.3f clock_read_us=%.2f bare=%.3f voices=%.3f ogg=%.3f refill=%.3f "
      "late=%d busy_late=%d mix=%.4f mixref=%.4f decode=%.4f cpu_share=%.2f thread_start_us=%.1f wake_us=%.1f\n",
      system, (bare.audio + mixed.audio + ogg.phase.audio) / (bare.wall + mixed.wall + ogg.phase.wall), 1000 * step,
      1e6 * clockRead, bare.Cost(), mixed.Cost(), ogg.phase.Cost(), ogg.Refill(), ogg.late, busy.late, compute.mix,
      compute.mixref, compute.decode, compute.cpuShare, 1e6 * threadStart, 1e6 * wake);
  return 0;
}
