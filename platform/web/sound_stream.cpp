// The sound stream in the browser: a mixing thread of ours fills a ring of
// frames in the module's (shared) memory, and an AudioWorklet of the page's
// audio context plays from it. The worklet runs on the browser's audio
// thread, so sound goes on while the main thread draws.
//
// A page may start sound only after the user has touched it: until then the
// context waits, the ring fills up and the mixer waits with it, as a device
// that pulls no frames. The first key press or click starts it.
//
// For tests, the page can tap what the worklet plays: Module.brimelAudioTap()
// starts collecting the frames it hands to the browser (interleaved 16-bit,
// in Module.brimelAudioTapped), exactly as the mixer produced them.
#include "platform/sound_stream.h"

#include <emscripten.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace plat::snd::stream {

namespace {

constexpr int kChannels = 2;
constexpr uint32_t kRingFrames = 4096;  // about 93 ms at 44.1 kHz
constexpr int kPeriod = 512;            // frames the mixer makes at a time

struct Ring {
  std::atomic<uint32_t> read{0};   // frames the worklet has taken, ever
  std::atomic<uint32_t> write{0};  // frames the mixer has put in, ever
  int16_t frames[kRingFrames * kChannels];
};

Ring* ring = nullptr;
Fill fill = nullptr;
std::thread mixer;
std::atomic<bool> running{false};
uint32_t opened = 0;  // the rate the context runs at; 0 when none was made

EM_JS(int, brimel_audio_available, (), {
  return typeof AudioContext !== "undefined" && typeof AudioWorkletNode !== "undefined" ? 1 : 0;
});

// Starts the context and its worklet over the ring; returns the context's
// rate, 0 when there is none.
EM_JS(int, brimel_audio_open, (int rate, int ring, int frames, int indices), {
  if (typeof AudioContext === "undefined" || typeof AudioWorkletNode === "undefined") return 0;
  let context;
  try {
    context = new AudioContext({ sampleRate: rate, latencyHint: "interactive" });
  } catch (e) {
    try { context = new AudioContext(); } catch (e2) { return 0; }
  }
  const processor = `
    class BrimelRing extends AudioWorkletProcessor {
      constructor(options) {
        super();
        const o = options.processorOptions;
        this.samples = new Int16Array(o.memory, o.ring, o.frames * 2);
        this.indices = new Uint32Array(o.memory, o.indices, 2);
        this.frames = o.frames;
        this.tap = false;
        this.port.onmessage = (e) => { this.tap = e.data === "tap"; };
      }
      process(inputs, outputs) {
        const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
        const n = left.length;
        let read = Atomics.load(this.indices, 0);
        const ready = (Atomics.load(this.indices, 1) - read) >>> 0;
        const take = Math.min(n, ready);
        const tapped = this.tap && take > 0 ? new Int16Array(take * 2) : null;
        for (let i = 0; i < take; ++i, ++read) {
          const at = (read % this.frames) * 2;
          const l = this.samples[at], r = this.samples[at + 1];
          left[i] = l / 32768;
          right[i] = r / 32768;
          if (tapped) { tapped[2 * i] = l; tapped[2 * i + 1] = r; }
        }
        for (let i = take; i < n; ++i) { left[i] = 0; right[i] = 0; }
        Atomics.store(this.indices, 0, read >>> 0);
        if (tapped) this.port.postMessage(tapped, [tapped.buffer]);
        return true;
      }
    }
    registerProcessor("brimel-ring", BrimelRing);`;
  const url = URL.createObjectURL(new Blob([processor], { type: "application/javascript" }));
  const audio = { context: context, node: null };
  Module.brimelAudio = audio;
  Module.brimelAudioTapped = Module.brimelAudioTapped || [];
  context.audioWorklet.addModule(url).then(() => {
    if (Module.brimelAudio !== audio) return;
    audio.node = new AudioWorkletNode(context, "brimel-ring", {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
      processorOptions: { memory: wasmMemory.buffer, ring: ring, frames: frames, indices: indices },
    });
    audio.node.port.onmessage = (e) => Module.brimelAudioTapped.push(e.data);
    if (audio.tap) audio.node.port.postMessage("tap");
    audio.node.connect(context.destination);
  });
  Module.brimelAudioTap = () => {
    Module.brimelAudioTapped = [];
    audio.tap = true;
    if (audio.node) audio.node.port.postMessage("tap");
  };
  // Started by the first gesture where the browser asks for one.
  const resume = () => { if (context.state === "suspended") context.resume(); };
  audio.resume = resume;
  for (const type of ["pointerdown", "keydown"]) window.addEventListener(type, resume, true);
  resume();
  return context.sampleRate;
});

EM_JS(void, brimel_audio_close, (), {
  const audio = Module.brimelAudio;
  if (!audio) return;
  Module.brimelAudio = null;
  for (const type of ["pointerdown", "keydown"]) window.removeEventListener(type, audio.resume, true);
  if (audio.node) audio.node.disconnect();
  audio.context.close();
});

void MixLoop() {
  std::vector<int16_t> period(kPeriod * kChannels);
  while (running.load(std::memory_order_acquire)) {
    const uint32_t read = ring->read.load(std::memory_order_acquire);
    const uint32_t write = ring->write.load(std::memory_order_relaxed);
    if (kRingFrames - (write - read) < static_cast<uint32_t>(kPeriod)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      continue;
    }
    std::memset(period.data(), 0, period.size() * sizeof(int16_t));
    fill(period.data(), kPeriod);
    for (int i = 0; i < kPeriod; ++i) {
      const uint32_t at = ((write + static_cast<uint32_t>(i)) % kRingFrames) * kChannels;
      ring->frames[at] = period[static_cast<size_t>(i) * 2];
      ring->frames[at + 1] = period[static_cast<size_t>(i) * 2 + 1];
    }
    ring->write.store(write + kPeriod, std::memory_order_release);
  }
}

}  // namespace

bool Available() { return brimel_audio_available() != 0; }

// The page's audio context is made at once (the worklet starts on its own
// thread of the browser's); there is nothing to wait for.
bool Open(uint32_t rate, Fill f) {
  if (running.load()) return false;
  if (!ring) ring = new Ring;  // kept: the worklet may read it until the context closes
  ring->read.store(0);
  ring->write.store(0);
  static_assert(sizeof(std::atomic<uint32_t>) == 4);
  const int got = brimel_audio_open(static_cast<int>(rate), static_cast<int>(reinterpret_cast<intptr_t>(ring->frames)),
                                    static_cast<int>(kRingFrames),
                                    static_cast<int>(reinterpret_cast<intptr_t>(&ring->read)));
  opened = got > 0 ? static_cast<uint32_t>(got) : 0;
  if (opened == 0) return true;  // Opened reports it
  fill = f;
  running.store(true, std::memory_order_release);
  mixer = std::thread(MixLoop);
  return true;
}

bool Opened(uint32_t* rate) {
  if (opened == 0) return false;
  *rate = opened;
  return true;
}

void Close() {
  if (running.exchange(false) && mixer.joinable()) mixer.join();
  brimel_audio_close();
  fill = nullptr;
  opened = 0;
}

}  // namespace plat::snd::stream
