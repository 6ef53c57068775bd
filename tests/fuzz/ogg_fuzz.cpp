// Fuzz target for the Ogg stream callbacks: the system's libvorbisfile, loaded
// as the engine loads it, opens a memory stream through the engine's read,
// seek, close and tell callbacks and decodes a few blocks, rewinds as a loop
// does, and decodes again.
// fuzz-sources: sound/s_ogg.cpp platform/sdl/vorbisfile.cpp platform/sdl/system_library.cpp platform/sound_mixer.cpp platform/sdl/sound_stream.cpp core/sys_main.cpp platform/sdl/system.cpp platform/sdl/posix_files.cpp
// fuzz-libs: sdl2
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/sys_main.h"
#include "platform/vorbisfile.h"
#include "sound/s_ogg.h"

// libvorbisfile 1.3.7 leaks a small block when ov_open_callbacks fails on
// some damaged headers; the failed open has already cleared the decoder, so
// no caller can free it. The library has no frame pointers: only full stacks
// at allocation time reach the name the suppression matches.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:ov_open_callbacks\n"; }

namespace {

// Enough blocks for the first pages of most inputs; the rest of a file is
// more of the same and only slows the run.
constexpr int kBlocks = 16;

void DecodeSome(const plat::vorbis::Api& api, OggVorbis_File& vf) {
  static char pcm[4096];
  for (int i = 0; i < kBlocks; ++i) {
    long got = api.read(&vf, pcm, sizeof pcm, 0, 2, 1, nullptr);
    if (got > static_cast<long>(sizeof pcm)) std::abort();
    if (got == 0 || (got < 0 && got != OV_HOLE)) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  static const plat::vorbis::Api* api = plat::vorbis::Load();
  if (!api) std::abort();  // the library must be there, or the run proves nothing
  TMemoryStream stream(data, static_cast<int32_t>(size));
  const ov_callbacks callbacks = {OggRead, OggSeek, OggClose, OggTell};
  OggVorbis_File vf{};
  if (api->open_callbacks(&stream, &vf, nullptr, 0, callbacks) < 0) return 0;
  DecodeSome(*api, vf);
  if (api->pcm_seek(&vf, 0) == 0) DecodeSome(*api, vf);
  api->clear(&vf);
  return 0;
}
