#include "platform/picture_check.h"

#include <cstring>

#include "platform/picture.h"

namespace plat {

namespace {

// Walks the marker segments of a JPEG stream and tells whether its
// end-of-image marker is there; width and height get the size its frame
// header declares (left alone when it has none). Inside entropy-coded data a
// 0xFF byte is followed only by 0x00 (stuffing) or a restart marker, so the
// first other marker after a scan is a real one. Segments are skipped by
// their lengths, so the end marker of an embedded thumbnail is not mistaken
// for ours. Only a stream that stops early fails; stray bytes between
// segments are skipped as the decoder skips them.
bool JpegComplete(const uint8_t* p, size_t n, int64_t& width, int64_t& height) {
  bool framed = false;
  size_t i = 2;  // after the start-of-image marker
  while (i + 1 < n) {
    if (p[i] != 0xFF) {  // stray bytes before a marker: the decoder skips them too
      ++i;
      continue;
    }
    uint8_t m = p[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    i += 2;
    if (m == 0xD9) return true;                                    // end of image
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;           // no length
    if (i + 1 >= n) return false;
    size_t len = static_cast<size_t>(p[i] << 8 | p[i + 1]);
    if (len < 2) return false;
    // Frame headers are 0xC0-0xCF but for 0xC4, 0xC8 and 0xCC; the decoder
    // takes the first: precision, then height and width.
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame && !framed && len >= 7 && i + 7 <= n) {
      height = p[i + 3] << 8 | p[i + 4];
      width = p[i + 5] << 8 | p[i + 6];
      framed = true;
    }
    i += len;
    if (m != 0xDA) continue;
    // Start of scan: skip the entropy-coded data up to the next marker.
    while (i + 1 < n) {
      if (p[i] == 0xFF && p[i + 1] != 0x00 && !(p[i + 1] >= 0xD0 && p[i + 1] <= 0xD7)) break;
      ++i;
    }
  }
  return false;
}

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
// Walks the chunks of a PNG stream and tells whether each lies inside the
// block and the end chunk is there; imageBytes gets the length of the image
// data chunks together. The library's reader does not stop at the end of
// its input: a chunk that runs past it is read again from the stale buffer,
// forever.
bool PngComplete(const uint8_t* p, size_t n, uint64_t& imageBytes) {
  size_t i = 8;  // after the signature
  while (i + 12 <= n) {
    const size_t len = Be32(p + i);
    if (len > n - i - 12) return false;
    if (std::memcmp(p + i + 4, "IEND", 4) == 0) return true;
    if (std::memcmp(p + i + 4, "IDAT", 4) == 0) imageBytes += len;
    i += 12 + len;
  }
  return false;
}

// Tells whether the size in a complete PNG's header chunk is within the cap
// and its image data could inflate to the pixels. Deflate yields at most 1032
// bytes per byte (a 258-byte match in two bits), and the inflated data holds
// at least the packed pixels (plus a filter byte per row, more when
// interlaced), so a picture beyond that bound is refused before the library
// allocates it. zlib's tightest output (a picture of zeros) reaches about
// 1010 to 1.
bool PngSizeAllowed(const uint8_t* p, size_t n, uint64_t imageBytes) {
  // The header chunk comes first: width, height, bit depth, colour type.
  if (n < 33 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  const int64_t width = Be32(p + 16), height = Be32(p + 20);
  if (!PictureSizeAllowed(width, height)) return false;
  const uint64_t depth = p[24];
  const uint8_t colourType = p[25];
  const uint64_t channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  const uint64_t packed = static_cast<uint64_t>(width * height) * channels * depth / 8;
  return packed <= imageBytes * 1032;
}

}  // namespace

PictureForm CheckPicture(const uint8_t* bytes, size_t size, BmpInfo& bmp) {
  if (!bytes || size == 0) return PictureForm::kRefused;
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    int64_t width = 0, height = 0;
    if (!JpegComplete(bytes, size, width, height) || !PictureSizeAllowed(width, height))
      return PictureForm::kRefused;
    return PictureForm::kJpeg;
  }
  if (size >= 4 && std::memcmp(bytes, "\x89PNG", 4) == 0) {
    uint64_t imageBytes = 0;
    if (!PngComplete(bytes, size, imageBytes) || !PngSizeAllowed(bytes, size, imageBytes))
      return PictureForm::kRefused;
    return PictureForm::kPng;
  }
  if (size >= 2 && std::memcmp(bytes, "BM", 2) == 0) {
    switch (BmpRead(bytes, size, bmp)) {
      case BmpDecoder::kNone:
        return PictureForm::kRefused;
      case BmpDecoder::kBitFields:
        return PictureForm::kBmpBitFields;
      case BmpDecoder::kLibrary:
        return PictureForm::kBmp;
    }
  }
  if (IsGif(bytes, size)) return PictureForm::kGif;
  return PictureForm::kRefused;
}

void GifRenderBgra(const GifImage& gif, uint8_t* out) {
  uint8_t bgra[256][4];
  for (int i = 0; i < 256; ++i) {
    const bool clear = i == gif.transparent;
    bgra[i][0] = clear ? 0 : gif.colours[i][2];
    bgra[i][1] = clear ? 0 : gif.colours[i][1];
    bgra[i][2] = clear ? 0 : gif.colours[i][0];
    bgra[i][3] = 255;
  }
  const uint8_t* index = gif.indices.get();
  const size_t pixels = static_cast<size_t>(gif.width) * static_cast<size_t>(gif.height);
  for (size_t i = 0; i < pixels; ++i, out += 4) std::memcpy(out, bgra[index[i]], 4);
}

}  // namespace plat
