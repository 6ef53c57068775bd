// The picture loader over WIC: BMP, JPEG, GIF and PNG to the same 32-bit
// pixels as on Linux (top row first, alpha 255, the colour under
// transparency kept), and the same inputs refused: undecodable ones, and
// headers declaring more pixels than their data or the cap allow, before any
// memory is taken for them. The hand-built streams of the Linux tests of each
// format (tests/tex) run here too, unchanged.
#include <gtest/gtest.h>

#include "platform/picture.h"
#include "platform/win32/win32.h"

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "decoded_picture.h"
#include "picture_bytes.h"
#include "support/engine.h"
#include "support/testing.h"
#include "win32/child_process.h"

namespace {

using decoded_picture::FromFile;
using decoded_picture::FromMemory;
using decoded_picture::Image;
using decoded_picture::Rgb;
using picture_bytes::Be32;
using picture_bytes::BmpHeader;
using picture_bytes::PngChunk;
using picture_bytes::Put16;
using picture_bytes::Put32;
using testing_support::FixturePath;
using testing_support::ReadFile;
using testing_support::WriteFile;

constexpr uint32_t kBitFields = 3, kRle8 = 1;  // BMP compression values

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

// What the picture contract itself hands back for a block: the same pixels
// the texture manager's decoder gives, read without it.
Image FromContract(const std::string& bytes) {
  Image im;
  plat::Picture* p = plat::PictureLoadMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
  if (!p) return im;
  im.ok = true;
  im.width = plat::PictureWidth(*p);
  im.height = plat::PictureHeight(*p);
  im.bpp = 32;
  im.data.resize(static_cast<size_t>(im.width) * im.height * 4);
  plat::PictureRender(*p, im.data.data());
  plat::PictureFree(p);
  return im;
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
    const Rgb got = im.At(p.x, p.y);
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y << " = " << got.r << ","
                                    << got.g << "," << got.b);
    EXPECT_NEAR(got.r, p.want.r, tolerance);
    EXPECT_NEAR(got.g, p.want.g, tolerance);
    EXPECT_NEAR(got.b, p.want.b, tolerance);
  }
}

TEST(WinPicture, BmpOfEveryDepthAndOrientation) {
  for (int bits : {24, 32})
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << "-bit " << (topDown ? "top-down" : "bottom-up"));
      const std::string bmp = MakeBmp(bits, topDown);
      for (const Image& im : {FromMemory(bmp), FromContract(bmp)}) {
        ASSERT_TRUE(im.ok);
        EXPECT_EQ(im.width, 3);
        EXPECT_EQ(im.height, 2);
        EXPECT_TRUE(im.AllOpaque());
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 3; ++x) EXPECT_EQ(im.At(x, y), kBmpPixels[y][x]) << x << "," << y;
      }
    }
}

TEST(WinPicture, PngGifAndJpegFromFilesAndMemory) {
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
    ExpectQuadrants(FromContract(ReadFile(path)), c.tolerance);
  }
}

// A GIF's transparent index names no colour of its own (trans.gif's entry is
// white): it comes out as on a cleared bitmap.
TEST(WinPicture, GifTransparentIndexComesOutBlack) {
  const Image im = FromFile(FixturePath("tex/trans.gif"));
  ASSERT_TRUE(im.ok);
  EXPECT_TRUE(im.AllOpaque());
  const Rgb corner = im.At(27, 27), red = im.At(4, 4);
  EXPECT_EQ(corner.r + corner.g + corner.b, 0);
  EXPECT_EQ(red.r, 255);
}

// The quadrants' colours, 32 x 32, top row first, as blue, green, red.
std::string QuadPixels() {
  std::string s;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const Rgb c = y < 16 ? (x < 16 ? Rgb{255, 0, 0} : Rgb{0, 255, 0})
                           : (x < 16 ? Rgb{0, 0, 255} : Rgb{255, 255, 255});
      s += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
    }
  return s;
}

