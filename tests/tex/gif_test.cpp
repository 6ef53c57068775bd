// The GIF reader behind the picture loader: streams built here byte by byte
// (their LZW data holds one literal code per pixel, so any index layout can
// be written), two compressed fixtures that fill the code table, and the
// damaged inputs it must refuse without reading or writing out of bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoded_picture.h"
#include "support/testing.h"

namespace {

using decoded_picture::FromMemory;
using decoded_picture::Image;
using decoded_picture::Rgb;
using testing_support::FixturePath;
using testing_support::ReadFile;

const Rgb kBlack{0, 0, 0};

std::string U16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }

// A colour table of 2^n entries: the given colours, then black.
std::string ColourTable(const std::vector<Rgb>& colours, int entries) {
  std::string s;
  for (int i = 0; i < entries; ++i) {
    const Rgb c = i < static_cast<int>(colours.size()) ? colours[i] : kBlack;
    s += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  }
  return s;
}

// The packed size field of a table of `entries` (2 << field).
int SizeField(int entries) {
  int field = 0;
  while ((2 << field) < entries) ++field;
  return field;
}

// LZW data of literal codes only: a clear code, one code per index, the end
// code (left out when `end` is false). The code width follows the decoder's
// table, which grows by one entry per code after the first, so runs longer
// than the table exercise every width up to 12 bits and the full table.
std::string Lzw(const std::vector<uint8_t>& indices, int minSize, bool end = true) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0, width = minSize + 1, next = (1 << minSize) + 2;
  auto put = [&](int code) {
    acc |= static_cast<uint32_t>(code) << bits;
    for (bits += width; bits >= 8; bits -= 8, acc >>= 8) out += static_cast<char>(acc & 0xFF);
  };
  put(1 << minSize);
  for (size_t i = 0; i < indices.size(); ++i) {
    put(indices[i]);
    if (i > 0 && next < 4096 && ++next == 1 << width && width < 12) ++width;
  }
  if (end) put((1 << minSize) + 1);
  if (bits > 0) out += static_cast<char>(acc & 0xFF);
  return out;
}

// Data sub-blocks of at most 255 bytes, then the empty block that ends them.
std::string SubBlocks(const std::string& data) {
  std::string s;
  for (size_t at = 0; at < data.size(); at += 255) {
    const std::string part = data.substr(at, 255);
    s += static_cast<char>(part.size());
    s += part;
  }
  return s + '\0';
}

std::string Header(int w, int h, const std::vector<Rgb>& global, int entries = 4) {
  std::string s = "GIF89a" + U16(w) + U16(h);
  s += static_cast<char>(global.empty() ? 0 : 0x80 | SizeField(entries));
  s += std::string("\0\0", 2);
  if (!global.empty()) s += ColourTable(global, entries);
  return s;
}

std::string GraphicControl(bool transparentFlag, int index) {
  return std::string("\x21\xF9\x04", 3) + static_cast<char>(transparentFlag ? 1 : 0) +
         std::string("\0\0", 2) + static_cast<char>(index) + '\0';
}

struct Frame {
  int w, h;
  std::vector<uint8_t> indices;
  bool interlaced = false;
  std::vector<Rgb> local = {};
  int left = 0, top = 0, minSize = 7;
};

std::string ImageBlock(const Frame& f) {
  std::string s = "\x2C" + U16(f.left) + U16(f.top) + U16(f.w) + U16(f.h);
  const int localEntries = 4;
  s += static_cast<char>((f.local.empty() ? 0 : 0x80 | SizeField(localEntries)) |
                         (f.interlaced ? 0x40 : 0));
  if (!f.local.empty()) s += ColourTable(f.local, localEntries);
  s += static_cast<char>(f.minSize);
  return s + SubBlocks(Lzw(f.indices, f.minSize));
}

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
const std::vector<Rgb> kQuad = {kRed, kGreen, kBlue, kWhite};

// Sixteen distinct colours: index i is (i * 16, 255 - i * 16, i).
std::vector<Rgb> Ramp() {
  std::vector<Rgb> c;
  for (int i = 0; i < 16; ++i) c.push_back({i * 16, 255 - i * 16, i});
  return c;
}

std::vector<Rgb> Colours(const std::vector<Rgb>& table, const std::vector<int>& indices) {
  std::vector<Rgb> out;
  for (int i : indices) out.push_back(table[i]);
  return out;
}

