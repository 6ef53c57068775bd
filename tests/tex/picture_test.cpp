// The picture loader: BMP, JPEG, GIF and PNG to 32-bit pixels, top row first,
// alpha 255; and the inputs it must refuse. Nothing here depends on the
// system: the Windows suite runs these tests too (the bounded loads of huge
// headers are in picture_bomb_test.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "decoded_picture.h"
#include "graphics/g_bjg.h"
#include "graphics/g_tga.h"
#include "picture_bytes.h"
#include "picture_cases.h"
#include "support/testing.h"

namespace {

using decoded_picture::FromFile;
using decoded_picture::FromMemory;
using decoded_picture::Image;
using decoded_picture::Rgb;
using picture_bytes::BmpHeader;
using picture_bytes::Put32;
using picture_cases::ExpectQuadrants;
using picture_cases::kBmpPixels;
using picture_cases::MakeBmp;
using testing_support::FixturePath;
using testing_support::ReadFile;

constexpr uint32_t kBitFields = 3;  // BMP compression value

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
  for (const picture_cases::QuadFile& c : picture_cases::kQuadFiles) {
    SCOPED_TRACE(c.name);
    const std::string path = FixturePath(std::string("tex/") + c.name);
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
  // Without masks an image library may take the fourth byte for alpha once
  // any pixel's is not 0.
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
  for (const picture_cases::NamedBytes& c : picture_cases::Undecodable()) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    EXPECT_FALSE(FromMemory(c.bytes).ok);
  }
  EXPECT_FALSE(FromFile(FixturePath("tex/cut.jpg")).ok);
  // A chunk whose length runs past the end of the file: the image library
  // would read on forever.
  EXPECT_FALSE(FromFile(FixturePath("tex/chunk_past_end.png")).ok);
  EXPECT_FALSE(FromFile(FixturePath("tex/missing.png")).ok);
  const std::string png = ReadFile(FixturePath("tex/quad.png"));
  int32_t w, h, bpp;
  void* data = nullptr;
  EXPECT_FALSE(LoadBJGFromMemory(nullptr, 10, w, h, bpp, data));
  EXPECT_FALSE(LoadBJGFromMemory(png.data(), 0, w, h, bpp, data));
  EXPECT_FALSE(LoadBJG(nullptr, w, h, bpp, data));
}

TEST(TexPicture, TheLargestSidesAndTheTightestCompressionStillLoad) {
  struct Case {
    const char* name;
    bool tga;
    std::string bytes;
    int w, h;
  };
  const std::vector<Case> cases = {
      {"bmp of 16384 x 1", false, BmpHeader(40, 16384, 1, 24, 0, 16384 * 3), 16384, 1},
      {"tga of 1 x 16384", true, picture_cases::TgaClaim(1, 16384, 8, 16384), 1, 16384},
      {"png of 8192 x 1024 at zlib's best ratio", false, ReadFile(FixturePath("tex/flat.png")),
       8192, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t w = 0, h = 0, bpp = 0;
    void* data = nullptr;
    const auto size = static_cast<int32_t>(c.bytes.size());
    ASSERT_TRUE(c.tga ? LoadTGAFromMemory(c.bytes.data(), size, w, h, bpp, data)
                      : LoadBJGFromMemory(c.bytes.data(), size, w, h, bpp, data));
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    if (c.tga) {  // 24-bit pixels without alpha: the TGA tests check them
      std::free(data);
      continue;
    }
    const Image im = decoded_picture::Take(true, w, h, bpp, data);
    EXPECT_EQ(im.bpp, 32);
    EXPECT_TRUE(im.AllOpaque());
  }
}

}  // namespace
