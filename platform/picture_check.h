// What both picture loader backends do before the system's image library
// sees a picture (picture.h says why): read its signature and headers, refuse
// it when they declare a size beyond the cap or the data, or a form the
// loader does not decode, and pick the decoder; and the output of the
// pictures our own GIF reader decodes.
#ifndef BRIMEL_PLATFORM_PICTURE_CHECK_H
#define BRIMEL_PLATFORM_PICTURE_CHECK_H

#include <cstddef>
#include <cstdint>

#include "platform/bmp.h"
#include "platform/gif.h"

namespace plat {

enum class PictureForm {
  kRefused,       // refused by its headers, or of no format the loader takes
  kBmp,           // BMP for the library
  kJpeg,          // JPEG for the library
  kPng,           // PNG for the library
  kBmpBitFields,  // BMP for BmpRenderBitFields
  kGif,           // GIF for GifDecode
};

// Tells the form of `size` bytes by the signatures the library tells its
// formats apart by, and checks the headers of each: a JPEG must reach its
// end-of-image marker and a PNG's chunks must lie inside the block, and the
// size either declares must be within the cap (for a PNG, also within what
// its image data can inflate to); a BMP goes through BmpRead, whose answer
// `bmp` then holds. A GIF's own reader makes its checks as it decodes.
PictureForm CheckPicture(const uint8_t* bytes, size_t size, BmpInfo& bmp);

// Writes a decoded GIF's width x height pixels (4 bytes each, rows packed,
// top row first) as blue, green, red, 255; the transparent index as black:
// it names no colour of its own (encoders leave any value in its table
// entry), so it shows as the picture drawn on a cleared bitmap.
void GifRenderBgra(const GifImage& gif, uint8_t* out);

}  // namespace plat

#endif  // BRIMEL_PLATFORM_PICTURE_CHECK_H
