// GIF reader: the first image of a GIF87a or GIF89a stream as colour-map
// indices. Written for outside input: every length is checked against the
// block, damaged LZW data is a failure, and memory grows only with the
// pixels the data really holds, so a few bytes that claim a huge picture
// cost nothing.
#ifndef BRIMEL_PLATFORM_GIF_H
#define BRIMEL_PLATFORM_GIF_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace plat {

// Memory from malloc: the reader asks for it as the data proves it is
// needed, and a refusal fails the decode instead of throwing.
struct FreeBytes {
  void operator()(uint8_t* p) const { std::free(p); }
};
using MallocBytes = std::unique_ptr<uint8_t, FreeBytes>;

struct GifImage {
  int32_t width = 0, height = 0;     // the image's own size, not the screen's
  MallocBytes indices;               // width x height, top row first
  uint8_t colours[256][3] = {};      // red, green, blue; unused entries black
  int32_t transparent = -1;          // the transparent index, or -1
};

// True when bytes start with a GIF signature.
bool IsGif(const uint8_t* bytes, size_t size);

// Decodes the first image. Interlaced rows are put in their places. Fails when
// the stream is not a GIF, has no image, has no colour table for it, the
// image is empty or beyond the picture loader's cap (picture.h), its image
// data is damaged or ends before the last pixel, or memory runs out;
// data after the last pixel (a missing end code, trailer or further frames)
// is not needed.
bool GifDecode(const uint8_t* bytes, size_t size, GifImage& image);

}  // namespace plat

#endif  // BRIMEL_PLATFORM_GIF_H
