// Fuzz target for music by name: the file goes through the decoded track's
// open (libsndfile's header parsing, the checks on rate, channels and length,
// the first decode and the resampler's set-up), then plays looping for a few
// mixing passes while the track's worker decodes on, and is closed while the
// worker may still be busy. Seeds: small WAV (PCM, float, 8 channels), FLAC,
// MP3 and Ogg files, and FLAC headers that disagree with their frames.
// fuzz-sources: platform/decoded_track.cpp platform/sdl/music_source.cpp platform/sdl/resampler.cpp platform/sdl/system_library.cpp
// fuzz-libs: sndfile libopenmpt soxr
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/decoded_track.h"

// libsndfile 1.2.0 leaks its Vorbis decoder's state (made by libvorbis's
// vorbis_info_init; libsndfile's own frames have no names) when the open of
// a damaged Ogg file fails part-way; the failed open has already lost it, so
// no caller can free it. Only full stacks at allocation time reach the name.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 18) return 0;
  static const std::string path = "/tmp/brimel-music-fuzz-" + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  auto track = plat::music::DecodedTrack::Open(path.c_str(), 44100);
  if (!track || !track->WaitOpened()) return 0;
  if (track->FileChannels() < 1 || track->FileChannels() > 8 || track->PassFrames() == 0) std::abort();
  track->Start(true);
  static int16_t out[2 * 1024];
  for (int pass = 0; pass < 4; ++pass) {
    track->Render(out, 1024);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  track->Halt();
  track->Start(false);
  track->Render(out, 1024);
  return 0;
}
