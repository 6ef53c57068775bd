#include "platform/decoded_track.h"

#include "platform/music_source.h"
#include "platform/resampler.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat::music {

namespace {

constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 768000;
constexpr int kMaxChannels = 8;
constexpr size_t kRingFrames = 1 << 15;  // about 0.7 s at 44.1 kHz
constexpr double kOutChunk = 4096;       // output frames the worker makes at a time
constexpr uint64_t kNoEnd = UINT64_MAX;

// How much of each channel goes left and right, by channel count, in the
// layout FLAC and WAV give each count: 3 FL FR FC; 4 FL FR BL BR; 5 FL FR FC
// BL BR; 6 FL FR FC LFE BL BR; 7 FL FR FC LFE BC SL SR; 8 FL FR FC LFE BL BR
// SL SR. Fronts go to their side whole; centres, backs and sides at -3 dB;
// the low-frequency channel not at all.
struct Weight {
  float left, right;
};
constexpr float kH = 0.70710678f;
constexpr Weight kFL{1, 0}, kFR{0, 1}, kC{kH, kH}, kLfe{0, 0}, kBL{kH, 0}, kBR{0, kH};
const std::vector<Weight> kLayouts[kMaxChannels + 1] = {
    {}, {{1, 1}}, {kFL, kFR}, {kFL, kFR, kC}, {kFL, kFR, kBL, kBR}, {kFL, kFR, kC, kBL, kBR},
    {kFL, kFR, kC, kLfe, kBL, kBR}, {kFL, kFR, kC, kLfe, kC, kBL, kBR}, {kFL, kFR, kC, kLfe, kBL, kBR, kBL, kBR},
};

int16_t ToS16(float x) { return static_cast<int16_t>(std::lrint(std::clamp(x * 32768.0f, -32768.0f, 32767.0f))); }

}  // namespace

struct DecodedTrack::Impl {
  // Fixed at the open, on the worker; read elsewhere only once `opened`.
  std::string fileName;
  std::unique_ptr<Source> source;
  uint32_t deviceRate = 0;
  double ratio = 1;           // output frames per file frame
  const soxr::Api* soxr = nullptr;
  soxr_t resampler = nullptr;  // null when the rates are the same
  std::vector<Weight> layout;
  float scale = 1;
  size_t inChunk = 0;

  // The worker's own.
  std::thread worker;
  std::vector<float> in, stereo, out;
  std::vector<int16_t> made;
  uint64_t madeInput = 0;   // file frames decoded since the first frame, over every pass
  uint64_t madeOutput = 0;  // output frames made since the first frame
  bool atEnd = false;       // the decoder reached the end of a pass; waiting to know what follows
  uint64_t passInput = 0;   // file frames of the pass being decoded
  uint64_t generation = 0;  // the play that what is made belongs to
  uint64_t lastPassEnd = 0;

