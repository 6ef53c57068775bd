// The picture loader: BMP, JPEG, GIF and PNG to 32-bit pixels, top row first,
// alpha 255; and the inputs it must refuse.
#include <gtest/gtest.h>

#include <string>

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

void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// A 3 x 2 BMP: top row red, lime, blue; bottom row white, black, (10,20,30).
const Rgb kBmpPixels[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                              {{255, 255, 255}, {0, 0, 0}, {10, 20, 30}}};

std::string MakeBmp(int bits, bool topDown) {
  const int w = 3, h = 2, bytes = bits / 8;
  const int stride = (w * bytes + 3) & ~3;
  std::string s(54 + static_cast<size_t>(stride) * h, '\0');
  s[0] = 'B', s[1] = 'M';
  Put32(s, 2, static_cast<uint32_t>(s.size()));
  Put32(s, 10, 54);
  Put32(s, 14, 40);
  Put32(s, 18, w);
  Put32(s, 22, static_cast<uint32_t>(topDown ? -h : h));
  Put16(s, 26, 1);
  Put16(s, 28, static_cast<uint32_t>(bits));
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

TEST(TexPicture, TransparentPixelsComeOutBlackAndOpaque) {
  Image im = FromFile(FixturePath("tex/trans.gif"));
  ASSERT_TRUE(im.ok);
  EXPECT_TRUE(im.AllOpaque());
  Rgb corner = im.At(27, 27), red = im.At(4, 4);
  EXPECT_EQ(corner.r + corner.g + corner.b, 0);
  EXPECT_EQ(red.r, 255);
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
