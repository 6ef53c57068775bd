// Where a decoded music track's frames come from: the system's decoders,
// wrapped by each backend (libsndfile and libopenmpt on Linux, Media
// Foundation on Windows). The track resamples, mixes down and loops what a
// source gives; a source only decodes.
#ifndef BRIMEL_PLATFORM_MUSIC_SOURCE_H
#define BRIMEL_PLATFORM_MUSIC_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace plat::music {

// Interleaved float frames of the file's channel count at its rate, from the
// first frame on. Made on one thread and then read on another (the track's
// worker), one at a time.
class Source {
 public:
  virtual ~Source() = default;
  // Up to `frames` frames into `out`; fewer only at the end (or where the
  // decoder fails).
  virtual size_t Read(float* out, size_t frames) = 0;
  virtual void Rewind() = 0;
  int rate = 0;
  int channels = 0;
  int64_t frames = 0;  // as the file's header gives it
};

// Opens `fileName` with the system's decoders; null when none takes it.
// `deviceRate` is the output's rate, for formats rendered straight at it
// (tracker modules).
std::unique_ptr<Source> OpenSource(const char* fileName, uint32_t deviceRate);

// Whether `fileName` ends in one of `extensions` (".mid", ...), in any case.
bool HasExtension(const char* fileName, std::initializer_list<const char*> extensions);

}  // namespace plat::music

#endif
