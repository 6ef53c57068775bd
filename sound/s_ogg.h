// TOGG: Ogg Vorbis streamed through a two-half sound buffer, refilled by one
// worker thread shared by every stream.
#ifndef BRIMEL_SOUND_S_OGG_H
#define BRIMEL_SOUND_S_OGG_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/event.h"

class TStream;
struct OggVorbis_File;
namespace plat::snd {
class Buffer;
}

// Whether streaming can be used: the decoder library and its entry points are
// there and the sound device is open. Once true it stays true.
bool OggReady();

// The decoder's stream callbacks; the source is the TStream being played.
// Failures of the stream become 0 (read) or -1 (seek, tell) for the decoder.
size_t OggRead(void* destination, size_t size, size_t count, void* source);
int OggSeek(void* source, int64_t offset, int origin);
int OggClose(void* source);
long OggTell(void* source);

// The refill worker: one thread that serves every playing stream, refilling
// a stream's half each time its buffer's play position crosses into the
// other half. It starts with the first play, or before it with
// OggStartWorker (the sound object starts it with the device, so that no
// play waits for a thread to start), and runs until OggEndWorker. Both are
// for the main thread; streams still playing when it ends are refilled
// again once it is started again.
void OggStartWorker();
void OggEndWorker();

class OggWorker;

// One Ogg Vorbis stream. Created, played, stopped and destroyed on the main
// thread; while it plays, the refill worker refills its buffer.
class TOGG {
 public:
  static constexpr uint32_t BUFFER_BYTES = 65536;
  static constexpr uint32_t HALF_BYTES = BUFFER_BYTES / 2;

  // Takes the stream over. Always returns an object; when the stream is not
  // Ogg Vorbis data, streaming is not ready or the buffer is refused, the
  // object plays nothing and the stream is already freed.
  static TOGG* Create(TStream* stream);
  // Takes the stream from the worker (waiting for a refill in progress to
  // end), then frees the stream, the buffer and the decoder.
  void Destroy();

  void SetVolume(int32_t percent);
  // Starts from the beginning of the file and hands the stream to the
  // worker; a playing stream is stopped first. Both halves are decoded here,
  // before the buffer starts, so the sound begins with the next mixing period.
  void Play(bool loop);
  // Stops playback, takes the stream from the worker and rewinds, so the
  // next Play starts from the beginning. No refill of this stream runs once
  // Stop (or Destroy) has returned.
  void Stop();
  bool IsPlaying();
  // Fills the half of the buffer that is not playing (worker thread).
  void Refill();

  bool Ok() const { return ok_; }
  // Halves that began to play before they were refilled, since creation.
  int32_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }
  // Processor time the worker spent refilling, since creation.
  int64_t RefillCpuNs() const { return refillCpuNs_.load(std::memory_order_relaxed); }
  // Bytes of sound the worker decoded into halves, since creation: what
  // RefillCpuNs paid for (the halves Play decodes are in neither).
  int64_t RefilledBytes() const { return refilledBytes_.load(std::memory_order_relaxed); }

 private:
  friend class OggWorker;

  TOGG() = default;
  ~TOGG() = default;
  TOGG(const TOGG&) = delete;
  TOGG& operator=(const TOGG&) = delete;

  // Refill of one given half: stops at an ending, else decodes into it.
  void RefillHalf(uint32_t offset);
  void Fill(uint32_t offset);
  // Reads into the locked half from `written` on; false at the end of the data.
  bool Decode(char* half);
  bool Rewind();
  // Stops and rewinds the buffer and marks the ending (either thread).
  void StopBuffer();

  bool ok_ = false;
  bool loop_ = false;
  bool ending_ = false;
  bool lastFill_ = false;
  TStream* stream_ = nullptr;
  OggVorbis_File* decoder_ = nullptr;
  plat::snd::Buffer* buffer_ = nullptr;
  int32_t written_ = 0;
  int32_t wanted_ = 0;
  // This stream's own notification: its buffer signals it, and it passes the
  // signal on to the worker, which refills only the streams whose own event
  // is set. A signal for one stream never refills another.
  plat::AutoResetEvent event_;
  // Worker bookkeeping: which halves hold data that has not begun to play,
  // the half seen playing at the last wake-up, and whether this play has
  // filled anything yet.
  bool fresh_[2] = {false, false};
  int lastHalf_ = -1;
  bool filled_ = false;
  std::atomic<int32_t> underruns_{0};
  std::atomic<int64_t> refillCpuNs_{0};
  std::atomic<int64_t> refilledBytes_{0};
};

#endif  // BRIMEL_SOUND_S_OGG_H
