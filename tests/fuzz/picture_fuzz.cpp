// Fuzz target for the picture loader entry (the formats of the system's image
// library, read from a memory block): any bytes give false or a block of
// Width x Height opaque 32-bit pixels, never a fault. The BMPs the library
// reads here also go through our own reader of them, which the other systems
// decode them with.
// fuzz-sources: graphics/g_bjg.cpp platform/sdl/picture.cpp platform/picture_check.cpp platform/gif.cpp platform/bmp.cpp
// fuzz-libs: sdl2 SDL2_image
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "graphics/g_bjg.h"
#include "platform/bmp.h"

// The loader refuses headers beyond its cap, but a few dozen bytes of JPEG
// or run-length BMP may still declare a picture up to it (hundreds of
// megabytes with the library's copies): here such allocations fail instead
// (as they would on a small machine), which the loader must survive.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=32";
}

static void OwnBmpReader(const uint8_t* bytes, size_t size) {
  plat::BmpInfo info;
  if (plat::BmpRead(bytes, size, info) != plat::BmpDecoder::kLibrary) return;
  const size_t height = static_cast<size_t>(info.height < 0 ? -info.height : info.height);
  const size_t n = static_cast<size_t>(info.width) * height * 4;
  // malloc: a block beyond the limit above is refused, not fatal.
  auto* out = static_cast<uint8_t*>(std::malloc(n));
  if (!out) return;
  if (plat::BmpRenderStored(bytes, size, info, out))
    for (size_t i = 3; i < n; i += 4)
      if (out[i] != 255) std::abort();
  std::free(out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 1 << 20) return 0;
  OwnBmpReader(bytes, size);
  int32_t width = 0, height = 0, bpp = 0;
  void* data = nullptr;
  try {
    if (!LoadBJGFromMemory(bytes, static_cast<int32_t>(size), width, height, bpp, data)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (width <= 0 || height <= 0 || bpp != 32 || !data) std::abort();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  for (size_t i = 3; i < n; i += 4)
    if (p[i] != 255) std::abort();
  std::free(data);
  return 0;
}
