#include "sound/s_ogg.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "core/sys_main.h"
#include "platform/sound_device.h"
#include "platform/vorbisfile.h"

namespace {

const plat::vorbis::Api* decoderApi = nullptr;
bool ready = false;

const ov_callbacks streamCallbacks = {OggRead, OggSeek, OggClose, OggTell};

// ov_read reports a gap in the data once per gap and then goes on; a stream
// that reports nothing but gaps is treated as ended.
constexpr int MAX_HOLES_PER_FILL = 64;

TStream* AsStream(void* source) { return static_cast<TStream*>(source); }

int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

bool OggReady() {
  if (!ready && plat::snd::DeviceOpen()) {
    decoderApi = plat::vorbis::Load();
    ready = decoderApi != nullptr;
  }
  return ready;
}

size_t OggRead(void* destination, size_t size, size_t count, void* source) {
  if (size == 0 || count == 0 || !source) return 0;
  size_t items = 0;
  bool ok = Guard([&] {
    size_t bytes = size > SIZE_MAX / count ? SIZE_MAX : size * count;
    int32_t want = bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
    int32_t got = AsStream(source)->Read(destination, want);
    items = got > 0 ? static_cast<size_t>(got) / size : 0;
  });
  return ok ? items : 0;
}

int OggSeek(void* source, int64_t offset, int origin) {
  if (!source) return -1;
  int result = -1;
  bool ok = Guard([&] {
    TStream* s = AsStream(source);
    // Only the low 32 bits count; positions wrap like the stream's own.
    uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(offset));
    uint32_t base = 0;
    switch (origin) {
      case SEEK_SET: base = 0; break;
      case SEEK_CUR: base = static_cast<uint32_t>(s->Pos()); break;
      case SEEK_END: base = static_cast<uint32_t>(s->Size()); break;
      default: return;
    }
    s->SetPos(static_cast<int32_t>(base + low));
    result = 0;
  });
  return ok ? result : -1;
}

int OggClose(void*) { return 0; }  // the stream goes with its TOGG

long OggTell(void* source) {
  if (!source) return -1;
  long pos = -1;
  bool ok = Guard([&] { pos = AsStream(source)->Pos(); });
  return ok ? pos : -1;
}

// The one refill worker. Each stream's event relays its buffer's signals to
// the worker's own; woken, the worker refills every attached stream whose
// event is set, until a pass finds none, then waits again.
class OggWorker {
 public:
  // Never destroyed: a stream's event may relay a signal to it at any time
  // while the stream lives, also during the program's exit.
  static OggWorker& Get() {
    static OggWorker* worker = new OggWorker;
    return *worker;
  }

  plat::AutoResetEvent* Wake() { return &wake_; }

  void Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) return;
    quit_ = false;
    thread_ = std::thread([this] { Run(); });
  }

  // Waits for a refill in progress to end.
  void End() {
    std::thread thread;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_.joinable()) return;
      quit_ = true;
      thread = std::move(thread_);
    }
    wake_.Signal();
    thread.join();
  }

  // The stream's buffer is not playing yet and its event is clear.
  void Attach(TOGG* ogg) {
    Start();
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(streams_.begin(), streams_.end(), ogg) == streams_.end()) streams_.push_back(ogg);
  }

  // Once this returns, the worker does not touch the stream again until it is
  // attached again.
  void Detach(TOGG* ogg) {
    std::unique_lock<std::mutex> lock(mutex_);
    Remove(ogg);
    idle_.wait(lock, [&] { return busy_ != ogg; });
  }

 private:
  OggWorker() = default;

  void Remove(TOGG* ogg) {
    auto it = std::find(streams_.begin(), streams_.end(), ogg);
    if (it != streams_.end()) streams_.erase(it);
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      bool served = false;
      // By index: the list may change while a refill runs unlocked. A stream
      // skipped over by a removal is found by the next pass, which follows
      // every pass that refilled anything.
      for (size_t i = 0; i < streams_.size() && !quit_; ++i) {
        TOGG* ogg = streams_[i];
        if (!ogg->event_.TryWait()) continue;
        served = true;
        busy_ = ogg;
        lock.unlock();
        int64_t cpu = ThreadCpuNs();
        bool ok = Guard([ogg] { ogg->Refill(); });
        ogg->refillCpuNs_.fetch_add(ThreadCpuNs() - cpu, std::memory_order_relaxed);
        // A stream that stopped at its end, or whose data faulted, needs no
        // more refills until it plays again.
        bool done = !ok || !ogg->IsPlaying();
        lock.lock();
        busy_ = nullptr;
        if (done) Remove(ogg);
        idle_.notify_all();
      }
      if (served || quit_) continue;
      lock.unlock();
      wake_.Wait();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable idle_;  // busy_ went back to null
  std::vector<TOGG*> streams_;    // attached: refilled when signalled
  TOGG* busy_ = nullptr;          // the stream being refilled, unlocked
  bool quit_ = false;
  std::thread thread_;
  plat::AutoResetEvent wake_;
};

