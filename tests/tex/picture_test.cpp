// The picture loader: BMP, JPEG, GIF and PNG to 32-bit pixels, top row first,
// alpha 255; and the inputs it must refuse.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "decoded_picture.h"
#include "graphics/g_bjg.h"
#include "graphics/g_tga.h"
#include "picture_bytes.h"
#include "support/testing.h"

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

// A well-formed PNG header of w x h 8-bit RGBA pixels whose image data
// inflates to a single byte.
std::string PngClaim(uint32_t w, uint32_t h) {
  return "\x89PNG\r\n\x1a\n" +
         PngChunk("IHDR", Be32(w) + Be32(h) + std::string("\x08\x06\0\0\0", 5)) +
         PngChunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) +
         PngChunk("IEND", "");
}

// quad.jpg with the size in its frame header changed; its scan still holds
// 32 x 32 pixels, and the image library fills the rest in.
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

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

// What a load did in a child process: its result, and the most memory it
// touched beyond what the child held before it (peak resident growth).
struct BoundedLoad {
  bool exited = false;
  bool ok = false;
  long touchedKb = -1;
};

// Runs `load` in a child whose address space may grow by 1 GiB at most, so
// a loader that believed a header cannot take the machine.
BoundedLoad LoadBounded(const std::function<bool()>& load) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    long result[2] = {0, -1};
    const rlim_t most = static_cast<rlim_t>(StatusKb("VmSize:") + (1L << 20)) * 1024;
    const rlimit limit{most, most};
    // Writing 5 resets the peak resident size to the present one.
    const int refs = open("/proc/self/clear_refs", O_WRONLY);
    if (setrlimit(RLIMIT_AS, &limit) == 0 && refs >= 0 && write(refs, "5", 1) == 1) {
      const long before = StatusKb("VmHWM:");
      result[0] = load() ? 1 : 0;
      result[1] = StatusKb("VmHWM:") - before;
    }
    _exit(write(fds[1], result, sizeof result) == sizeof result ? 0 : 1);
  }
  close(fds[1]);
  long result[2] = {0, -1};
  const bool got = read(fds[0], result, sizeof result) == sizeof result;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  BoundedLoad out;
  out.exited = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  out.ok = result[0] == 1;
  out.touchedKb = result[1];
  return out;
}

// Loads with the decoder the texture manager picks for the name (TGA by its
// extension), from the file or from its bytes.
bool LoadAny(const std::string& file, const std::string& bytes, bool fromFile) {
  int32_t w = 0, h = 0, bpp = 0;
  void* data = nullptr;
  const bool tga = file.ends_with(".tga");
  const auto size = static_cast<int32_t>(bytes.size());
  bool ok = false;
  try {
    ok = fromFile ? (tga ? LoadTGA(file.c_str(), w, h, bpp, data)
                         : LoadBJG(file.c_str(), w, h, bpp, data))
                  : (tga ? LoadTGAFromMemory(bytes.data(), size, w, h, bpp, data)
                         : LoadBJGFromMemory(bytes.data(), size, w, h, bpp, data));
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok) std::free(data);
  return ok;
}

// A header that declares more pixels than its data can hold, or more than
// the loader takes (16384 on a side, 64 Mi in all), is refused before any
// memory is taken for the pixels. Without that, the image library allocates
// and clears the whole declared picture first (12 GB for the first case).
TEST(TexPicture, SizesBeyondTheDataOrTheCapAreRefusedBeforeAllocating) {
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
      const BoundedLoad r = LoadBounded([&] { return LoadAny(c.file, c.bytes, fromFile); });
      ASSERT_TRUE(r.exited);
      ASSERT_GE(r.touchedKb, 0) << "the child could not measure its memory";
      EXPECT_FALSE(r.ok);
      EXPECT_LT(r.touchedKb, 16 * 1024);
    }
  }
}

TEST(TexPicture, TheLargestSidesAndTheTightestCompressionStillLoad) {
  struct Case {
    const char* name;
    std::string file, bytes;
    int w, h;
  };
  const std::vector<Case> cases = {
      {"bmp of 16384 x 1", "wide.bmp", BmpHeader(40, 16384, 1, 24, 0, 16384 * 3), 16384, 1},
      {"tga of 1 x 16384", "tall.tga", TgaClaim(1, 16384, 8, 16384), 1, 16384},
      {"png of 8192 x 1024 at zlib's best ratio", "flat.png",
       ReadFile(FixturePath("tex/flat.png")), 8192, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t w = 0, h = 0, bpp = 0;
    void* data = nullptr;
    const auto size = static_cast<int32_t>(c.bytes.size());
    ASSERT_TRUE(c.file.ends_with(".tga")
                    ? LoadTGAFromMemory(c.bytes.data(), size, w, h, bpp, data)
                    : LoadBJGFromMemory(c.bytes.data(), size, w, h, bpp, data));
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    std::free(data);
  }
}

}  // namespace