// Copies pixels from the texture manager and gives them back to it.
Image Taken(ITex* tex, int32_t w, int32_t h, int32_t bpp, void*& data) {
  Image im;
  im.ok = data != nullptr;
  im.width = w, im.height = h, im.bpp = bpp;
  if (data) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    im.data.assign(p, p + static_cast<size_t>(w) * h * 4);
  }
  tex->FreeData(data);
  return im;
}

// The texture manager's decoding, through the engine's own interface: every
// format from its file and from memory, and a refusal logged once by name.
TEST(WinPicture, EveryFormatThroughTheTextureManager) {
  testing_support::ScopedWorkDir dir;
  testing_support::EngineHandles engine;
  const std::string pixels = QuadPixels();
  // 32-bit TGA, top row first, opaque: the decoder hands its four bytes on.
  std::string tga(18, '\0');
  tga[2] = 2, tga[12] = 32, tga[14] = 32, tga[16] = 32, tga[17] = 0x28;
  for (size_t i = 0; i < pixels.size(); i += 3) tga += pixels.substr(i, 3) + '\xff';
  std::string bmp = BmpHeader(40, 32, -32, 24, 0, pixels.size());
  bmp.replace(54, pixels.size(), pixels);
  WriteFile("quad.bmp", bmp);
  WriteFile("quad.tga", tga);
  struct Case {
    std::string file;
    int tolerance;
  };
  for (const Case& c : {Case{"quad.bmp", 0}, Case{"quad.tga", 0},
                        Case{FixturePath("tex/quad.png"), 0}, Case{FixturePath("tex/quad.gif"), 0},
                        Case{FixturePath("tex/quad.jpg"), 8}}) {
    SCOPED_TRACE(c.file);
    int32_t w = 0, h = 0, bpp = 0;
    void* data = nullptr;
    ASSERT_TRUE(engine.tex->LoadData(c.file.c_str(), w, h, bpp, data));
    ExpectQuadrants(Taken(engine.tex, w, h, bpp, data), c.tolerance);
    const std::string bytes = ReadFile(c.file);
    ASSERT_TRUE(engine.tex->LoadDataFromMemory(c.file.c_str(), bytes.data(),
                                               static_cast<int32_t>(bytes.size()), w, h, bpp,
                                               data));
    ExpectQuadrants(Taken(engine.tex, w, h, bpp, data), c.tolerance);
  }
  const std::string cut = ReadFile(FixturePath("tex/cut.jpg"));
  int32_t w = 0, h = 0, bpp = 0;
  void* data = nullptr;
  EXPECT_FALSE(engine.tex->LoadDataFromMemory("cut.jpg", cut.data(), static_cast<int32_t>(cut.size()),
                                              w, h, bpp, data));
  EXPECT_EQ(data, nullptr);
  engine.Release();
  std::vector<std::string> texLines;
  for (const std::string& line : testing_support::ReadLogMessages("log.txt"))
    if (line.rfind("Texture : ", 0) == 0) texLines.push_back(line.substr(10));
  EXPECT_EQ(texLines, std::vector<std::string>{"Error Loading \"cut.jpg\""});
}