  // Shared with the audio thread and the caller, under `m`.
  mutable std::mutex m;
  std::condition_variable wake;
  std::vector<int16_t> ring = std::vector<int16_t>(2 * kRingFrames);
  uint64_t head = 0;             // output frames played
  uint64_t tail = 0;             // output frames made
  std::deque<uint64_t> passEnds;  // where passes end, in output frames
  uint64_t end = kNoEnd;         // where the track ends for good
  uint64_t playGeneration = 0;
  bool opened = false;  // the worker has tried the file
  bool failed = false;  // and cannot play it
  bool started = false;
  bool loop = false;
  bool quit = false;

  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(m);
      quit = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    if (resampler) soxr->destroy(resampler);
  }

  // Worker: back to the first frame of the file.
  void Rewind() {
    source->Rewind();
    if (resampler) soxr->clear(resampler);
    madeInput = madeOutput = passInput = lastPassEnd = 0;
    atEnd = false;
  }

  // The output frames where `input` file frames end.
  uint64_t OutputAt(uint64_t input) const {
    return ratio != 1 ? static_cast<uint64_t>(std::llround(static_cast<double>(input) * ratio)) : input;
  }
  uint64_t PassFrames() const { return OutputAt(static_cast<uint64_t>(source->frames)); }

  // Worker: `frames` stereo frames of `stereo` through the resampler (or
  // not) onto `made`; null input flushes the resampler.
  void Emit(const float* frames, size_t count) {
    const float* src = frames;
    size_t n = count;
    if (resampler) {
      for (;;) {
        size_t used = 0, done = 0;
        soxr->process(resampler, src, n, &used, out.data(), out.size() / 2, &done);
        for (size_t i = 0; i < 2 * done; ++i) made.push_back(ToS16(out[i]));
        madeOutput += done;
        if (src) {
          src += 2 * used;
          n -= used;
          if (n == 0) break;
        } else if (done == 0) {
          break;
        }
      }
      return;
    }
    for (size_t i = 0; i < 2 * n; ++i) made.push_back(ToS16(src[i]));
    madeOutput += n;
  }

  // Worker: decodes one chunk onto `made`. At the end of the file it sets
  // atEnd and makes nothing more until Continue says what follows.
  void Decode() {
    if (atEnd) return;
    size_t n = source->Read(in.data(), inChunk);
    const int channels = source->channels;
    for (size_t f = 0; f < n; ++f) {
      const float* frame = &in[static_cast<size_t>(f) * channels];
      float l = 0, r = 0;
      for (int c = 0; c < channels; ++c) {
        l += frame[c] * layout[c].left;
        r += frame[c] * layout[c].right;
      }
      stereo[2 * f] = l * scale;
      stereo[2 * f + 1] = r * scale;
    }
    Emit(stereo.data(), n);
    madeInput += n;
    passInput += n;
    if (n < inChunk) atEnd = true;
  }

  // Worker, at the end of a pass: goes on into the next (looping, and the
  // pass gave at least one output frame: a pass of none would spin the
  // worker and flood the program with notices), else flushes the resampler and ends the track exactly
  // where its frames end. Returns the output frame where the pass ends, and
  // whether the track ends there.
  uint64_t Continue(bool looping, bool& last) {
    uint64_t passEnd = OutputAt(madeInput);
    last = !looping || passInput == 0 || passEnd == lastPassEnd;
    if (last) {
      Emit(nullptr, 0);
      // Exactly the pass's length: pad what the flush left short, drop what
      // it gave beyond.
      if (madeOutput < passEnd) {
        made.resize(made.size() + 2 * (passEnd - madeOutput), 0);
      } else if (madeOutput > passEnd) {
        made.resize(made.size() - 2 * std::min<uint64_t>(madeOutput - passEnd, made.size() / 2));
      }
      madeOutput = passEnd;
    } else {
      source->Rewind();
      passInput = 0;
      atEnd = false;
    }
    return passEnd;
  }

  // Caller holds `m`: what was made goes onto the ring.
  void Publish() {
    size_t frames = made.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
      size_t at = static_cast<size_t>((tail + i) % kRingFrames);
      ring[2 * at] = made[2 * i];
      ring[2 * at + 1] = made[2 * i + 1];
    }
    tail += frames;
    made.clear();
  }

  // Worker: opens the file and decodes its first chunk, so the first
  // mixing pass after that has the track's first frames. False when the file
  // cannot be played.
  bool OpenFile() {
    source = OpenSource(fileName.c_str(), deviceRate);
    if (!source) return false;
    const Source& info = *source;
    if (info.channels < 1 || info.channels > kMaxChannels || info.rate < static_cast<int>(kMinRate) ||
        info.rate > static_cast<int>(kMaxRate) || info.frames <= 0)
      return false;
    layout = kLayouts[info.channels];
    float left = 0, right = 0;
    for (const Weight& w : layout) {
      left += w.left;
      right += w.right;
    }
    scale = info.channels <= 2 ? 1.0f : 1.0f / std::max(left, right);
    if (static_cast<uint32_t>(info.rate) != deviceRate) {
      ratio = static_cast<double>(deviceRate) / info.rate;
      // Without the resampler a file at another rate cannot be played.
      if (!(soxr = soxr::Load())) return false;
      soxr_io_spec_t io = soxr->io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
      soxr_quality_spec_t quality = soxr->quality_spec(SOXR_VHQ, 0);
      soxr_error_t error = nullptr;
      resampler = soxr->create(info.rate, deviceRate, 2, &error, &io, &quality, nullptr);
      if (error || !resampler) return false;
    }
    if (PassFrames() == 0) return false;  // shorter than one output frame
    inChunk = static_cast<size_t>(std::clamp(kOutChunk / ratio, 16.0, 8192.0));
    in.resize(inChunk * static_cast<size_t>(info.channels));
    stereo.resize(2 * inChunk);
    out.resize(2 * (static_cast<size_t>(std::ceil(static_cast<double>(inChunk) * ratio)) + 256));
    // A file whose first read fails cannot be played either. A fifth of a
    // second is decoded before the first frame sounds, so a decoder that
    // is slow to give its next frames (a system's, just after it opened the
    // file) does not leave a gap right after the start.
    do {
      Decode();
    } while (!atEnd && madeOutput < std::min<uint64_t>(deviceRate / 5, kRingFrames / 2));
    return madeInput != 0 && !(atEnd && OutputAt(madeInput) == 0);
  }

  void Run() {
    bool playable = OpenFile();
    std::unique_lock<std::mutex> lock(m);
    opened = true;
    failed = !playable;
    // What was decoded belongs to the play asked for so far, unless the track
    // was halted after a start meanwhile (the loop below then starts over).
    if (playable && generation == playGeneration) Publish();
    wake.notify_all();
    if (failed) {
      // Nothing to play, and no end to report.
      end = 0;
      while (!quit) wake.wait(lock);
      return;
    }
    while (!quit) {
      if (generation != playGeneration) {
        generation = playGeneration;
        made.clear();
        lock.unlock();
        Rewind();
        lock.lock();
        continue;
      }
      bool room = tail - head + static_cast<uint64_t>(out.size() / 2) + inChunk <= kRingFrames;
      // At the end of a pass, what follows is known once the track plays.
      bool waiting = end != kNoEnd || (atEnd && !started);
      if (!room || waiting) {
        wake.wait(lock);
        continue;
      }
      bool looping = loop;
      bool reachedEnd = atEnd;
      lock.unlock();
      uint64_t passEnd = 0;
      bool last = false;
      if (reachedEnd) {
        passEnd = Continue(looping, last);
      } else {
        Decode();
      }
      lock.lock();
      if (generation != playGeneration) continue;
      Publish();
      if (reachedEnd) {
        // A pass that gave no output frame (the file failed at its start)
        // ends the track without a pass of its own; a play that gave none at
        // all still reports its end.
        if (passEnd != lastPassEnd || passEnd == 0) passEnds.push_back(passEnd);
        lastPassEnd = passEnd;
        if (last) end = passEnd;
      }
    }
  }
};

