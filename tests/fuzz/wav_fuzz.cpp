// Fuzz target for the WAV header reader: any bytes must give a clean result,
// and an accepted header must promise only bytes the stream really holds.
// fuzz-sources: sound/s_wav.cpp core/sys_main.cpp platform/sdl/system.cpp platform/sdl/posix_files.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/sys_main.h"
#include "sound/s_wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  TMemoryStream stream(data, static_cast<int32_t>(size));
  TWavInfo info;
  if (ReadWavHeader(stream, info) == TWavResult::Ok) {
    if (info.dataPos < 12 || static_cast<size_t>(info.dataPos) > size) abort();
    std::vector<uint8_t> samples(info.dataSize);
    if (stream.Read(samples.data(), static_cast<int32_t>(info.dataSize)) != static_cast<int32_t>(info.dataSize))
      abort();
  }
  return 0;
}