void OggStartWorker() { OggWorker::Get().Start(); }
void OggEndWorker() { OggWorker::Get().End(); }

TOGG* TOGG::Create(TStream* stream) {
  TOGG* ogg = new TOGG;
  ogg->stream_ = stream;
  ogg->decoder_ = new OggVorbis_File{};
  if (ready && stream && stream->Valid() &&
      decoderApi->open_callbacks(stream, ogg->decoder_, nullptr, 0, streamCallbacks) >= 0) {
    const vorbis_info* info = ogg->decoder_->vi;
    if (info && info->channels > 0 && info->channels <= UINT16_MAX && info->rate > 0) {
      plat::snd::PcmFormat format{static_cast<uint16_t>(info->channels),
                                  static_cast<uint32_t>(info->rate), 16};
      ogg->buffer_ = plat::snd::CreateBuffer(format, BUFFER_BYTES);
    }
    if (ogg->buffer_) {
      const uint32_t offsets[2] = {0, HALF_BYTES};
      ogg->event_.SetRelay(OggWorker::Get().Wake());
      plat::snd::SetNotifications(ogg->buffer_, offsets, 2, &ogg->event_);
      ogg->ok_ = true;
      ogg->SetVolume(100);
      return ogg;
    }
    // Opened, but the format has no buffer: the decoder holds memory of its own.
    decoderApi->clear(ogg->decoder_);
  }
  delete ogg->stream_;
  ogg->stream_ = nullptr;
  delete ogg->decoder_;
  ogg->decoder_ = nullptr;
  return ogg;
}

void TOGG::Destroy() {
  if (ok_) {
    OggWorker::Get().Detach(this);
    // The buffer goes first, so no notification can reach the event after.
    plat::snd::ReleaseBuffer(buffer_);
    buffer_ = nullptr;
    decoderApi->clear(decoder_);
    delete decoder_;
    delete stream_;
  }
  delete this;
}

void TOGG::SetVolume(int32_t percent) {
  if (!ok_) return;
  percent = std::clamp(percent, 0, 100);
  int32_t level = percent == 0 ? plat::snd::VOLUME_MIN
                               : static_cast<int32_t>(std::lround(3322.0 * std::log10(percent / 100.0)));
  plat::snd::SetVolume(buffer_, level);
}

void TOGG::Play(bool loop) {
  if (!ok_) return;
  if (IsPlaying()) Stop();
  // The worker may still be in the refill that stopped the stream at its end.
  OggWorker::Get().Detach(this);
  loop_ = loop;
  if (ending_) {
    ending_ = false;
    lastFill_ = false;
    Rewind();
  }
  // Both halves hold the file's sound before the buffer starts, a new stream
  // as much as a replay: its first sample plays in the next mixing period,
  // not after a half of whatever the buffer held, and nothing from before a
  // stop is heard between the halves.
  fresh_[0] = fresh_[1] = false;
  filled_ = false;
  RefillHalf(0);
  RefillHalf(HALF_BYTES);
  // Playback begins with half 0 at position 0.
  fresh_[0] = false;
  lastHalf_ = 0;
  event_.Reset();
  OggWorker::Get().Attach(this);
  plat::snd::Play(buffer_, true);
}

