// The TGA reader: every type and depth, flips, colour maps, and the inputs it
// must refuse without reading or writing outside a block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/sys_main.h"
#include "graphics/g_tga.h"
#include "support/testing.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds TGA streams in memory, decodes them and compares size, depth and pixel bytes with values
// written out by hand. Tga holds the header fields and the three variable sections, Build turns
// them into bytes, and DecodeMemory runs those through LoadTGAFromMemory and returns a Decoded
// with its own copy of the pixels. The defaults describe a 1 x 1 uncompressed 24-bit image, so a
// case sets only the fields it is about. Fields are not checked against each other, which is how
// the malformed cases come about.
struct Tga {
  uint8_t type = 2;
  uint8_t depth = 24;
  uint16_t width = 1;
  uint16_t height = 1;
  // Bit 0x20 means the top row is stored first, bit 0x10 that each row runs right to left. So 0x00
  // needs the rows reversed, 0x30 only the columns, and 0x10 both.
  uint8_t descriptor = 0x20;
  uint8_t mapType = 0;
  uint16_t mapFirst = 0;
  uint16_t mapLength = 0;
  uint8_t mapEntryBits = 0;
  Bytes id;
  Bytes map;
  Bytes pixels;

  // Writes the 18-byte header with 16-bit fields low byte first, then ID, colour map and pixels in
  // the order the format fixes. Bytes 8 to 11 stay zero. mapLength is written as given, not taken
  // from map, so a header can claim more entries than follow.
  Bytes Build() const {
    Bytes b(18, 0);
    // The length field is one byte: 255 is the longest ID that can be described, and 256 would be
    // written as 0.
    b[0] = static_cast<uint8_t>(id.size());
    b[1] = mapType;
    b[2] = type;
    b[3] = mapFirst & 0xFF;
    b[4] = mapFirst >> 8;
    b[5] = mapLength & 0xFF;
    b[6] = mapLength >> 8;
    b[7] = mapEntryBits;
    b[12] = width & 0xFF;
    b[13] = width >> 8;
    b[14] = height & 0xFF;
    b[15] = height >> 8;
    b[16] = depth;
    b[17] = descriptor;
    b.insert(b.end(), id.begin(), id.end());
    b.insert(b.end(), map.begin(), map.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
  }
};

struct Decoded {
  bool ok = false;
  int32_t width = -1, height = -1, bpp = -1;
  Bytes data;  // the pixel bytes of the block the decoder handed back
};

Decoded DecodeMemory(const Bytes& file) {
  Decoded d;
  void* data = nullptr;
  // An exact-size heap copy lets the address sanitizer see any read past it.
  void* copy = std::malloc(file.size() ? file.size() : 1);
  // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
  if (!file.empty()) std::memcpy(copy, file.data(), file.size());
  d.ok = LoadTGAFromMemory(copy, static_cast<int32_t>(file.size()), d.width, d.height, d.bpp,
                           data);
  // The input goes before the result is read, so a block that pointed into it would show up as a
  // use after free.
  std::free(copy);
  if (d.ok) {
    // The cast makes the whole product size_t. For 3 x 3 at 32 bits it is 3 * 3 * 32 / 8 = 36
    // bytes; anything the block holds after the pixels is left out.
    size_t n = static_cast<size_t>(d.width) * d.height * d.bpp / 8;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    d.data.assign(p, p + n);
    std::free(data);
  }
  return d;
}

struct GoodCase {
  const char* name;
  Tga tga;
  // What the decoder must report, not what the header says: 8, 15 and 16-bit inputs come back as
  // 24 bits.
  int32_t width, height, bpp;
  Bytes expected;  // the pixel bytes, top row first
};

std::vector<GoodCase> GoodCases() {
  std::vector<GoodCase> c;
  // Two rows of two 24-bit pixels: row 0 = 1 2, row 1 = 3 4 (as stored).
  const Bytes rows24 = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  {
    Tga t;
    t.width = 2, t.height = 2, t.descriptor = 0x20, t.pixels = rows24;
    c.push_back({"24 top-down kept as stored", t, 2, 2, 24, rows24});
  }
  {
    Tga t;
    t.width = 2, t.height = 2, t.descriptor = 0x00, t.pixels = rows24;
    c.push_back({"24 bottom-up rows reversed", t, 2, 2, 24, {3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2}});
  }
  {
    Tga t;
    t.width = 2, t.height = 1, t.descriptor = 0x30, t.pixels = {10, 11, 12, 20, 21, 22};
    c.push_back({"24 right-to-left swaps A B", t, 2, 1, 24, {20, 21, 22, 10, 11, 12}});
  }
  {
    // 3 x 3, 32-bit, bottom-up and right-to-left: both flips; the middle
    // row and column stay. Pixel (r, c) stored = r * 3 + c, alpha = 100 + that.
    Tga t;
    t.type = 2, t.depth = 32, t.width = 3, t.height = 3, t.descriptor = 0x10;
    Bytes expected(36);
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) {
        uint8_t v = static_cast<uint8_t>(r * 3 + col);
        t.pixels.insert(t.pixels.end(), {v, v, v, static_cast<uint8_t>(100 + v)});
        // The target of a pixel with both axes mirrored: stored (0, 1) has v = 1 and lands at row
        // 2, column 1, byte (2 * 3 + 1) * 4 = 28.
        size_t o = static_cast<size_t>(((2 - r) * 3 + (2 - col)) * 4);
        expected[o] = expected[o + 1] = expected[o + 2] = v;
        expected[o + 3] = static_cast<uint8_t>(100 + v);
      }
    c.push_back({"32 odd size both flips keeps alpha", t, 3, 3, 32, expected});
  }
  for (uint8_t depth : {16, 15}) {
    Tga t;
    t.depth = depth, t.width = 4, t.height = 1;
    // Four little-endian words: 0x7FFF, 0x001F, 0x7C00 and 0x8000. A full five-bit channel becomes
    // 31 * 8 = 248, the low five bits come out as the first byte, and the top bit alone gives
    // black.
    t.pixels = {0xFF, 0x7F, 0x1F, 0x00, 0x00, 0x7C, 0x00, 0x80};
    c.push_back({depth == 16 ? "16 five-bit channels" : "15 read as 16", t, 4, 1, 24,
                 {248, 248, 248, 248, 0, 0, 0, 0, 248, 0, 0, 0}});
  }
  {
    Tga t;
    t.type = 3, t.depth = 8, t.width = 1, t.height = 1, t.pixels = {100};
    c.push_back({"8 grey type 3", t, 1, 1, 24, {100, 100, 100}});
  }
  {
    // Odd-sized 8-bit image through the converting path with both flips.
    Tga t;
    t.type = 2, t.depth = 8, t.width = 3, t.height = 2, t.descriptor = 0x10;
    t.pixels = {1, 2, 3, 4, 5, 6};
    c.push_back({"8 grey type 2 both flips", t, 3, 2, 24,
                 {6, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1}});
  }
  {
    // The first-entry field says 5, yet value 0 still picks the first stored
    // entry.
    Tga t;
    t.type = 1, t.depth = 8, t.width = 3, t.height = 1, t.mapType = 1, t.mapFirst = 5;
    t.mapLength = 2, t.mapEntryBits = 24, t.map = {10, 20, 30, 40, 50, 60};
    t.pixels = {1, 0, 1};
    c.push_back({"8 colour-mapped non-zero first entry", t, 3, 1, 24,
                 {40, 50, 60, 10, 20, 30, 40, 50, 60}});
  }
  {
    Tga t;
    t.id = {'a', 'b', 'c'}, t.pixels = {7, 8, 9};
    c.push_back({"image ID skipped", t, 1, 1, 24, {7, 8, 9}});
  }
  {
    // A true-colour image that carries an unused colour map: pixels start
    // after it.
    Tga t;
    t.mapType = 1, t.mapLength = 2, t.mapEntryBits = 24, t.map = {1, 1, 1, 2, 2, 2};
    t.pixels = {7, 8, 9};
    c.push_back({"unused colour map skipped", t, 1, 1, 24, {7, 8, 9}});
  }
  {
    Tga t;
    t.width = 1, t.height = 2, t.descriptor = 0x00, t.pixels = {1, 2, 3, 4, 5, 6};
    // The rows must be flipped by width and height; counting back from the end of the stream would
    // mix these six bytes into the picture.
    for (char ch : std::string("footer")) t.pixels.push_back(static_cast<uint8_t>(ch));
    c.push_back({"bottom-up with a footer", t, 1, 2, 24, {4, 5, 6, 1, 2, 3}});
  }
  return c;
}

