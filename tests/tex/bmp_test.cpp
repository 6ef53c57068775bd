// The picture loader on BMP variants the image library gets wrong: bit
// fields of any channel layout, and the compressions the loader must refuse
// rather than guess at. The files are written here byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoded_picture.h"
#include "picture_bytes.h"

namespace {

using decoded_picture::FromMemory;
using decoded_picture::Image;
using decoded_picture::Rgb;
using picture_bytes::BmpHeader;
using picture_bytes::Put16;
using picture_bytes::Put32;

// BMP compression values.
constexpr uint32_t kRgbRows = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5,
                   kAlphaBitFields = 6;

// A 3 x 2 BMP of `bits` bits with bit-field masks (red, green, blue, then
// alpha when given): after a 40-byte header the masks follow it, in the
// later headers they are its own fields, at the same place. `pixels` top
// row first, whichever way the rows are stored.
std::string BitFieldsBmp(uint32_t infoSize, uint32_t compression, int bits, bool topDown,
                         const std::vector<uint32_t>& masks, const uint32_t (&pixels)[2][3]) {
  const size_t maskBytes = infoSize == 40 ? masks.size() * 4 : 0;
  const size_t bytes = static_cast<size_t>(bits) / 8, stride = (3 * bytes + 3) & ~size_t{3};
  std::string s = BmpHeader(infoSize, 3, topDown ? -2 : 2, bits, compression,
                            maskBytes + 2 * stride);
  const size_t offset = 14 + infoSize + maskBytes;
  Put32(s, 10, static_cast<uint32_t>(offset));
  for (size_t m = 0; m < masks.size(); ++m) Put32(s, 54 + 4 * m, masks[m]);
  for (size_t row = 0; row < 2; ++row) {
    const size_t y = topDown ? row : 1 - row;
    for (size_t x = 0; x < 3; ++x)
      for (size_t b = 0; b < bytes; ++b)
        s[offset + row * stride + x * bytes + b] = static_cast<char>(pixels[y][x] >> (8 * b));
  }
  return s;
}

// Bit fields in any order, of any width, each contiguous and apart from the
// others: each channel is scaled from its own width to 8 bits.
TEST(TexBmp, BitFieldsOfAnyLayoutLoad) {
  struct Case {
    const char* name;
    uint32_t infoSize, compression;
    int bits;
    bool topDown;
    std::vector<uint32_t> masks;
    uint32_t pixels[2][3];
    Rgb want[2][3];
  };
  const std::vector<Case> cases = {
      {"32 bits, green, red, blue from the low byte up (the top byte unused)",
       40, kBitFields, 32, false, {0x0000FF00, 0x000000FF, 0x00FF0000},
       {{0x0000FF00, 0x000000FF, 0x00FF0000}, {0xEE123456, 0x00000000, 0xFFFFFFFF}},
       {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{52, 86, 18}, {0, 0, 0}, {255, 255, 255}}}},
      {"32 bits of 10-bit channels, 124-byte header, rows top first",
       124, kBitFields, 32, true, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
       {{0x3FF00000, 0x000FFC00, 0x000003FF}, {0x20001001, 0xC0000000, 0xFFFFFFFF}},
       {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{128, 1, 0}, {0, 0, 0}, {255, 255, 255}}}},
      {"16 bits, 5-6-5", 40, kBitFields, 16, false, {0xF800, 0x07E0, 0x001F},
       {{0xF800, 0x07E0, 0x001F}, {0x8401, 0x0830, 0xFFFF}},
       {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{132, 130, 8}, {8, 4, 132}, {255, 255, 255}}}},
      {"16 bits, 4-4-4 under a 4-bit alpha, 56-byte header", 56, kBitFields, 16, false,
       {0x0F00, 0x00F0, 0x000F, 0xF000},
       {{0x0F00, 0x00F0, 0x000F}, {0x0123, 0xF000, 0x5ABC}},
       {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{17, 34, 51}, {0, 0, 0}, {170, 187, 204}}}},
      {"16 bits, 5-5-5 with red lowest, 52-byte header, rows top first", 52, kBitFields, 16,
       true, {0x001F, 0x03E0, 0x7C00},
       {{0x001F, 0x03E0, 0x7C00}, {0x8000, 0x0030, 0x7FFF}},
       {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{0, 0, 0}, {132, 8, 0}, {255, 255, 255}}}},
      // Outside the format (Windows takes bit fields at 16 and 32 bits
      // only), but the masks say what the pixels hold.
      {"24 bits, red in the first byte", 40, kBitFields, 24, false,
       {0x0000FF, 0x00FF00, 0xFF0000},
       {{0x0000FF, 0x00FF00, 0xFF0000}, {0x0A141E, 0x000000, 0xFFFFFF}},
       {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{30, 20, 10}, {0, 0, 0}, {255, 255, 255}}}},
      {"32 bits, alpha bit fields after a 40-byte header", 40, kAlphaBitFields, 32, false,
       {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
       {{0x000000FF, 0x0000FF00, 0x00FF0000}, {0x001E140A, 0xFF000000, 0x80FFFFFF}},
       {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{10, 20, 30}, {0, 0, 0}, {255, 255, 255}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image im =
        FromMemory(BitFieldsBmp(c.infoSize, c.compression, c.bits, c.topDown, c.masks, c.pixels));
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.width, 3);
    EXPECT_EQ(im.height, 2);
    EXPECT_TRUE(im.AllOpaque());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(im.At(x, y), c.want[y][x]) << x << "," << y;
  }
}