TEST(TexGif, DecodesTheFirstImageOfHandBuiltStreams) {
  const Frame plain{3, 2, {0, 1, 2, 3, 2, 1}};
  // Six literal codes of 8 bits after the clear code: one sub-block of 7.
  ASSERT_EQ(Lzw(plain.indices, 7, false).size(), 7u);
  // Ten rows of one pixel; data row i holds index i. The four passes put them
  // at rows 0, 8 | 4 | 2, 6 | 1, 3, 5, 7, 9.
  const Frame interlaced{1, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true};
  const std::vector<int> interlacedRows = {0, 5, 3, 6, 2, 7, 4, 8, 1, 9};
  // 70 x 70 literal codes: widths 8 to 12 bits, then a full table.
  Frame large{70, 70, {}};
  for (int i = 0; i < 70 * 70; ++i) large.indices.push_back(static_cast<uint8_t>(i * 7 % 16));
  std::vector<int> largeIdx(large.indices.begin(), large.indices.end());
  Frame twoBit = plain;
  twoBit.minSize = 2;
  Frame withLocal = plain;
  withLocal.local = {kWhite, kBlue, kGreen, kRed};
  Frame offset{2, 2, {3, 2, 1, 0}};
  offset.left = 3, offset.top = 4;

  struct Case {
    const char* name;
    std::string bytes;
    int w, h;
    std::vector<Rgb> want;
  };
  const std::string head = Header(3, 2, kQuad);
  for (const Case& c : {
           Case{"plain", head + ImageBlock(plain) + ";", 3, 2, Colours(kQuad, {0, 1, 2, 3, 2, 1})},
           Case{"minimum code size 2", head + ImageBlock(twoBit) + ";", 3, 2,
                Colours(kQuad, {0, 1, 2, 3, 2, 1})},
           Case{"interlaced", Header(1, 10, Ramp(), 16) + ImageBlock(interlaced) + ";", 1, 10,
                Colours(Ramp(), interlacedRows)},
           Case{"longer than the code table",
                Header(70, 70, Ramp(), 16) + ImageBlock(large) + ";", 70, 70,
                Colours(Ramp(), largeIdx)},
           Case{"transparent index comes out black",
                head + GraphicControl(true, 1) + ImageBlock(plain) + ";", 3, 2,
                {kRed, kBlack, kBlue, kWhite, kBlue, kBlack}},
           Case{"graphic control without the transparency flag",
                head + GraphicControl(false, 1) + ImageBlock(plain) + ";", 3, 2,
                Colours(kQuad, {0, 1, 2, 3, 2, 1})},
           Case{"a local table replaces the global one", head + ImageBlock(withLocal) + ";", 3, 2,
                Colours(withLocal.local, {0, 1, 2, 3, 2, 1})},
           Case{"no global table, a local one",
                Header(3, 2, {}) + ImageBlock(withLocal) + ";", 3, 2,
                Colours(withLocal.local, {0, 1, 2, 3, 2, 1})},
           Case{"an image smaller than the screen keeps its own size",
                Header(10, 10, kQuad) + ImageBlock(offset) + ";", 2, 2,
                Colours(kQuad, {3, 2, 1, 0})},
           Case{"the first of two images",
                head + ImageBlock(plain) + ImageBlock(Frame{3, 2, {3, 3, 3, 3, 3, 3}}) + ";", 3, 2,
                Colours(kQuad, {0, 1, 2, 3, 2, 1})},
           Case{"an unknown extension and a stray byte before the image",
                head + std::string("\x21\x01\x02xy\0", 6) + "\x07" + ImageBlock(plain) + ";", 3, 2,
                Colours(kQuad, {0, 1, 2, 3, 2, 1})},
           Case{"no end code, sub-block end or trailer after the last pixel",
                head + ImageBlock(plain).substr(0, 11) + std::string(1, 7) +
                    Lzw(plain.indices, 7, false),
                3, 2, Colours(kQuad, {0, 1, 2, 3, 2, 1})},
           // Entry 130 is "0 1" once the second code is read; a code equal
           // to the next free entry stands for the previous string plus its
           // own first index.
           Case{"a code for a string in the table",
                Header(4, 1, kQuad) + ImageBlock(Frame{4, 1, {}}).substr(0, 11) +
                    SubBlocks(std::string("\x80\x00\x01\x82\x81", 5)) + ";",
                4, 1, Colours(kQuad, {0, 1, 0, 1})},
           Case{"a code for the string being made",
                Header(3, 1, kQuad) + ImageBlock(Frame{3, 1, {}}).substr(0, 11) +
                    SubBlocks(std::string("\x80\x01\x82\x81", 4)) + ";",
                3, 1, Colours(kQuad, {1, 1, 1})},
       }) {
    SCOPED_TRACE(c.name);
    const Image d = FromMemory(c.bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, c.w);
    EXPECT_EQ(d.height, c.h);
    EXPECT_TRUE(d.AllOpaque());
    EXPECT_TRUE(d.Pixels() == c.want);
  }
}

