// The picture loader over WIC, in what is Windows's own: the picture contract
// read directly, the texture manager's decoding through the engine, the
// formats WIC decodes but the loader refuses, loads on threads of either COM
// apartment, and huge headers measured in a process of their own. The
// loader's tests of each format that run on both systems (tests/tex) run
// here too, unchanged.
#include <gtest/gtest.h>

#include "platform/picture.h"
#include "platform/win32/win32.h"

#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decoded_picture.h"
#include "picture_bytes.h"
#include "picture_cases.h"
#include "support/engine.h"
#include "support/testing.h"
#include "win32/child_process.h"

namespace {

using decoded_picture::FromMemory;
using decoded_picture::Image;
using decoded_picture::Rgb;
using picture_bytes::BmpHeader;
using picture_bytes::Put16;
using picture_bytes::Put32;
using picture_cases::ExpectQuadrants;
using picture_cases::kBmpPixels;
using picture_cases::MakeBmp;
using testing_support::FixturePath;
using testing_support::ReadFile;
using testing_support::WriteFile;

// What the picture contract itself hands back, from a block or from a file:
// the same pixels the texture manager's decoder gives, read without it.
Image FromPicture(plat::Picture* p) {
  Image im;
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
Image FromContract(const std::string& bytes) {
  return FromPicture(plat::PictureLoadMemory(bytes.data(), static_cast<int32_t>(bytes.size())));
}
Image FromContractFile(const std::string& path) {
  return FromPicture(plat::PictureLoadFile(path.c_str()));
}

TEST(WinPicture, BmpOfEveryDepthAndOrientation) {
  for (int bits : {24, 32})
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << "-bit " << (topDown ? "top-down" : "bottom-up"));
      const Image im = FromContract(MakeBmp(bits, topDown));
      ASSERT_TRUE(im.ok);
      EXPECT_EQ(im.width, 3);
      EXPECT_EQ(im.height, 2);
      EXPECT_TRUE(im.AllOpaque());
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(im.At(x, y), kBmpPixels[y][x]) << x << "," << y;
    }
}

TEST(WinPicture, PngGifAndJpegFromFilesAndMemory) {
  for (const picture_cases::QuadFile& c : picture_cases::kQuadFiles) {
    SCOPED_TRACE(c.name);
    const std::string path = FixturePath(std::string("tex/") + c.name);
    ExpectQuadrants(FromContractFile(path), c.tolerance);
    ExpectQuadrants(FromContract(ReadFile(path)), c.tolerance);
  }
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

// What WIC would take but the Linux loader refuses is refused here too: WIC
// fills a cut JPEG in, and has decoders of its own for formats we do not
// take (TIFF and icons among them). TexPicture's test of the same name runs
// the refusals through the texture manager's decoder; this one runs them
// through the contract as well.
TEST(WinPicture, RefusesWhatItCannotDecodeCompletely) {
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
  std::vector<picture_cases::NamedBytes> cases = picture_cases::Undecodable();
  cases.push_back({"tiff", tiff});
  cases.push_back({"icon", ico});
  for (const picture_cases::NamedBytes& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    EXPECT_FALSE(FromMemory(c.bytes).ok);
    EXPECT_FALSE(FromContract(c.bytes).ok);
  }
  EXPECT_FALSE(FromContractFile(FixturePath("tex/cut.jpg")).ok);
  // A chunk whose length runs past the end of the file.
  EXPECT_FALSE(FromContractFile(FixturePath("tex/chunk_past_end.png")).ok);
  EXPECT_FALSE(FromContractFile(FixturePath("tex/missing.png")).ok);
  const std::string png = ReadFile(FixturePath("tex/quad.png"));
  EXPECT_EQ(plat::PictureLoadMemory(nullptr, 10), nullptr);
  EXPECT_EQ(plat::PictureLoadMemory(png.data(), 0), nullptr);
  EXPECT_EQ(plat::PictureLoadFile(nullptr), nullptr);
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
  testing_support::ScopedWorkDir dir;
  for (const picture_cases::NamedFile& c : picture_cases::Oversized()) {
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
