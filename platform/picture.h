// Picture loader: decodes BMP, JPEG, GIF and PNG, told apart by content,
// through the system's image library (GIF, and BMP pixels stored in bit
// fields, through our own readers: the library faults on damaged GIF data
// and takes only a few bit-field layouts). Other formats are refused.
//
// Pictures come from outside, and a few bytes of header can declare gigabytes
// of pixels, which the library would allocate and clear before it found the
// data missing. So the size a header declares is read here first and the
// picture refused, before any memory is taken for its pixels, when it passes
// the cap below or when the data cannot hold it: an uncompressed BMP too
// short for its rows, a PNG whose compressed data could not inflate to its
// pixels even at deflate's best ratio (1032 to 1). For JPEG and run-length
// BMP no such bound holds (the library fills in missing data), so the cap
// alone applies; the GIF reader bounds its memory by what the data yields.
#ifndef BRIMEL_PLATFORM_PICTURE_H
#define BRIMEL_PLATFORM_PICTURE_H

#include <cstdint>

namespace plat {

// The largest picture the engine's decoders take (TGA included): at most
// 16384 pixels on a side, the largest texture side most GL implementations
// accept, and at most 64 Mi pixels in all (8192 x 8192, 256 MiB of 32-bit
// pixels), which keeps a load with the library's intermediate copies well
// under a gigabyte and every byte count within 32 bits.
inline constexpr int64_t kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;

// True when a picture of width x height pixels is within the cap (and not
// empty).
constexpr bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// A decoded picture. Opaque.
struct Picture;

// Null when the file is missing or unreadable, holds no picture the library
// decodes completely, or declares a size refused above. A JPEG whose data
// stops before its end-of-image marker counts as undecodable: the library
// would fill the missing rows with grey and report success. A PNG whose
// chunks run past its end is refused too: the library would never return
// from it. So is a BMP in a form the loader does not decode, which the
// library would read as plain pixels: a compression other than none,
// run-length (8 and 4 bits, rows bottom first) and bit fields (16, 24 and 32
// bits, in a Windows header), such as OS/2's Huffman code and 24-bit
// run-length data or an embedded JPEG or PNG; or an info header of a size no
// version has (OS/2 2.x's shortened ones included).
Picture* PictureLoadFile(const char* fileName);
// The same for a caller's block; the block is not kept.
Picture* PictureLoadMemory(const void* mem, int32_t size);
void PictureFree(Picture* picture);

// The picture's own size in pixels.
int32_t PictureWidth(const Picture& picture);
int32_t PictureHeight(const Picture& picture);

// Writes width x height pixels to dst (4 bytes each, rows packed, top row
// first) in the order blue, green, red, 255. Alpha is dropped, not applied:
// a pixel keeps the colour its file stores, however transparent. So does a
// 32-bit BMP pixel without bit fields, whatever its fourth byte holds:
// Windows leaves that byte unused, writers put anything there, and the
// library takes it for alpha unless every pixel's is 0. A GIF's
// transparent index comes out black: it names no colour of its own (its
// table entry is a placeholder), so it shows as on a cleared bitmap.
void PictureRender(const Picture& picture, void* dst);

}  // namespace plat

#endif  // BRIMEL_PLATFORM_PICTURE_H
