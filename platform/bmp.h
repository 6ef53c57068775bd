// BMP headers as the picture loader reads them before any pixel is decoded:
// the size they declare (checked against the cap and the data, see
// picture.h), which decoder the pixels go to, and our own decoder for pixels
// stored in bit fields. The image library takes bit fields only in the few
// channel layouts it has a pixel format for, and refuses the rest.
#ifndef BRIMEL_PLATFORM_BMP_H
#define BRIMEL_PLATFORM_BMP_H

#include <cstddef>
#include <cstdint>

namespace plat {

struct BmpInfo {
  uint32_t pixelOffset = 0;       // from the start of the file
  uint32_t infoSize = 0;          // the info header's size, which tells its version
  int64_t width = 0, height = 0;  // height < 0: rows stored top first
  uint32_t bits = 0, compression = 0;
  uint32_t masks[3] = {};  // red, green, blue; read for bit fields only
};

enum class BmpDecoder {
  kNone,       // refused
  kLibrary,    // the image library decodes it
  kBitFields,  // BmpRenderBitFields decodes it
};

// Reads the headers of a BMP file of `size` bytes. kNone when they are cut
// short, of a size no header version has, declare a size beyond the cap or
// (pixels stored as they are) beyond the data, a compression neither decoder
// takes at that depth and header (see picture.h), or bit fields whose masks
// are not each one run of bits inside the pixel, apart from each other, and
// not all empty.
BmpDecoder BmpRead(const uint8_t* bytes, size_t size, BmpInfo& info);

// Writes the pixels of a BMP that BmpRead gave to kBitFields, width x
// |height|, top row first, rows `pitch` bytes apart, as blue, green, red,
// 255: each channel scaled from its mask's width to 8 bits, alpha dropped.
void BmpRenderBitFields(const uint8_t* bytes, const BmpInfo& info, uint8_t* out, size_t pitch);

// Our own reader of what BmpRead gave to kLibrary, for the systems whose
// image library is slow to start or missing: pixels stored as they are
// (1, 2, 4, 8 bits through the palette, 16 bits as 5-5-5, 24 and 32 bits)
// and run-length data (4 and 8 bits). Writes width x |height| pixels to
// `out`, top row first, packed rows, as blue, green, red, 255; what the data
// leaves out (a short last row, skipped runs, indices past the palette)
// stays black. False for a depth it has no reading for, and for data that
// would start past the end of the file.
bool BmpRenderStored(const uint8_t* bytes, size_t size, const BmpInfo& info, uint8_t* out);

}  // namespace plat

#endif  // BRIMEL_PLATFORM_BMP_H
