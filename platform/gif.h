// GIF reader: the first image of a GIF87a or GIF89a stream as colour-map
// indices. Written for outside input: every length is checked against the
// block, damaged LZW data is a failure, and memory grows only with the
// pixels the data really holds, so a few bytes that claim a huge picture
// cost nothing.
#ifndef BRIMEL_PLATFORM_GIF_H
#define BRIMEL_PLATFORM_GIF_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

struct GifImage {
  int32_t width = 0, height = 0;     // the image's own size, not the screen's
  std::vector<uint8_t> indices;      // width x height, top row first
  uint8_t colours[256][3] = {};      // red, green, blue; unused entries black
  int32_t transparent = -1;          // the transparent index, or -1
};

// True when bytes start with a GIF signature.
bool IsGif(const uint8_t* bytes, size_t size);

// Decodes the first image. Interlaced rows are put in their places. Fails when
// the stream is not a GIF, has no image, has no colour table for it, or its
// image data is damaged or ends before the last pixel; data after the last
// pixel (a missing end code, trailer or further frames) is not needed.
bool GifDecode(const uint8_t* bytes, size_t size, GifImage& image);

}  // namespace plat

#endif  // BRIMEL_PLATFORM_GIF_H
