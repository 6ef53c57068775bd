// The software mixer behind the sound buffers, the same on every system. The
// backend's stream (platform/sound_stream.h) pulls the mix on its audio
// thread, adding it to whatever the stream plays itself.
//
// Locking: one mutex guards every buffer field the mixer reads and the list of
// live buffers. The audio thread holds it for one mixing pass and does nothing
// there but arithmetic and signalling events: no allocation, no calls out.
// Nothing calls into the stream while holding it (the stream's own audio lock
// would invert the order).
#include "platform/sound_device.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound_stream.h"

namespace plat::snd {

namespace {

constexpr uint32_t kDeviceRate = 44100;
constexpr int kMixBlock = 1024;     // frames mixed per pass over the voices
// Staging memory larger than this is given back after each unlock, so a
// loaded sample does not keep a second copy of its data.
constexpr size_t kKeepStaging = 64 * 1024;

struct SampleData {
  std::vector<uint8_t> bytes;
};

float GainOf(int32_t hundredthsOfDb) {
  if (hundredthsOfDb <= VOLUME_MIN) return 0.0f;
  if (hundredthsOfDb >= 0) return 1.0f;
  return std::pow(10.0f, static_cast<float>(hundredthsOfDb) / 2000.0f);
}

}  // namespace

class Buffer {
 public:
  std::shared_ptr<SampleData> data;
  PcmFormat format{};
  uint32_t blockAlign = 0;
  uint32_t bytes = 0;
  uint64_t frames = 0;

  // Read by the mixer: change only under the device mutex.
  bool attached = false;
  bool playing = false;
  bool looping = false;
  uint64_t pos = 0;   // frames, 32.32 fixed point
  uint64_t step = 0;  // frames of data per output frame, 32.32
  int32_t volume = 0;
  int32_t pan = 0;
  uint32_t frequency = 0;
  float gainLeft = 1.0f;
  float gainRight = 1.0f;
  std::vector<uint32_t> notify;
  AutoResetEvent* event = nullptr;