TEST(TexTga, DecodesEveryTypeDepthAndFlip) {
  for (const GoodCase& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    Decoded d = DecodeMemory(c.tga.Build());
    // ASSERT leaves the test at the first case that does not decode, as there is nothing to
    // compare then. The EXPECT lines below let the remaining cases run.
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_EQ(d.bpp, c.bpp);
    EXPECT_EQ(d.data, c.expected);
  }
}

// Calls the loader directly because DecodeMemory would cut the block to its 6 pixel bytes. All 9
// bytes are compared: the rows are swapped, the tail keeps its place.
TEST(TexTga, TrueColourBlockIsTheRestOfTheStreamWithTheFooter) {
  Tga t;
  t.width = 1, t.height = 2, t.descriptor = 0x00, t.pixels = {1, 2, 3, 4, 5, 6, 'E', 'N', 'D'};
  // Only the first 6 bytes are pixels; the bytes that followed them ride along.
  int32_t w, h, bpp;
  void* data = nullptr;
  Bytes file = t.Build();
  ASSERT_TRUE(LoadTGAFromMemory(file.data(), static_cast<int32_t>(file.size()), w, h, bpp, data));
  const uint8_t* p = static_cast<const uint8_t*>(data);
  EXPECT_EQ(Bytes(p, p + 9), (Bytes{4, 5, 6, 1, 2, 3, 'E', 'N', 'D'}));
  std::free(data);
}