bool HasExtension(const char* fileName, std::initializer_list<const char*> extensions) {
  const char* dot = std::strrchr(fileName, '.');
  if (!dot) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (const char* ext : extensions) {
    size_t i = 0;
    while (dot[i] && ext[i] && lower(dot[i]) == lower(ext[i])) ++i;
    if (!dot[i] && !ext[i]) return true;
  }
  return false;
}

std::unique_ptr<DecodedTrack> DecodedTrack::Open(const char* fileName, uint32_t deviceRate) {
  if (!fileName || !*fileName || deviceRate == 0) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->fileName = fileName;
  impl->deviceRate = deviceRate;
  Impl* raw = impl.get();
  impl->worker = std::thread([raw] { raw->Run(); });
  return std::unique_ptr<DecodedTrack>(new DecodedTrack(std::move(impl)));
}

bool DecodedTrack::WaitOpened() {
  std::unique_lock<std::mutex> lock(impl_->m);
  impl_->wake.wait(lock, [this] { return impl_->opened; });
  return !impl_->failed;
}

bool DecodedTrack::Failed() const {
  std::lock_guard<std::mutex> lock(impl_->m);
  return impl_->failed;
}

DecodedTrack::DecodedTrack(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DecodedTrack::~DecodedTrack() = default;

void DecodedTrack::Start(bool loop) {
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    Impl& t = *impl_;
    if (t.failed) return;
    // Whatever was played of the last start is dropped; what was decoded
    // ahead from the first frame stays (the worker decides what follows the
    // end of a pass only once the track plays, so it holds no end yet).
    if (t.head != 0 || t.started) {
      t.head = t.tail = 0;
      t.passEnds.clear();
      t.end = kNoEnd;
      ++t.playGeneration;
    }
    t.loop = loop;
    t.started = true;
  }
  impl_->wake.notify_all();
}

void DecodedTrack::Halt() {
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    Impl& t = *impl_;
    // Not played since the open or the last halt: what was decoded ahead
    // from the first frame stays for the next start.
    if (t.failed || (t.head == 0 && !t.started)) return;
    t.started = false;
    t.head = t.tail = 0;
    t.passEnds.clear();
    t.end = kNoEnd;
    ++t.playGeneration;
  }
  impl_->wake.notify_all();
}

int DecodedTrack::Render(int16_t* out, int frames) {
  int passes = 0;
  size_t done = 0;
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    Impl& t = *impl_;
    if (t.started) {
      while (done < static_cast<size_t>(frames) && t.head < t.end) {
        uint64_t until = std::min(t.tail, t.end);
        if (!t.passEnds.empty()) until = std::min(until, t.passEnds.front());
        size_t n = static_cast<size_t>(std::min<uint64_t>(until - t.head, static_cast<uint64_t>(frames) - done));
        for (size_t i = 0; i < n; ++i) {
          size_t at = static_cast<size_t>((t.head + i) % kRingFrames);
          out[2 * (done + i)] = t.ring[2 * at];
          out[2 * (done + i) + 1] = t.ring[2 * at + 1];
        }
        t.head += n;
        done += n;
        bool passed = false;
        while (!t.passEnds.empty() && t.passEnds.front() <= t.head) {
          t.passEnds.pop_front();
          ++passes;
          passed = true;
        }
        if (n == 0 && !passed) break;  // the worker is behind: silence until it catches up
      }
      // Pass ends at the very frame played up to (a play that ended with no
      // frame at all).
      while (!t.passEnds.empty() && t.passEnds.front() <= t.head) {
        t.passEnds.pop_front();
        ++passes;
      }
    }
  }
  std::memset(out + 2 * done, 0, sizeof(int16_t) * 2 * (static_cast<size_t>(frames) - done));
  impl_->wake.notify_all();
  return passes;
}

bool DecodedTrack::Playing() const {
  std::lock_guard<std::mutex> lock(impl_->m);
  return !impl_->failed && impl_->started && impl_->head < impl_->end;
}

uint32_t DecodedTrack::FileRate() const { return static_cast<uint32_t>(impl_->source->rate); }
int DecodedTrack::FileChannels() const { return impl_->source->channels; }
uint64_t DecodedTrack::PassFrames() const { return impl_->PassFrames(); }

}  // namespace plat::music