// A BMP whose pixels the loader does not really decode is refused: the
// library would hand back its bytes read as something else.
TEST(TexBmp, CompressionsItDoesNotDecodeAreRefused) {
  const uint32_t pixels[2][3] = {{0x0000FF00, 0x000000FF, 0x00FF0000},
                                 {0x00123456, 0x00000000, 0x00FFFFFF}};
  // OS/2's 64-byte header: compression 3 is its one-dimensional Huffman
  // code (fax group 3), not bit fields; 4 is 24-bit run-length data.
  std::string huffman = BmpHeader(64, 16, 4, 1, kBitFields, 8 + 4 * 4);
  Put32(huffman, 10, 14 + 64 + 8);
  Put32(huffman, 14 + 64 + 4, 0x00FFFFFF);  // a palette of black and white
  for (size_t i = 14 + 64 + 8; i < huffman.size(); ++i) huffman[i] = static_cast<char>(i * 77);
  std::string rle24 = BmpHeader(64, 2, 2, 24, 4, 16);
  rle24.replace(rle24.size() - 8, 8, std::string("\x02\x10\x20\x30\0\0\0\x01", 8));
  std::string rle8At24 = BmpHeader(40, 2, 2, 24, kRle8, 16);
  rle8At24.replace(rle8At24.size() - 8, 8, std::string("\x02\x01\0\0\x02\x01\0\x01", 8));
  std::string rle4At8 = BmpHeader(40, 2, 2, 8, kRle4, 16);
  rle4At8.replace(rle4At8.size() - 8, 8, std::string("\x02\x12\0\0\x02\x12\0\x01", 8));
  std::string rle8TopDown = BmpHeader(40, 2, -2, 8, kRle8, 16);
  rle8TopDown.replace(rle8TopDown.size() - 8, 8, std::string("\x02\x01\0\0\x02\x01\0\x01", 8));
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"OS/2 header, 1 bit, Huffman", huffman},
      {"OS/2 header, 24 bits, run-length", rle24},
      {"embedded JPEG", BmpHeader(40, 2, 2, 24, kJpeg, 16)},
      {"embedded PNG", BmpHeader(40, 2, 2, 32, kPng, 16)},
      {"unknown compression 99", BmpHeader(40, 2, 2, 24, 99, 16)},
      {"8-bit run-length data at 24 bits", rle8At24},
      {"4-bit run-length data at 8 bits", rle4At8},
      {"run-length rows stored top first", rle8TopDown},
      {"a 44-byte header, which no version has", BmpHeader(44, 2, 2, 24, kRgbRows, 16)},
      {"bit fields at 8 bits", BmpHeader(40, 2, 2, 8, kBitFields, 12 + 16)},
      {"bit fields, a mask with a gap",
       BitFieldsBmp(40, kBitFields, 32, false, {0x00FF00FF, 0x0000FF00, 0xFF000000}, pixels)},
      {"bit fields, masks overlapping",
       BitFieldsBmp(40, kBitFields, 32, false, {0x00FFFF00, 0x0000FFFF, 0xFF000000}, pixels)},
      {"bit fields, a mask beyond the pixel's 16 bits",
       BitFieldsBmp(40, kBitFields, 16, false, {0x000F0000, 0x00F0, 0x000F}, pixels)},
      {"bit fields, all masks empty", BitFieldsBmp(40, kBitFields, 32, false, {0, 0, 0}, pixels)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(FromMemory(c.bytes).ok);
  }
}

