// Pictures the picture loader's tests use on both systems: a small BMP of
// known pixels, the check of the 32 x 32 quadrant fixtures, the inputs every
// loader must refuse, and headers that declare more pixels than their data
// or the cap allow.
#ifndef BRIMEL_TESTS_TEX_PICTURE_CASES_H
#define BRIMEL_TESTS_TEX_PICTURE_CASES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decoded_picture.h"
#include "picture_bytes.h"
#include "support/testing.h"

namespace picture_cases {

using decoded_picture::Image;
using decoded_picture::Rgb;

// A 3 x 2 BMP: top row red, lime, blue; bottom row white, black, (10,20,30).
inline constexpr Rgb kBmpPixels[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                         {{255, 255, 255}, {0, 0, 0}, {10, 20, 30}}};

inline std::string MakeBmp(int bits, bool topDown) {
  const int w = 3, h = 2, bytes = bits / 8;
  const int stride = (w * bytes + 3) & ~3;
  std::string s = picture_bytes::BmpHeader(40, w, topDown ? -h : h, bits, 0,
                                           static_cast<size_t>(stride) * h);
  for (int row = 0; row < h; ++row) {
    const int y = topDown ? row : h - 1 - row;
    for (int x = 0; x < w; ++x) {
      size_t o = 54 + static_cast<size_t>(row) * stride + static_cast<size_t>(x) * bytes;
      s[o] = static_cast<char>(kBmpPixels[y][x].b);
      s[o + 1] = static_cast<char>(kBmpPixels[y][x].g);
      s[o + 2] = static_cast<char>(kBmpPixels[y][x].r);
    }
  }
  return s;
}

// The quad fixtures: 32 x 32, opaque, red, lime, blue and white quadrants
// (top left, top right, bottom left, bottom right).
inline void ExpectQuadrants(const Image& im, int tolerance) {
  ASSERT_TRUE(im.ok);
  EXPECT_EQ(im.width, 32);
  EXPECT_EQ(im.height, 32);
  EXPECT_EQ(im.bpp, 32);
  EXPECT_TRUE(im.AllOpaque());
  struct Probe {
    int x, y;
    Rgb want;
  };
  for (Probe p : {Probe{4, 4, {255, 0, 0}}, Probe{27, 4, {0, 255, 0}}, Probe{4, 27, {0, 0, 255}},
                  Probe{27, 27, {255, 255, 255}}}) {
    const Rgb got = im.At(p.x, p.y);
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y << " = " << got.r << ","
                                    << got.g << "," << got.b);
    EXPECT_NEAR(got.r, p.want.r, tolerance);
    EXPECT_NEAR(got.g, p.want.g, tolerance);
    EXPECT_NEAR(got.b, p.want.b, tolerance);
  }
}

// The quad fixtures (in tests/fixtures/tex) and how far each may stray from
// the quadrants' colours.
struct QuadFile {
  const char* name;
  int tolerance;
};
inline constexpr QuadFile kQuadFiles[] = {
    {"quad.png", 0}, {"quad.gif", 0}, {"quad.jpg", 8 /* JPEG is lossy */}, {"alpha.png", 0}};

struct NamedBytes {
  const char* name;
  std::string bytes;
};

// Blocks no loader may take: cut, damaged or too short, and formats the
// system's image library may read besides ours (a well-formed PNM and SVG,
// and 41 crafted bytes the GIMP reader of one library faults or runs out of
// memory on).
inline std::vector<NamedBytes> Undecodable() {
  const std::string cut = testing_support::ReadFile(testing_support::FixturePath("tex/cut.jpg"));
  const std::string png = testing_support::ReadFile(testing_support::FixturePath("tex/quad.png"));
  return {{"jpeg cut inside its scan", cut},
          {"jpeg cut inside its headers", cut.substr(0, 100)},
          {"png cut short", png.substr(0, png.size() / 2)},
          {"garbage", std::string(300, 'x')},
          {"one byte", "B"},
          {"bmp header only", MakeBmp(24, false).substr(0, 54)},
          {"pnm", std::string("P6\n2 1\n255\n\xff\0\0\0\xff\0", 17)},
          {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" "
                  "height=\"2\"><rect width=\"2\" height=\"2\"/></svg>"},
          {"gimp xcf", std::string("gimp xcf \x02\x36\xb5\xb4\x24\0\0\x01\x1d"
                                   "\0\xb5\xb4\x24\0\0\x01\x1d\0\0\0\x01\0\0"
                                   "\0\0\x01\0\0\0\x30\xff\xff",
                                   41)}};
}