  // The open lock. The view is a staging copy, written back by Unlock, so the
  // mixer never reads bytes another thread is writing.
  bool locked = false;
  uint32_t lockOffset = 0;
  uint32_t lockLen1 = 0;
  uint32_t lockLen2 = 0;
  std::vector<uint8_t> staging;
};

namespace {

struct Device {
  std::mutex mutex;
  bool open = false;
  bool opening = false;  // PrepareDevice started the stream, OpenDevice has not seen it run
  uint32_t rate = 0;
  std::vector<Buffer*> live;
  std::vector<float> scratch;  // kMixBlock stereo frames
  std::atomic<uint64_t> mixed{0};
  // The music source, behind a lock of its own: the source takes the music
  // player's lock, which the player holds while it calls into the buffers.
  std::mutex musicMutex;
  MusicSource music = nullptr;
};

Device& Dev() {
  static Device device;
  return device;
}

void UpdateStep(Buffer& b, uint32_t deviceRate) {
  if (deviceRate == 0) return;
  b.step = (static_cast<uint64_t>(b.frequency) << 32) / deviceRate;
  if (b.step == 0) b.step = 1;
}

void UpdateGains(Buffer& b) {
  float v = GainOf(b.volume);
  b.gainLeft = v * (b.pan > 0 ? GainOf(-b.pan) : 1.0f);
  b.gainRight = v * (b.pan < 0 ? GainOf(b.pan) : 1.0f);
}

template <int CH, int BITS>
inline void Fetch(const uint8_t* raw, uint64_t frame, float& l, float& r) {
  if constexpr (BITS == 16) {
    const int16_t* s = reinterpret_cast<const int16_t*>(raw) + frame * CH;
    l = static_cast<float>(s[0]);
    r = CH == 2 ? static_cast<float>(s[1]) : l;
  } else {
    const uint8_t* s = raw + frame * CH;
    l = static_cast<float>((static_cast<int>(s[0]) - 128) * 256);
    r = CH == 2 ? static_cast<float>((static_cast<int>(s[1]) - 128) * 256) : l;
  }
}

// Adds `n` output frames of one voice into `out` (stereo floats). Linear
// interpolation between neighbouring frames; the loop body runs without bound
// checks over the stretch where the next frame is known to exist. Returns the
// number of times the position wrapped; clears `playing` at a non-looping end.
template <int CH, int BITS>
uint32_t MixVoice(Buffer& b, float* out, int n) {
  const uint8_t* raw = b.data->bytes.data();
  const uint64_t frames = b.frames;
  const uint64_t lastSafe = (frames - 1) << 32;  // below it, frame idx + 1 exists
  const uint64_t step = b.step;
  const float gl = b.gainLeft;
  const float gr = b.gainRight;
  constexpr float kFrac = 1.0f / 4294967296.0f;
  uint64_t pos = b.pos;
  uint32_t wraps = 0;
  int i = 0;
  while (i < n) {
    uint64_t idx = pos >> 32;
    if (idx >= frames) {
      if (b.looping) {
        pos -= (pos >> 32) / frames * frames << 32;
        ++wraps;
        continue;
      }
      b.playing = false;
      pos = 0;
      break;
    }
    if (pos < lastSafe) {
      uint64_t run = (lastSafe - pos + step - 1) / step;
      int count = static_cast<int>(std::min<uint64_t>(run, static_cast<uint64_t>(n - i)));
      float* o = out + 2 * i;
      for (int k = 0; k < count; ++k) {
        uint64_t f = pos >> 32;
        float t = static_cast<float>(static_cast<uint32_t>(pos)) * kFrac;
        float l0, r0, l1, r1;
        Fetch<CH, BITS>(raw, f, l0, r0);
        Fetch<CH, BITS>(raw, f + 1, l1, r1);
        o[2 * k] += (l0 + (l1 - l0) * t) * gl;
        o[2 * k + 1] += (r0 + (r1 - r0) * t) * gr;
        pos += step;
      }
      i += count;
    } else {
      // The last frame: interpolate towards the start when looping, else hold.
      float t = static_cast<float>(static_cast<uint32_t>(pos)) * kFrac;
      float l0, r0, l1, r1;
      Fetch<CH, BITS>(raw, idx, l0, r0);
      if (b.looping) {
        Fetch<CH, BITS>(raw, 0, l1, r1);
      } else {
        l1 = l0;
        r1 = r0;
      }
      out[2 * i] += (l0 + (l1 - l0) * t) * gl;
      out[2 * i + 1] += (r0 + (r1 - r0) * t) * gr;
      pos += step;
      ++i;
    }
  }
  b.pos = pos;
  return wraps;
}

uint32_t MixOne(Buffer& b, float* out, int n) {
  bool stereo = b.format.channels == 2;
  if (b.format.bitsPerSample == 16) return stereo ? MixVoice<2, 16>(b, out, n) : MixVoice<1, 16>(b, out, n);
  return stereo ? MixVoice<2, 8>(b, out, n) : MixVoice<1, 8>(b, out, n);
}

// Signals the buffer's event when the play position moved from byte p0 over
// one of its offsets. Called with the device mutex held, so a released buffer
// or a replaced event is never signalled afterwards.
void Notify(Buffer& b, uint32_t p0, uint32_t p1, uint32_t wraps, bool stopped) {
  if (!b.event) return;
  bool hit = false;
  for (uint32_t o : b.notify) {
    if (o == NOTIFY_STOP) {
      hit = hit || stopped;
    } else if (stopped) {
      hit = hit || o > p0 || wraps > 0;  // played through to the end
    } else if (wraps == 0) {
      hit = hit || (o > p0 && o <= p1);
    } else if (wraps == 1) {
      hit = hit || o > p0 || o <= p1;
    } else {
      hit = true;
    }
  }
  if (hit) b.event->Signal();
}

inline int16_t Saturate(float x) {
  x = std::clamp(x, -32768.0f, 32767.0f);
  return static_cast<int16_t>(x < 0 ? x - 0.5f : x + 0.5f);
}

// The mixing pass; the device mutex is held.
void MixLocked(Device& d, int16_t* out, int frames) {
  bool any = false;
  for (Buffer* b : d.live) any = any || b->playing;
  if (!any) return;
  float* acc = d.scratch.data();
  while (frames > 0) {
    int n = std::min(frames, kMixBlock);
    std::fill(acc, acc + 2 * n, 0.0f);
    for (Buffer* b : d.live) {
      if (!b->playing) continue;
      uint32_t p0 = static_cast<uint32_t>(b->pos >> 32) * b->blockAlign;
      uint32_t wraps = MixOne(*b, acc, n);
      uint32_t p1 = static_cast<uint32_t>(b->pos >> 32) * b->blockAlign;
      Notify(*b, p0, p1, wraps, !b->playing);
    }
    for (int j = 0; j < 2 * n; ++j) out[j] = Saturate(static_cast<float>(out[j]) + acc[j]);
    out += 2 * n;
    frames -= n;
  }
}

// The stream's fill: runs on its audio thread.
void Fill(int16_t* out, int frames) {
  Device& d = Dev();
  {
    std::lock_guard<std::mutex> lock(d.musicMutex);
    if (d.music) d.music(out, frames);
  }
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    MixLocked(d, out, frames);
  }
  d.mixed.fetch_add(static_cast<uint64_t>(frames), std::memory_order_release);
}

bool ValidFormat(const PcmFormat& f) {
  return (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.rate >= FREQUENCY_MIN && f.rate <= FREQUENCY_MAX;
}

void Detach(Device& d, Buffer* b) {
  auto it = std::find(d.live.begin(), d.live.end(), b);
  if (it != d.live.end()) {
    *it = d.live.back();
    d.live.pop_back();
  }
  b->attached = false;
  b->playing = false;
}

bool Opening() {
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.opening;
}

}  // namespace

bool AudioAvailable() { return stream::Available(); }

bool PrepareDevice() {
  Device& d = Dev();
  {
    // Ready before the stream starts pulling from it.
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.open || d.opening) return false;
    d.scratch.resize(2 * kMixBlock);
    d.live.reserve(256);
    d.mixed.store(0, std::memory_order_relaxed);
  }
  if (!stream::Open(kDeviceRate, Fill)) return false;
  std::lock_guard<std::mutex> lock(d.mutex);
  d.opening = true;
  return true;
}