// A 2 x 2 BMP behind an info header of `infoSize` bytes (12 is OS/2 1.x's,
// with 16-bit fields and 3-byte palette entries), with `data` as its pixel
// data; at 8 bits and less, after a palette of red, lime, blue and
// (10,20,30).
std::string SmallBmp(uint32_t infoSize, int bits, uint32_t compression, const std::string& data) {
  std::string s(14 + infoSize, '\0');
  std::string palette;
  if (bits <= 8)
    palette = std::string(infoSize == 12 ? "\0\0\xff\0\xff\0\xff\0\0\x1e\x14\x0a"
                                         : "\0\0\xff\0\0\xff\0\0\xff\0\0\0\x1e\x14\x0a\0",
                          infoSize == 12 ? 12 : 16);
  s[0] = 'B', s[1] = 'M';
  Put32(s, 10, static_cast<uint32_t>(s.size() + palette.size()));
  Put32(s, 14, infoSize);
  if (infoSize == 12) {
    Put16(s, 18, 2), Put16(s, 20, 2), Put16(s, 22, 1), Put16(s, 24, static_cast<uint32_t>(bits));
  } else {
    Put32(s, 18, 2), Put32(s, 22, 2), Put16(s, 26, 1), Put16(s, 28, static_cast<uint32_t>(bits));
    Put32(s, 30, compression);
    Put32(s, 46, bits <= 8 ? 4 : 0);  // palette entries
  }
  s += palette + data;
  Put32(s, 2, static_cast<uint32_t>(s.size()));
  return s;
}

// What the library does decode still reaches it: run-length data in its own
// depth and the headers of every version.
TEST(TexBmp, RunLengthDataAndEveryHeaderVersionStillLoad) {
  // Rows bottom first: blue, (10,20,30); then red, lime. Each 24-bit row is
  // padded to 8 bytes.
  const std::string rgb24("\xff\0\0\x1e\x14\x0a\0\0\0\0\xff\0\xff\0\0\0", 16);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      // Runs of one pixel each, an end of line, then the end of the picture.
      {"8-bit run-length data",
       SmallBmp(40, 8, kRle8, std::string("\1\2\1\3\0\0\1\0\1\1\0\1", 12))},
      {"4-bit run-length data",
       SmallBmp(40, 4, kRle4, std::string("\2\x23\0\0\2\x01\0\1", 8))},
      {"8 bits, OS/2 2.x header",
       SmallBmp(64, 8, kRgbRows, std::string("\2\3\0\0\0\1\0\0", 8))},
      {"24 bits, OS/2 1.x header", SmallBmp(12, 24, kRgbRows, rgb24)},
      {"24 bits, 108-byte header", SmallBmp(108, 24, kRgbRows, rgb24)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image im = FromMemory(c.bytes);
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.Pixels(), (std::vector<Rgb>{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}}));
  }
}

// Windows leaves the fourth byte of a 32-bit pixel without bit fields
// unused, and writers leave anything there; the library reads it as alpha
// unless every pixel's is 0. The loader drops alpha, so the colour comes
// through whatever the byte holds: all 0, all 255, or mixed (so that a
// pixel reads as fully transparent).
TEST(TexBmp, FourthByteOf32BitPixelsNeverChangesTheColour) {
  const Rgb colours[3] = {{10, 200, 30}, {40, 50, 60}, {255, 255, 255}};
  for (const std::string& fourth : {std::string("\0\0\0", 3), std::string("\xff\xff\xff"),
                                   std::string("\x01\x80\0", 3)}) {
    SCOPED_TRACE(testing::Message() << "fourth bytes " << int(uint8_t(fourth[0])) << ", "
                                    << int(uint8_t(fourth[1])) << ", " << int(uint8_t(fourth[2])));
    std::string bmp = BmpHeader(40, 3, -1, 32, kRgbRows, 12);
    for (size_t x = 0; x < 3; ++x) {
      bmp[54 + 4 * x] = static_cast<char>(colours[x].b);
      bmp[54 + 4 * x + 1] = static_cast<char>(colours[x].g);
      bmp[54 + 4 * x + 2] = static_cast<char>(colours[x].r);
      bmp[54 + 4 * x + 3] = fourth[x];
    }
    const Image im = FromMemory(bmp);
    ASSERT_TRUE(im.ok);
    EXPECT_TRUE(im.AllOpaque());
    EXPECT_EQ(im.Pixels(), (std::vector<Rgb>(colours, colours + 3)));
  }
}

}  // namespace