// A well-formed PNG header of w x h 8-bit RGBA pixels whose image data
// inflates to a single byte.
inline std::string PngClaim(uint32_t w, uint32_t h) {
  using picture_bytes::Be32;
  using picture_bytes::PngChunk;
  return "\x89PNG\r\n\x1a\n" +
         PngChunk("IHDR", Be32(w) + Be32(h) + std::string("\x08\x06\0\0\0", 5)) +
         PngChunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) +
         PngChunk("IEND", "");
}

// quad.jpg with the size in its frame header changed; its scan still holds
// 32 x 32 pixels, and the image library fills the rest in.
inline std::string JpegClaim(int w, int h) {
  std::string s = testing_support::ReadFile(testing_support::FixturePath("tex/quad.jpg"));
  const size_t sof = s.find("\xFF\xC0");
  if (sof == std::string::npos) return {};
  s[sof + 5] = static_cast<char>(h >> 8), s[sof + 6] = static_cast<char>(h & 0xFF);
  s[sof + 7] = static_cast<char>(w >> 8), s[sof + 8] = static_cast<char>(w & 0xFF);
  return s;
}

// An uncompressed grey TGA, top row first, with `pixelBytes` of data.
inline std::string TgaClaim(int w, int h, int depth, size_t pixelBytes) {
  std::string s(18 + pixelBytes, '\x40');
  std::fill(s.begin(), s.begin() + 18, '\0');
  s[2] = depth == 8 ? 3 : 2;
  picture_bytes::Put16(s, 12, static_cast<uint32_t>(w));
  picture_bytes::Put16(s, 14, static_cast<uint32_t>(h));
  s[16] = static_cast<char>(depth), s[17] = 0x20;
  return s;
}

struct NamedFile {
  const char* name;
  std::string file, bytes;  // the file's name picks the decoder (TGA by it)
};

// Headers that declare more pixels than their data can hold, or more than
// the loader takes (16384 on a side, 64 Mi in all): each must be refused
// before any memory is taken for the pixels.
inline std::vector<NamedFile> Oversized() {
  using picture_bytes::BmpHeader;
  constexpr uint32_t kRle8 = 1;  // BMP compression value
  std::string rle = BmpHeader(40, 8192, 8193, 8, kRle8, 4 + 2);
  picture_bytes::Put32(rle, 10, 54 + 4);  // the pixels follow a colour table of one entry
  picture_bytes::Put32(rle, 46, 1);
  rle[59] = 1;  // escape 0, 1: the end of the picture
  std::string gif("GIF89a\xFF\xFF\xFF\xFF\x80\0\0", 13);
  gif += std::string(6, '\x7f') + std::string("\x2C\0\0\0\0\xFF\xFF\xFF\xFF\0\x02", 11);
  gif += std::string("\x02\x44\x01\0;", 5);
  return {
      {"bmp of 65535 x 65535 in 118 bytes", "huge.bmp", BmpHeader(40, 65535, 65535, 24, 0, 64)},
      {"bmp of 4096 x 4096 with one row of data", "short.bmp",
       BmpHeader(40, 4096, 4096, 24, 0, 4096 * 3)},
      {"bmp wider than the cap", "wide.bmp", BmpHeader(40, 16385, 1, 24, 0, 16388 * 3)},
      {"run-length bmp of 8192 x 8193", "rle.bmp", rle},
      {"png of 8192 x 8193", "huge.png", PngClaim(8192, 8193)},
      {"png of 4096 x 4096 whose data cannot inflate to it", "short.png", PngClaim(4096, 4096)},
      {"jpeg of 8192 x 8193", "huge.jpg", JpegClaim(8192, 8193)},
      {"gif of 65535 x 65535", "huge.gif", gif},
      {"tga of 65535 x 65535 with 16 bytes of data", "huge.tga", TgaClaim(65535, 65535, 32, 16)},
      {"tga wider than the cap", "wide.tga", TgaClaim(16385, 1, 8, 16385)},
  };
}

}  // namespace picture_cases

#endif  // BRIMEL_TESTS_TEX_PICTURE_CASES_H