bool OpenDevice() {
  Device& d = Dev();
  if (DeviceOpen()) return true;
  if (!Opening() && !PrepareDevice()) return false;
  uint32_t rate = 0;
  const bool ok = stream::Opened(&rate);
  std::lock_guard<std::mutex> lock(d.mutex);
  d.opening = false;
  d.open = ok;
  d.rate = ok ? rate : 0;
  return ok;
}

void CloseDevice() {
  Device& d = Dev();
  if (Opening()) OpenDevice();
  // Also when nothing opened: the system's audio, started to look for a
  // device, goes now.
  stream::Close();  // no mixing pass runs after this
  if (!DeviceOpen()) return;
  std::lock_guard<std::mutex> lock(d.mutex);
  for (Buffer* b : d.live) {
    b->attached = false;
    b->playing = false;
  }
  d.live.clear();
  d.open = false;
  d.rate = 0;
}

bool DeviceOpen() {
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.open;
}

uint32_t DeviceRate() {
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.rate;
}

uint64_t MixedFrames() { return Dev().mixed.load(std::memory_order_acquire); }

Buffer* CreateBuffer(const PcmFormat& format, uint32_t bytes) {
  if (!ValidFormat(format)) return nullptr;
  uint32_t blockAlign = format.channels * (format.bitsPerSample / 8u);
  if (bytes < blockAlign) return nullptr;
  auto b = std::make_unique<Buffer>();
  b->data = std::make_shared<SampleData>();
  // Silence: 0x80 for unsigned 8-bit data.
  b->data->bytes.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
  b->format = format;
  b->blockAlign = blockAlign;
  b->bytes = bytes;
  b->frames = bytes / blockAlign;
  b->frequency = format.rate;
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (!d.open) return nullptr;
  UpdateStep(*b, d.rate);
  b->attached = true;
  d.live.push_back(b.get());
  return b.release();
}

Buffer* DuplicateBuffer(Buffer* source) {
  if (!source) return nullptr;
  auto b = std::make_unique<Buffer>();
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (!d.open || !source->attached) return nullptr;
  b->data = source->data;
  b->format = source->format;
  b->blockAlign = source->blockAlign;
  b->bytes = source->bytes;
  b->frames = source->frames;
  b->volume = source->volume;
  b->pan = source->pan;
  b->frequency = source->frequency;
  b->step = source->step;
  b->gainLeft = source->gainLeft;
  b->gainRight = source->gainRight;
  b->attached = true;
  d.live.push_back(b.get());
  return b.release();
}

void ReleaseBuffer(Buffer* buffer) {
  if (!buffer) return;
  Device& d = Dev();
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    Detach(d, buffer);
  }
  delete buffer;
}

