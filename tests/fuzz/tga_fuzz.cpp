// libFuzzer target for the TGA reader: any block of bytes must give false or
// a block holding Width x Height x BPP/8 readable bytes, never a fault.
// fuzz-sources: graphics/g_tga.cpp core/sys_main.cpp platform/sdl/system.cpp platform/sdl/posix_files.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "graphics/g_tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  int32_t width = 0, height = 0, bpp = 0;
  void* data = nullptr;
  try {
    if (!LoadTGAFromMemory(bytes, static_cast<int32_t>(size), width, height, bpp, data)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (width <= 0 || height <= 0 || (bpp != 24 && bpp != 32)) std::abort();
  // Touch every pixel byte so the sanitizer sees a block that is too short.
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const size_t n = static_cast<size_t>(width) * height * (bpp / 8);
  volatile uint8_t sink = 0;
  for (size_t i = 0; i < n; i += 1) sink = sink ^ p[i];
  std::free(data);
  return 0;
}
