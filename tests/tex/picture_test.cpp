// The picture loader: BMP, JPEG, GIF and PNG to 32-bit pixels, top row first,
// alpha 255; and the inputs it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoded_picture.h"
#include "graphics/g_bjg.h"
#include "support/testing.h"

namespace {

using decoded_picture::FromFile;
using decoded_picture::FromMemory;
using decoded_picture::Image;
using decoded_picture::Rgb;
using testing_support::FixturePath;
using testing_support::ReadFile;

constexpr uint32_t kBitFields = 3;  // a BMP compression value

void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// A BMP file and info header of `infoSize` bytes (40 up to the 124 of the
// latest version), the pixel data right after them. Height < 0 stores the
// rows top first.
std::string BmpHeader(uint32_t infoSize, int32_t w, int32_t h, int bits, uint32_t compression,
                      size_t pixelBytes) {
  std::string s(14 + infoSize + pixelBytes, '\0');
  s[0] = 'B', s[1] = 'M';
  Put32(s, 2, static_cast<uint32_t>(s.size()));
  Put32(s, 10, 14 + infoSize);
  Put32(s, 14, infoSize);
  Put32(s, 18, static_cast<uint32_t>(w));
  Put32(s, 22, static_cast<uint32_t>(h));
  Put16(s, 26, 1);
  Put16(s, 28, static_cast<uint32_t>(bits));
  Put32(s, 30, compression);
  return s;
}

// A 3 x 2 BMP: top row red, lime, blue; bottom row white, black, (10,20,30).
const Rgb kBmpPixels[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                              {{255, 255, 255}, {0, 0, 0}, {10, 20, 30}}};

std::string MakeBmp(int bits, bool topDown) {
  const int w = 3, h = 2, bytes = bits / 8;
  const int stride = (w * bytes + 3) & ~3;
  std::string s = BmpHeader(40, w, topDown ? -h : h, bits, 0, static_cast<size_t>(stride) * h);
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

void ExpectQuadrants(const Image& im, int tolerance) {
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
    Rgb got = im.At(p.x, p.y);
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y << " = " << got.r << ","
                                    << got.g << "," << got.b);
    EXPECT_NEAR(got.r, p.want.r, tolerance);
    EXPECT_NEAR(got.g, p.want.g, tolerance);
    EXPECT_NEAR(got.b, p.want.b, tolerance);
  }
}

TEST(TexPicture, BmpOfEveryDepthAndOrientation) {
  struct Case {
    int bits;
    bool topDown;
  };
  for (Case c : {Case{24, false}, Case{24, true}, Case{32, false}, Case{32, true}}) {
    SCOPED_TRACE(testing::Message() << c.bits << "-bit " << (c.topDown ? "top-down" : "bottom-up"));
    Image im = FromMemory(MakeBmp(c.bits, c.topDown));
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.width, 3);
    EXPECT_EQ(im.height, 2);
    EXPECT_EQ(im.bpp, 32);
    EXPECT_TRUE(im.AllOpaque());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        Rgb got = im.At(x, y), want = kBmpPixels[y][x];
        EXPECT_EQ(got.r, want.r) << x << "," << y;
        EXPECT_EQ(got.g, want.g) << x << "," << y;
        EXPECT_EQ(got.b, want.b) << x << "," << y;
      }
  }
}

TEST(TexPicture, PngGifAndJpegFromFilesAndMemory) {
  struct Case {
    const char* file;
    int tolerance;  // JPEG is lossy
  };
  for (Case c : {Case{"quad.png", 0}, Case{"quad.gif", 0}, Case{"quad.jpg", 8},
                 Case{"alpha.png", 0}}) {
    SCOPED_TRACE(c.file);
    const std::string path = FixturePath(std::string("tex/") + c.file);
    ExpectQuadrants(FromFile(path), c.tolerance);
    ExpectQuadrants(FromMemory(ReadFile(path)), c.tolerance);
  }
}

// A GIF's transparent index names no colour of its own (its table entry is
// a placeholder; trans.gif's is white): it comes out as on a cleared bitmap.
TEST(TexPicture, GifTransparentIndexComesOutBlack) {
  Image im = FromFile(FixturePath("tex/trans.gif"));
  ASSERT_TRUE(im.ok);
  EXPECT_TRUE(im.AllOpaque());
  Rgb corner = im.At(27, 27), red = im.At(4, 4);
  EXPECT_EQ(corner.r + corner.g + corner.b, 0);
  EXPECT_EQ(red.r, 255);
}

