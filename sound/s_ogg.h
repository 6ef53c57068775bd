// TOGG: Ogg Vorbis streamed through a two-half sound buffer by a worker thread.
#ifndef BRIMEL_SOUND_S_OGG_H
#define BRIMEL_SOUND_S_OGG_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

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

class TOGG;
// The worker: while the buffer plays, refills a half each time the
// buffer's play position crosses into the other one, until the stream stops
// or is told to end.
uint32_t OggThread(TOGG* ogg);

// One Ogg Vorbis stream. Created, played, stopped and destroyed on the main
// thread; while it plays, its own worker thread refills the buffer.
class TOGG {
 public:
  static constexpr uint32_t BUFFER_BYTES = 65536;
  static constexpr uint32_t HALF_BYTES = BUFFER_BYTES / 2;

  // Takes the stream over. Always returns an object; when the stream is not
  // Ogg Vorbis data, streaming is not ready or the buffer is refused, the
  // object plays nothing and the stream is already freed.
  static TOGG* Create(TStream* stream);
  // Ends the worker, then frees the stream, the buffer and the decoder.
  void Destroy();

  void SetVolume(int32_t percent);
  // Starts from the beginning of the file on a new worker thread; a playing
  // stream is stopped first. Both halves are decoded before the buffer
  // starts, so the sound begins with the next mixing period.
  void Play(bool loop);
  // Stops playback, ends the worker and rewinds, so the next Play starts from
  // the beginning.
  void Stop();
  bool IsPlaying();
  // Fills the half of the buffer that is not playing (worker thread).
  void Refill();

  bool Ok() const { return ok_; }
  // Halves that began to play before they were refilled, since creation.
  int32_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }
  // Processor time the worker spent refilling, since creation.
  int64_t RefillCpuNs() const { return refillCpuNs_.load(std::memory_order_relaxed); }

 private:
  friend uint32_t OggThread(TOGG* ogg);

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
  // Wakes the worker, if any, and waits until it has returned.
  void EndWorker();

  bool ok_ = false;
  bool loop_ = false;
  bool ending_ = false;
  bool lastFill_ = false;
  TStream* stream_ = nullptr;
  OggVorbis_File* decoder_ = nullptr;
  plat::snd::Buffer* buffer_ = nullptr;
  std::thread thread_;
  int32_t written_ = 0;
  int32_t wanted_ = 0;
  // This stream's own wake-up: a signal meant for a later stream can never
  // reach this worker, and Destroy can wake it to end.
  plat::AutoResetEvent event_;
  std::atomic<bool> quit_{false};
  // Worker bookkeeping: which halves hold data that has not begun to play,
  // the half seen playing at the last wake-up, and whether this play has
  // filled anything yet.
  bool fresh_[2] = {false, false};
  int lastHalf_ = -1;
  bool filled_ = false;
  std::atomic<int32_t> underruns_{0};
  std::atomic<int64_t> refillCpuNs_{0};
};

#endif  // BRIMEL_SOUND_S_OGG_H