// Each bad stream starts from an image that is otherwise consistent, so the refusal can be put
// down to the one thing changed.
TEST(TexTga, RefusesMalformedImages) {
  struct Bad {
    const char* name;
    Bytes file;
  };
  std::vector<Bad> bad;
  auto add = [&](const char* name, Tga t) { bad.push_back({name, t.Build()}); };
  Tga ok;
  ok.width = 2, ok.height = 2, ok.pixels = Bytes(12, 9);
  {
    Tga t = ok;
    t.type = 10;
    add("run-length true-colour", t);
    t.type = 9;
    add("run-length colour-mapped", t);
    t.type = 0;
    add("no image data", t);
  }
  Tga mapped;
  mapped.type = 1, mapped.depth = 8, mapped.width = 2, mapped.height = 1, mapped.mapType = 1;
  mapped.mapLength = 2, mapped.mapEntryBits = 24, mapped.map = Bytes(6, 1), mapped.pixels = {0, 1};
  {
    Tga t = mapped;
    t.mapType = 0;
    add("colour-mapped without colour map type", t);
    t = mapped;
    // Two entries of 4 bytes make 8, so the map is complete and only the entry size is left to
    // object to.
    t.mapEntryBits = 32, t.map = Bytes(8, 1);
    add("colour map of 32-bit entries", t);
    t = mapped;
    // With two entries the valid indices are 0 and 1, so 2 is the first one outside.
    t.pixels = {0, 2};
    add("colour index beyond the map", t);
    t = mapped;
    t.mapLength = 200;
    add("colour map cut short", t);
  }
  for (uint8_t depth : {0, 1, 4, 12, 48, 64}) {
    Tga t = ok;
    // 64 bytes are more than 2 x 2 pixels need even at 64 bits (32 bytes), so a lack of data
    // cannot be the reason.
    t.depth = depth, t.pixels = Bytes(64, 1);
    add("unsupported depth", t);
  }
  {
    Tga t = ok;
    t.width = 0;
    add("zero width", t);
    t = ok;
    t.height = 0;
    add("zero height", t);
  }
  struct Short {
    uint8_t type, depth;
  };
  for (Short s : {Short{2, 32}, Short{2, 24}, Short{2, 16}, Short{3, 8}}) {
    Tga t = ok;
    t.type = s.type, t.depth = s.depth;
    // One byte less than four pixels need: 15 at 32 bits, 11 at 24, 7 at 16 and 3 at 8.
    t.pixels = Bytes(static_cast<size_t>(4 * s.depth / 8 - 1), 1);
    add("pixel data one byte short", t);
  }
  {
    // 65535 x 65535 x 4 bytes does not fit a 32-bit byte count.
    Tga t = ok;
    t.depth = 32, t.width = 65535, t.height = 65535, t.pixels = Bytes(16, 1);
    add("oversized", t);
    // 65535 * 65535 is 4294836225: it fits an unsigned 32-bit count but not a signed one, and
    // three output bytes per pixel exceed both.
    t.depth = 8;
    add("oversized 8-bit", t);
  }
  {
    Tga t = ok;
    t.id = Bytes(255, 1), t.pixels = {};
    add("image ID beyond the stream", t);
  }
  Bytes header = ok.Build();
  bad.push_back({"empty stream", {}});
  // The header takes 18 bytes. 17 leave it incomplete; 18 complete it but leave none of the 12
  // pixel bytes it calls for.
  bad.push_back({"header cut at 17 bytes", Bytes(header.begin(), header.begin() + 17)});
  bad.push_back({"header only", Bytes(header.begin(), header.begin() + 18)});

  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_FALSE(DecodeMemory(b.file).ok);
  }

  int32_t w, h, bpp;
  void* data = nullptr;
  EXPECT_FALSE(LoadTGAFromMemory(nullptr, 100, w, h, bpp, data));
  EXPECT_FALSE(LoadTGAFromMemory(header.data(), -5, w, h, bpp, data));
}

TEST(TexTga, ReadsFilesAndRefusesMissingOnes) {
  testing_support::ScopedWorkDir dir;
  Tga t;
  t.width = 2, t.height = 1, t.depth = 32, t.descriptor = 0x00, t.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes file = t.Build();
  // Built from iterators, the string keeps the zero bytes of the header; a C string would end at
  // the first one.
  testing_support::WriteFile("a.tga", std::string(file.begin(), file.end()));
  int32_t w = 0, h = 0, bpp = 0;
  void* data = nullptr;
  ASSERT_TRUE(LoadTGA("a.tga", w, h, bpp, data));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(bpp, 32);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  EXPECT_EQ(Bytes(p, p + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  std::free(data);
  EXPECT_FALSE(LoadTGA("missing.tga", w, h, bpp, data));
  EXPECT_FALSE(LoadTGA(nullptr, w, h, bpp, data));
}

}  // namespace
