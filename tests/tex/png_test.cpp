// The picture loader on every PNG colour type and bit depth, with and
// without a transparency chunk. The files are written here byte by byte; the
// expected pixels follow from the format's own rules, not from any decoder.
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
using picture_bytes::PngChunk;
using picture_bytes::PngFile;

// PNG colour types.
constexpr int kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6;

// The transparency chunk a case carries: none; one fully transparent value
// (a grey level, a colour, a palette entry); or, for a palette, an alpha of
// its own for every entry.
enum class Trns { kNone, kOneValue, kEveryEntry };

constexpr uint32_t kPngW = 7, kPngH = 3;  // odd: rows of packed samples end mid-byte

// Sample of channel c of pixel i at `depth` bits. Depths under 8 take every
// level in turn; 16-bit samples are multiples of 257, whose 8-bit value is
// exact whether a decoder rounds or drops the low byte.
uint32_t Sample(uint32_t i, uint32_t c, int depth) {
  const uint32_t base = (i * 37 + 5 + c * 71) % 256;
  if (depth < 8) return base % (1u << depth);
  return depth == 16 ? base * 257 : base;
}

// A sample scaled to 8 bits as PNG defines it: the full range to 0..255.
int To8(uint32_t sample, int depth) {
  return static_cast<int>(sample * 255 / ((uint32_t{1} << depth) - 1));
}

Rgb PaletteColour(uint32_t k) {
  return {static_cast<int>((k * 53 + 17) % 256), static_cast<int>((k * 101 + 3) % 256),
          static_cast<int>(255 - k * 29 % 256)};
}

std::string Be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

// Appends a row: its filter byte (none), then the samples most significant
// bit first, 16-bit ones big-endian, the last byte padded with zero bits.
void AppendRow(const std::vector<uint32_t>& samples, int depth, std::string& rows) {
  rows += '\0';
  uint32_t bits = 0, count = 0;
  for (uint32_t v : samples) {
    if (depth == 16) rows += Be16(v);
    if (depth == 8) rows += static_cast<char>(v);
    if (depth >= 8) continue;
    bits = bits << depth | v;
    count += static_cast<uint32_t>(depth);
    if (count == 8) rows += static_cast<char>(bits), bits = 0, count = 0;
  }
  if (count != 0) rows += static_cast<char>(bits << (8 - count));
}

struct PngCase {
  std::string name;
  std::string file;
  std::vector<Rgb> want;  // top row first
};

PngCase MakePng(int colourType, int depth, Trns trns) {
  const uint32_t max = (uint32_t{1} << depth) - 1;
  const bool alpha = colourType == kGreyAlpha || colourType == kRgba;
  const bool colour = colourType == kRgb || colourType == kRgba;
  std::string chunks, rows;
  if (colourType == kPalette) {
    std::string plte;
    for (uint32_t k = 0; k <= max; ++k) {
      const Rgb c = PaletteColour(k);
      plte += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    }
    chunks += PngChunk("PLTE", plte);
  }
  std::vector<Rgb> want;
  for (uint32_t y = 0; y < kPngH; ++y) {
    std::vector<uint32_t> samples;
    for (uint32_t x = 0; x < kPngW; ++x) {
      const uint32_t i = y * kPngW + x;
      if (colourType == kPalette) {
        samples.push_back(Sample(i, 0, depth));
        want.push_back(PaletteColour(samples.back()));
        continue;
      }
      for (uint32_t c = 0; c < (colour ? 3u : 1u); ++c) samples.push_back(Sample(i, c, depth));
      const size_t n = samples.size();
      want.push_back(colour ? Rgb{To8(samples[n - 3], depth), To8(samples[n - 2], depth),
                                  To8(samples[n - 1], depth)}
                            : Rgb{To8(samples[n - 1], depth), To8(samples[n - 1], depth),
                                  To8(samples[n - 1], depth)});
      // Alpha 0, half and full in turn: the colour must come through all.
      if (alpha) samples.push_back(i % 3 == 0 ? 0 : i % 3 == 1 ? max / 2 : max);
    }
    AppendRow(samples, depth, rows);
  }
  std::string name = std::to_string(depth) + "-bit " +
                     (colourType == kGrey        ? "grey"
                      : colourType == kRgb       ? "rgb"
                      : colourType == kPalette   ? "palette"
                      : colourType == kGreyAlpha ? "grey+alpha"
                                                 : "rgba");
  if (trns == Trns::kOneValue) {
    // The value of the first pixel, so that pixels carry it.
    std::string t;
    if (colourType == kPalette) {
      const uint32_t entry = Sample(0, 0, depth);
      t.assign(entry + 1, '\xff');
      t[entry] = '\0';
    } else {
      for (uint32_t c = 0; c < (colour ? 3u : 1u); ++c) t += Be16(Sample(0, c, depth));
    }
    chunks += PngChunk("tRNS", t);
    name += ", one transparent value";
  } else if (trns == Trns::kEveryEntry) {
    std::string t;
    for (uint32_t k = 0; k <= max; ++k) t += static_cast<char>(k * 97 % 256);
    chunks += PngChunk("tRNS", t);
    name += ", alpha for every entry";
  }
  return {name, PngFile(kPngW, kPngH, depth, colourType, rows, chunks), want};
}

TEST(TexPng, EveryColourTypeAndDepthWithAndWithoutTransparency) {
  struct Kind {
    int colourType;
    std::vector<int> depths;
    std::vector<Trns> trns;
  };
  const std::vector<Kind> kinds = {
      {kGrey, {1, 2, 4, 8, 16}, {Trns::kNone, Trns::kOneValue}},
      {kGreyAlpha, {8, 16}, {Trns::kNone}},
      {kRgb, {8, 16}, {Trns::kNone, Trns::kOneValue}},
      {kRgba, {8, 16}, {Trns::kNone}},
      {kPalette, {1, 2, 4, 8}, {Trns::kNone, Trns::kOneValue, Trns::kEveryEntry}},
  };
  for (const Kind& kind : kinds)
    for (int depth : kind.depths)
      for (Trns trns : kind.trns) {
        const PngCase c = MakePng(kind.colourType, depth, trns);
        SCOPED_TRACE(c.name);
        const Image im = FromMemory(c.file);
        ASSERT_TRUE(im.ok);
        EXPECT_EQ(im.width, static_cast<int32_t>(kPngW));
        EXPECT_EQ(im.height, static_cast<int32_t>(kPngH));
        EXPECT_TRUE(im.AllOpaque());
        EXPECT_EQ(im.Pixels(), c.want);
      }
}

}  // namespace