// WIC's own formats with alpha (its PNG decoder, its 32-bit BMP without
// masks) and our bit-field reader keep the colour of a transparent pixel.
TEST(WinPicture, ColourUnderTransparencyIsKept) {
  // (10,200,30) with alpha 0, then (40,50,60) with alpha 128; blue, green,
  // red, alpha.
  const std::string pixels("\x1e\xc8\x0a\x00\x3c\x32\x28\x80", 8);
  std::string v5 = BmpHeader(124, 2, -1, 32, kBitFields, pixels.size());
  Put32(v5, 54, 0x00FF0000);
  Put32(v5, 58, 0x0000FF00);
  Put32(v5, 62, 0x000000FF);
  Put32(v5, 66, 0xFF000000);  // the alpha mask
  v5.replace(14 + 124, pixels.size(), pixels);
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

// What WIC would take but the Linux loader refuses is refused here too: WIC
// fills a cut JPEG in, and has decoders of its own for formats we do not
// take (TIFF and icons among them).
TEST(WinPicture, RefusesWhatItCannotDecodeCompletely) {
  const std::string cut = ReadFile(FixturePath("tex/cut.jpg"));
  ASSERT_FALSE(cut.empty());
  const std::string png = ReadFile(FixturePath("tex/quad.png"));
  // A 1 x 1 uncompressed RGB TIFF, little-endian, and a 1 x 1 icon holding a
  // 32-bit BMP: both formats WIC decodes.
  std::string tiff("II*\0\x08\0\0\0", 8);
  tiff += std::string("\x08\0", 2);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    std::string e(12, '\0');
    Put16(e, 0, tag), Put16(e, 2, type), Put32(e, 4, count), Put32(e, 8, value);
    tiff += e;
  };
  entry(256, 3, 1, 1), entry(257, 3, 1, 1), entry(258, 3, 1, 8), entry(259, 3, 1, 1);
  entry(262, 3, 1, 2), entry(273, 4, 1, 8 + 2 + 8 * 12 + 4), entry(277, 3, 1, 3);
  entry(279, 4, 1, 3);
  tiff += std::string(4, '\0') + std::string("\xff\0\0", 3);
  std::string ico("\0\0\1\0\1\0\1\1\0\0\1\0\x20\0\0\0\0\0\x16\0\0\0", 22);
  std::string dib = BmpHeader(40, 1, 2, 32, 0, 4 + 4).substr(14);
  dib[40] = '\xff';
  Put32(ico, 14, static_cast<uint32_t>(dib.size()));
  ico += dib;
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {Case{"jpeg cut inside its scan", cut},
                        Case{"jpeg cut inside its headers", cut.substr(0, 100)},
                        Case{"png cut short", png.substr(0, png.size() / 2)},
                        Case{"garbage", std::string(300, 'x')}, Case{"one byte", "B"},
                        Case{"bmp header only", MakeBmp(24, false).substr(0, 54)},
                        Case{"tiff", tiff}, Case{"icon", ico}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(FromMemory(c.bytes).ok);
    EXPECT_FALSE(FromContract(c.bytes).ok);
  }
  EXPECT_FALSE(FromFile(FixturePath("tex/cut.jpg")).ok);
  // A chunk whose length runs past the end of the file.
  EXPECT_FALSE(FromFile(FixturePath("tex/chunk_past_end.png")).ok);
  EXPECT_FALSE(FromFile(FixturePath("tex/missing.png")).ok);
  EXPECT_EQ(plat::PictureLoadMemory(nullptr, 10), nullptr);
  EXPECT_EQ(plat::PictureLoadMemory(png.data(), 0), nullptr);
  EXPECT_EQ(plat::PictureLoadFile(nullptr), nullptr);
}

// A well-formed PNG header of w x h 8-bit RGBA pixels whose image data
// inflates to a single byte.
std::string PngClaim(uint32_t w, uint32_t h) {
  return "\x89PNG\r\n\x1a\n" +
         PngChunk("IHDR", Be32(w) + Be32(h) + std::string("\x08\x06\0\0\0", 5)) +
         PngChunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) +
         PngChunk("IEND", "");
}

// quad.jpg with the size in its frame header changed; its scan still holds
// 32 x 32 pixels.
std::string JpegClaim(int w, int h) {
  std::string s = ReadFile(FixturePath("tex/quad.jpg"));
  const size_t sof = s.find("\xFF\xC0");
  if (sof == std::string::npos) return {};
  s[sof + 5] = static_cast<char>(h >> 8), s[sof + 6] = static_cast<char>(h & 0xFF);
  s[sof + 7] = static_cast<char>(w >> 8), s[sof + 8] = static_cast<char>(w & 0xFF);
  return s;
}

// An uncompressed grey TGA, top row first, with `pixelBytes` of data.
std::string TgaClaim(int w, int h, int depth, size_t pixelBytes) {
  std::string s(18 + pixelBytes, '\x40');
  std::fill(s.begin(), s.begin() + 18, '\0');
  s[2] = depth == 8 ? 3 : 2;
  Put16(s, 12, static_cast<uint32_t>(w));
  Put16(s, 14, static_cast<uint32_t>(h));
  s[16] = static_cast<char>(depth), s[17] = 0x20;
  return s;
}

