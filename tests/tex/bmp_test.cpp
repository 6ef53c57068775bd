// The picture loader on BMP variants the image library gets wrong: bit
// fields of any channel layout. The files are written here byte by byte.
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
using picture_bytes::Put32;

// BMP compression values.
constexpr uint32_t kBitFields = 3, kAlphaBitFields = 6;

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

}  // namespace