// Formats whose pixels carry an alpha value keep the colour each pixel
// stores, fully transparent ones too; only alpha is dropped.
TEST(TexPicture, ColourUnderTransparencyIsKept) {
  // (10,200,30) with alpha 0, then (40,50,60) with alpha 128; blue, green,
  // red, alpha.
  const std::string pixels("\x1e\xc8\x0a\x00\x3c\x32\x28\x80", 8);
  std::string v5 = BmpHeader(124, 2, -1, 32, kBitFields, pixels.size());
  Put32(v5, 54, 0x00FF0000);
  Put32(v5, 58, 0x0000FF00);
  Put32(v5, 62, 0x000000FF);
  Put32(v5, 66, 0xFF000000);  // the alpha mask
  v5.replace(14 + 124, pixels.size(), pixels);
  // Without masks the library takes the fourth byte for alpha once any
  // pixel's is not 0.
  std::string plain = BmpHeader(40, 2, -1, 32, 0, pixels.size());
  plain.replace(54, pixels.size(), pixels);
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {Case{"bmp, 124-byte header, bit fields with an alpha mask", v5},
                        Case{"bmp, 32 bits without masks", plain},
                        Case{"png, red, green, blue and alpha",
                             ReadFile(FixturePath("tex/clear.png"))},
                        Case{"png, colour map with a transparent entry",
                             ReadFile(FixturePath("tex/clear_pal.png"))}}) {
    SCOPED_TRACE(c.name);
    const Image im = FromMemory(c.bytes);
    ASSERT_TRUE(im.ok);
    EXPECT_TRUE(im.AllOpaque());
    EXPECT_EQ(im.Pixels(), (std::vector<Rgb>{{10, 200, 30}, {40, 50, 60}}));
  }
}

TEST(TexPicture, RefusesWhatItCannotDecodeCompletely) {
  const std::string cut = ReadFile(FixturePath("tex/cut.jpg"));
  ASSERT_FALSE(cut.empty());
  const std::string png = ReadFile(FixturePath("tex/quad.png"));
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {Case{"jpeg cut inside its scan", cut},
                        Case{"jpeg cut inside its headers", cut.substr(0, 100)},
                        Case{"png cut short", png.substr(0, png.size() / 2)},
                        Case{"garbage", std::string(300, 'x')}, Case{"one byte", "B"},
                        Case{"bmp header only", MakeBmp(24, false).substr(0, 54)},
                        // Formats the image library reads besides ours are
                        // refused: a well-formed one, and 41 crafted bytes
                        // its GIMP reader faults or runs out of memory on.
                        Case{"pnm", std::string("P6\n2 1\n255\n\xff\0\0\0\xff\0", 17)},
                        Case{"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" "
                                    "height=\"2\"><rect width=\"2\" height=\"2\"/></svg>"},
                        Case{"gimp xcf", std::string("gimp xcf \x02\x36\xb5\xb4\x24\0\0\x01\x1d"
                                                     "\0\xb5\xb4\x24\0\0\x01\x1d\0\0\0\x01\0\0"
                                                     "\0\0\x01\0\0\0\x30\xff\xff", 41)}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(FromMemory(c.bytes).ok);
  }
  EXPECT_FALSE(FromFile(FixturePath("tex/cut.jpg")).ok);
  // A chunk whose length runs past the end of the file: the image library
  // would read on forever.
  EXPECT_FALSE(FromFile(FixturePath("tex/chunk_past_end.png")).ok);
  EXPECT_FALSE(FromFile(FixturePath("tex/missing.png")).ok);
  int32_t w, h, bpp;
  void* data = nullptr;
  EXPECT_FALSE(LoadBJGFromMemory(nullptr, 10, w, h, bpp, data));
  EXPECT_FALSE(LoadBJGFromMemory(png.data(), 0, w, h, bpp, data));
  EXPECT_FALSE(LoadBJG(nullptr, w, h, bpp, data));
}

}  // namespace