// What a load did in a process of its own (picture_load.exe): its result,
// and how far the peak of the process's working set grew during it. The
// process holds little before the load, so that growth is the most memory
// the load touched.
struct BoundedLoad {
  bool exited = false;
  bool ok = false;
  long touchedKb = -1;
};

// Loads `file` from the working folder with the decoder the texture manager
// picks for its name, from the file or from its bytes.
BoundedLoad LoadInChild(const std::string& file, bool fromFile) {
  const child_process::Output out =
      child_process::Run(child_process::ProgramFolder() + "picture_load.exe",
                         "\"" + file + "\" " + (fromFile ? "file" : "memory"));
  BoundedLoad r;
  int ok = 0;
  r.exited = out.exited && std::sscanf(out.text.c_str(), "%d %ld", &ok, &r.touchedKb) == 2;
  r.ok = ok == 1;
  return r;
}

// A header that declares more pixels than its data can hold, or more than
// the loader takes (16384 on a side, 64 Mi in all), is refused before any
// memory is taken for the pixels.
TEST(WinPicture, SizesBeyondTheDataOrTheCapAreRefusedBeforeAllocating) {
  std::string rle = BmpHeader(40, 8192, 8193, 8, kRle8, 4 + 2);
  Put32(rle, 10, 54 + 4);  // the pixels follow a colour table of one entry
  Put32(rle, 46, 1);
  rle[59] = 1;  // escape 0, 1: the end of the picture
  std::string gif("GIF89a\xFF\xFF\xFF\xFF\x80\0\0", 13);
  gif += std::string(6, '\x7f') + std::string("\x2C\0\0\0\0\xFF\xFF\xFF\xFF\0\x02", 11);
  gif += std::string("\x02\x44\x01\0;", 5);
  struct Case {
    const char* name;
    std::string file, bytes;
  };
  const std::vector<Case> cases = {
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
  testing_support::ScopedWorkDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), 20u);
    WriteFile(c.file, c.bytes);
    for (bool fromFile : {false, true}) {
      SCOPED_TRACE(fromFile ? "from the file" : "from memory");
      const BoundedLoad r = LoadInChild(c.file, fromFile);
      ASSERT_TRUE(r.exited);
      EXPECT_FALSE(r.ok);
      EXPECT_LT(r.touchedKb, 16 * 1024);
    }
  }
  // The same measure sees a real load: a picture of 4096 x 4096 touches its
  // 64 MiB of pixels.
  WriteFile("big.bmp", BmpHeader(40, 4096, 4096, 24, 0, 4096 * 4096 * 3));
  const BoundedLoad big = LoadInChild("big.bmp", false);
  ASSERT_TRUE(big.exited);
  EXPECT_TRUE(big.ok);
  EXPECT_GE(big.touchedKb, 64 * 1024);
}

TEST(WinPicture, TheLargestSidesAndTheTightestCompressionStillLoad) {
  struct Case {
    const char* name;
    std::string bytes;
    int w, h;
  };
  const std::vector<Case> cases = {
      {"bmp of 16384 x 1", BmpHeader(40, 16384, 1, 24, 0, 16384 * 3), 16384, 1},
      {"png of 8192 x 1024 at zlib's best ratio", ReadFile(FixturePath("tex/flat.png")), 8192,
       1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image im = FromMemory(c.bytes);
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.width, c.w);
    EXPECT_EQ(im.height, c.h);
    EXPECT_TRUE(im.AllOpaque());
  }
}

// A load on a thread that already joined a single-threaded apartment (as a
// window's thread may) works, and leaves the thread's apartment as it was.
TEST(WinPicture, LoadsOnAThreadOfEitherApartment) {
  const std::string png = ReadFile(FixturePath("tex/quad.png"));
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  ExpectQuadrants(FromContract(png), 0);
  // Still single-threaded: joining it again says so.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  ExpectQuadrants(FromContract(png), 0);
  // COM is not left initialised on a thread that had none.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  CoUninitialize();
}

}  // namespace