TEST(TexGif, CompressedFilesMatchTheirPixels) {
  // 80 x 60 random colours in 256 entries: the encoder fills the code table
  // and clears it. noise.rgb holds the pixels as another decoder reads them.
  const std::string want = ReadFile(FixturePath("tex/noise.rgb"));
  ASSERT_EQ(want.size(), 80u * 60 * 3);
  for (const char* file : {"tex/noise.gif", "tex/noise_interlaced.gif"}) {
    SCOPED_TRACE(file);
    const Image d = FromMemory(ReadFile(FixturePath(file)));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 80);
    ASSERT_EQ(d.height, 60);
    const std::vector<Rgb> pixels = d.Pixels();
    for (size_t i = 0; i < pixels.size(); ++i) {
      const Rgb w{static_cast<uint8_t>(want[i * 3]), static_cast<uint8_t>(want[i * 3 + 1]),
                  static_cast<uint8_t>(want[i * 3 + 2])};
      ASSERT_EQ(pixels[i], w) << "pixel " << i;
    }
  }
}

TEST(TexGif, RefusesDamagedStreams) {
  const Frame plain{3, 2, {0, 1, 2, 3, 2, 1}};
  const std::string head = Header(3, 2, kQuad);
  const std::string image = ImageBlock(plain);
  // Image descriptor (10 bytes), minimum code size, then the data's blocks.
  auto withData = [&](const std::string& lzw, int minSize = 7) {
    return head + image.substr(0, 10) + static_cast<char>(minSize) + SubBlocks(lzw) + ";";
  };
  const std::string clear = "\x80", end = "\x81";
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {
           Case{"data ends before the last pixel", withData(Lzw({0, 1, 2, 3, 2}, 7, false))},
           Case{"end code before the last pixel", withData(clear + "\x00\x01" + end + "\x02\x03")},
           Case{"a code one past the table", withData(clear + "\x00\x01\x84\x02\x03" + end)},
           Case{"a code far past the table", withData(clear + "\x00\x01\xF0\x02\x03" + end)},
           Case{"a string code right after a clear", withData(clear + "\x82\x01\x02\x03\x02\x01")},
           Case{"minimum code size 0", withData(Lzw(plain.indices, 7), 0)},
           Case{"minimum code size 9", withData(Lzw(plain.indices, 7), 9)},
           Case{"no colour table", Header(3, 2, {}) + image + ";"},
           Case{"zero width", head + ImageBlock(Frame{0, 2, {}}) + ";"},
           Case{"trailer before any image", head + ";" + image},
           Case{"no image", head + GraphicControl(true, 0)},
           Case{"colour table cut short", head.substr(0, 20)},
           Case{"image descriptor cut short", head + image.substr(0, 6)},
           Case{"GIF signature alone", "GIF89a"},
           Case{"unknown version", "GIF90a" + head.substr(6) + image + ";"},
           // An 8 x 4 image whose data is damaged: the system's image library
           // writes through freed memory on this one.
           Case{"damaged data of a wider image",
                ReadFile(FixturePath(
                    "../fuzz/library-faults/sdl2_image-2.6.3-gif-heap-overflow.gif"))},
       }) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    EXPECT_FALSE(FromMemory(c.bytes).ok);
  }
}

TEST(TexGif, ImagesWiderThanThePictureCapAreRefused) {
  // One row of literal codes; 16384 pixels is the widest side the loader
  // takes.
  for (int w : {16384, 16385}) {
    SCOPED_TRACE(w);
    Frame row{w, 1, {}};
    for (int i = 0; i < w; ++i) row.indices.push_back(static_cast<uint8_t>(i % 4));
    const Image d = FromMemory(Header(w, 1, kQuad) + ImageBlock(row) + ";");
    ASSERT_EQ(d.ok, w <= 16384);
    if (!d.ok) continue;
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.At(w - 1, 0), kQuad[(w - 1) % 4]);
  }
}

TEST(TexGif, AFileCutAnywhereBeforeItsLastPixelIsRefused) {
  // Every prefix is refused up to a point and decodes from there on; that
  // point lies within the last few bytes (end code, block end, trailer).
  const std::string file = ReadFile(FixturePath("tex/noise.gif"));
  ASSERT_TRUE(FromMemory(file).ok);
  size_t firstGood = 0;
  for (size_t n = 1; n <= file.size(); ++n) {
    const bool ok = FromMemory(file.substr(0, n)).ok;
    if (ok && firstGood == 0) firstGood = n;
    if (firstGood != 0) {
      ASSERT_TRUE(ok) << "prefix of " << n << " bytes";
    }
  }
  EXPECT_GE(firstGood, file.size() - 4);
}

}  // namespace