bool Lock(Buffer* b, uint32_t offset, uint32_t bytes, void** part1, uint32_t* len1, void** part2,
          uint32_t* len2) {
  if (!b || bytes == 0 || bytes > b->bytes || offset >= b->bytes) return false;
  Device& d = Dev();
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    if (b->locked) return false;
    b->locked = true;
  }
  // Grown (and its pages touched) outside the mutex: only the lock holder
  // uses the staging memory.
  if (b->staging.size() < bytes) b->staging.resize(bytes);
  uint32_t first = std::min(bytes, b->bytes - offset);
  uint32_t second = bytes - first;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    const uint8_t* src = b->data->bytes.data();
    std::memcpy(b->staging.data(), src + offset, first);
    if (second) std::memcpy(b->staging.data() + first, src, second);
    b->lockOffset = offset;
    b->lockLen1 = first;
    b->lockLen2 = second;
  }
  *part1 = b->staging.data();
  *len1 = first;
  if (part2) *part2 = second ? b->staging.data() + first : nullptr;
  if (len2) *len2 = second;
  return true;
}

bool Unlock(Buffer* b, void* part1, uint32_t len1, void* part2, uint32_t len2) {
  if (!b) return false;
  Device& d = Dev();
  std::vector<uint8_t> dropped;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!b->locked || part1 != b->staging.data() ||
        (part2 && (b->lockLen2 == 0 || part2 != b->staging.data() + b->lockLen1)))
      return false;
    uint8_t* dst = b->data->bytes.data();
    std::memcpy(dst + b->lockOffset, b->staging.data(), std::min(len1, b->lockLen1));
    if (part2) std::memcpy(dst, b->staging.data() + b->lockLen1, std::min(len2, b->lockLen2));
    b->locked = false;
    if (b->staging.size() > kKeepStaging) dropped.swap(b->staging);
  }
  return true;  // `dropped` is freed here, outside the mutex
}

bool Play(Buffer* b, bool looping) {
  if (!b) return false;
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (!b->attached) return false;
  b->playing = true;
  b->looping = looping;
  return true;
}

void Stop(Buffer* b) {
  if (!b) return;
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (!b->playing) return;
  b->playing = false;
  if (b->event && std::find(b->notify.begin(), b->notify.end(), NOTIFY_STOP) != b->notify.end())
    b->event->Signal();
}

bool IsPlaying(Buffer* b) {
  if (!b) return false;
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  return b->playing;
}

bool GetPosition(Buffer* b, uint32_t* play, uint32_t* write) {
  if (!b) return false;
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  uint64_t frame = b->pos >> 32;
  if (frame >= b->frames) frame = 0;
  if (play) *play = static_cast<uint32_t>(frame) * b->blockAlign;
  // The mixer reads the frame at the position and the one after it.
  if (write) *write = static_cast<uint32_t>((frame + 2) % b->frames) * b->blockAlign;
  return true;
}

void SetPosition(Buffer* b, uint32_t play) {
  if (!b || play >= b->bytes) return;
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  b->pos = static_cast<uint64_t>(play / b->blockAlign) << 32;
}

void SetVolume(Buffer* b, int32_t hundredthsOfDb) {
  if (!b) return;
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  b->volume = std::clamp(hundredthsOfDb, VOLUME_MIN, VOLUME_MAX);
  UpdateGains(*b);
}

void SetPan(Buffer* b, int32_t hundredthsOfDb) {
  if (!b) return;
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  b->pan = std::clamp(hundredthsOfDb, PAN_LEFT, PAN_RIGHT);
  UpdateGains(*b);
}

bool SetFrequency(Buffer* b, uint32_t hz) {
  if (!b) return false;
  if (hz == 0) hz = b->format.rate;
  if (hz < FREQUENCY_MIN || hz > FREQUENCY_MAX) return false;
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  b->frequency = hz;
  UpdateStep(*b, d.rate);
  return true;
}

uint32_t BufferBytes(Buffer* b) { return b ? b->bytes : 0; }

void SetNotifications(Buffer* b, const uint32_t* offsets, int count, AutoResetEvent* event) {
  if (!b) return;
  std::vector<uint32_t> list;
  if (offsets && count > 0 && event) list.assign(offsets, offsets + count);
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  b->notify.swap(list);
  b->event = b->notify.empty() ? nullptr : event;
  // `list` (the old set) is freed after the mutex is released.
}

void SetMusicSource(MusicSource source) {
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.musicMutex);
  d.music = source;
}

void MixInto(int16_t* out, int frames) {
  Device& d = Dev();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (!d.open || frames <= 0) return;
  MixLocked(d, out, frames);
}

}  // namespace plat::snd