void TOGG::Stop() {
  if (!ok_) return;
  plat::snd::Stop(buffer_);
  OggWorker::Get().Detach(this);
  StopBuffer();
}

bool TOGG::IsPlaying() { return ok_ && plat::snd::IsPlaying(buffer_); }

void TOGG::Refill() {
  bool playing = IsPlaying();
  uint32_t play = 0;
  uint32_t write = 0;
  if (playing) plat::snd::GetPosition(buffer_, &play, &write);
  uint32_t offset = playing && play < HALF_BYTES ? HALF_BYTES : 0;
  if (playing) {
    int current = offset == 0 ? 1 : 0;
    if (current != lastHalf_) {
      if (filled_ && !fresh_[current]) underruns_.fetch_add(1, std::memory_order_relaxed);
      fresh_[current] = false;
      lastHalf_ = current;
    }
    // Woken while the half filled last has not begun yet: nothing to do.
    if (fresh_[1 - current]) return;
  }
  written_ = 0;
  RefillHalf(offset);
  refilledBytes_.fetch_add(written_, std::memory_order_relaxed);
  if (playing && buffer_ && plat::snd::IsPlaying(buffer_) &&
      plat::snd::GetPosition(buffer_, &play, &write) && play >= offset &&
      play - offset < HALF_BYTES) {
    // The half began to play while it was being written.
    underruns_.fetch_add(1, std::memory_order_relaxed);
  }
}

void TOGG::RefillHalf(uint32_t offset) {
  if (ending_) {
    StopBuffer();
    return;
  }
  ending_ = lastFill_;
  Fill(offset);
}

void TOGG::Fill(uint32_t offset) {
  written_ = 0;
  wanted_ = HALF_BYTES;
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t len1 = 0;
  uint32_t len2 = 0;
  if (!plat::snd::Lock(buffer_, offset, HALF_BYTES, &part1, &len1, &part2, &len2)) return;
  wanted_ = static_cast<int32_t>(std::min(len1, HALF_BYTES));
  char* half = static_cast<char*>(part1);
  if (!Decode(half)) {
    if (loop_) {
      // Start again as often as the half needs (a file can be shorter than a
      // half); a rewind that brings nothing new ends the attempt.
      while (written_ < wanted_) {
        int32_t before = written_;
        if (!Rewind() || Decode(half) || written_ == before) break;
      }
    }
    if (written_ < wanted_) {
      std::memset(half + written_, 0, static_cast<size_t>(wanted_ - written_));
      if (!loop_) lastFill_ = true;
    }
  }
  plat::snd::Unlock(buffer_, part1, len1, part2, len2);
  fresh_[offset / HALF_BYTES] = true;
  filled_ = true;
}

bool TOGG::Decode(char* half) {
  int holes = 0;
  while (written_ < wanted_) {
    long got = decoderApi->read(decoder_, half + written_, wanted_ - written_, 0, 2, 1, nullptr);
    if (got > 0) {
      written_ += static_cast<int32_t>(std::min<long>(got, wanted_ - written_));
    } else if (got == OV_HOLE && ++holes <= MAX_HOLES_PER_FILL) {
      continue;
    } else {
      // The end of the data, or a decoding error, which ends it just the same:
      // nothing is written for a negative result.
      return false;
    }
  }
  return true;
}

bool TOGG::Rewind() { return decoderApi->pcm_seek(decoder_, 0) == 0; }

void TOGG::StopBuffer() {
  plat::snd::Stop(buffer_);
  plat::snd::SetPosition(buffer_, 0);
  ending_ = true;
  lastFill_ = true;
}
