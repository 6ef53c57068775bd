// The glyph rasteriser: font matching, sizes, cell placement, advances and
// the Windows-1251 code page, on the DejaVu core fonts.
#include "platform/glyphs.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "fonts/fonts_env.h"
#include "support/glyph_atlas.h"

namespace {

using plat::GlyphAtlas;
using namespace glyph_atlas;  // the atlas reader the glyph tests of both systems share

GlyphAtlas Rasterize(const char* face, int32_t height) {
  GlyphAtlas a;
  EXPECT_TRUE(plat::RasterizeGlyphs(face, plat::CHARSET_RUSSIAN, height, a)) << face;
  return a;
}

TEST(FontGlyphs, FaceNamesResolveToTheCoreFamilies) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {
      {"FixedSys", "DejaVu Sans Mono"},
      {"Courier New", "DejaVu Sans Mono"},
      {"Arial", "DejaVu Sans"},
      {"Times New Roman", "DejaVu Serif"},
      {"", "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    GlyphAtlas a = Rasterize(c.face, kFixedSysHeight);
    EXPECT_EQ(a.Family, c.family) << c.face;
    EXPECT_NE(a.File.find("DejaVu"), std::string::npos) << c.face;
  }
}

TEST(FontGlyphs, FixedSysIsMonospaceAndProportionalFacesAreNot) {
  GlyphAtlas mono = Rasterize("FixedSys", kFixedSysHeight);
  ASSERT_GT(mono.Advance['A'], 0);
  for (int c = 32; c < 127; ++c) EXPECT_EQ(mono.Advance[c], mono.Advance['A']) << c;
  // Cyrillic letters keep the same pitch.
  EXPECT_EQ(mono.Advance[0xC0], mono.Advance['A']);
  EXPECT_EQ(mono.Advance[0xFF], mono.Advance['A']);

  GlyphAtlas sans = Rasterize("Arial", kFixedSysHeight);
  EXPECT_GT(sans.Advance['W'], sans.Advance['i']);
  EXPECT_GT(sans.Advance[' '], 0);
}

TEST(FontGlyphs, PointSizesBecomeRoundedPixelHeights) {
  struct Case {
    int32_t points, dpi, pixels;
  } cases[] = {
      {8, 96, 11},    // 10.67
      {9, 96, 12},    // exact
      {10, 96, 13},   // 13.33
      {12, 96, 16},   // exact
      {8, 120, 13},   // 13.33
      {3, 60, 3},     // 2.5 rounds up
      {-8, 96, -11},  // sign kept, rounding symmetric
      {0, 96, 0},
      {2000000000, 96, 2147483647},  // saturates instead of wrapping
  };
  for (const Case& c : cases) EXPECT_EQ(plat::PointsToPixels(c.points, c.dpi), c.pixels) << c.points;
  EXPECT_EQ(plat::LogicalDpiY(nullptr), 96);
}

TEST(FontGlyphs, Windows1251MatchesTheSystemCodePage) {
  iconv_t cd = iconv_open("UTF-32LE", "CP1251");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int code = 0; code < 256; ++code) {
    char in = static_cast<char>(code);
    uint32_t out = 0;
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(&out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    uint32_t expected = r == static_cast<size_t>(-1) ? 0 : out;  // 0x98 has no character
    EXPECT_EQ(plat::CharsetToUnicode(plat::CHARSET_RUSSIAN, static_cast<uint8_t>(code)), expected)
        << std::hex << code;
  }
  iconv_close(cd);
  EXPECT_EQ(plat::CharsetToUnicode(plat::CHARSET_RUSSIAN, 0x98), 0u);
  EXPECT_EQ(plat::CharsetToUnicode(plat::CHARSET_RUSSIAN, 0xC0), 0x0410u);
  EXPECT_EQ(plat::CharsetToUnicode(plat::CHARSET_ANSI, 0xC0), 0xC0u);
}

TEST(FontGlyphs, CellTopIsTheTopOfTheCharacterCell) {
  GlyphAtlas a = Rasterize("FixedSys", kFixedSysHeight);
  // DejaVu's Windows metrics at 11 pixels: 1901 and 483 of 2048 units.
  EXPECT_EQ(a.Ascent, 10);
  EXPECT_EQ(a.CellHeight, 13);
  // Capitals stand on the baseline, `Ascent` rows below the cell's top, and
  // reach up close to the top; descenders go below the baseline but stay in
  // the cell; every glyph starts at the cell's left edge.
  for (int code : {'A', 'H', 'E'}) {
    Box b = Ink(a, code);
    EXPECT_EQ(b.bottom, a.Ascent - 1) << char(code);
    EXPECT_GE(b.top, 1) << char(code);
    EXPECT_LE(b.top, 3) << char(code);
    EXPECT_LE(b.left, 1) << char(code);
  }
  for (int code : {'g', 'p', 'y'}) {
    Box b = Ink(a, code);
    EXPECT_GE(b.bottom, a.Ascent) << char(code);
    EXPECT_LT(b.bottom, a.CellHeight) << char(code);
  }
  // Ink is clipped to the character cell's height: accents on capitals
  // (0xC9, 0xA1) rise above the ascent at this size and must not reach the
  // cells above them (0xB9, 0x91). Sideways, ASCII glyphs keep within their
  // advance.
  for (int code = 33; code < 256; ++code) {
    Box b = Ink(a, code);
    if (b.empty()) continue;
    EXPECT_LT(b.bottom, a.CellHeight) << code;
    if (code < 127) {
      EXPECT_LT(b.right, a.Advance[code] + 1) << code;
    }
  }
  EXPECT_FALSE(Ink(a, 0xC9).empty());
  EXPECT_TRUE(Ink(a, ' ').empty());
}

TEST(FontGlyphs, CyrillicCodesDrawTheirLetters) {
  GlyphAtlas a = Rasterize("FixedSys", kFixedSysHeight);
  // DejaVu draws these Cyrillic letters with the shapes of their Latin
  // look-alikes, so a code page slip shows as a different cell.
  struct Pair {
    int cyrillic, latin;
  } same[] = {{0xC0, 'A'}, {0xD0, 'P'}, {0xD1, 'C'}, {0xE0, 'a'}, {0xEE, 'o'}, {0xF1, 'c'}};
  for (const Pair& p : same) {
    EXPECT_FALSE(Ink(a, p.cyrillic).empty()) << std::hex << p.cyrillic;
    EXPECT_EQ(Cell(a, p.cyrillic), Cell(a, p.latin)) << std::hex << p.cyrillic;
  }
  // Letters without a Latin twin have shapes of their own.
  EXPECT_FALSE(Ink(a, 0xC6).empty());  // Zhe
  EXPECT_NE(Cell(a, 0xC6), Cell(a, 'X'));
  // 0x98 has no character: it draws the missing-glyph shape, like a control code.
  EXPECT_EQ(Cell(a, 0x98), Cell(a, 0x01));
  EXPECT_EQ(a.Advance[0x98], a.Advance[0x01]);
}

TEST(FontGlyphs, CellHeightRequestsAndLargeGlyphs) {
  // A positive height asks for the whole cell: 13 is the cell of an 11-pixel character.
  GlyphAtlas byCell = Rasterize("FixedSys", 13);
  GlyphAtlas byChar = Rasterize("FixedSys", kFixedSysHeight);
  EXPECT_EQ(byCell.CellHeight, 13);
  EXPECT_EQ(byCell.Coverage, byChar.Coverage);

  // A 40-pixel glyph is wider than its cell: its ink reaches into the next
  // cell, the advance stays the measured width, and the last code's ink is
  // clipped at the image edge.
  GlyphAtlas big = Rasterize("Arial", -40);
  EXPECT_GT(big.Advance['W'], kCell);
  int32_t x0 = ('W' % 16 + 1) * kCell;
  int32_t y0 = ('W' / 16) * kCell;
  int spill = 0;
  for (int32_t y = y0; y < y0 + kCell; ++y)
    for (int32_t x = x0; x < x0 + 4; ++x) spill += At(big, x, y) > 0;
  EXPECT_GT(spill, 0);

  // An absurd size neither fails nor blows up memory.
  GlyphAtlas huge = Rasterize("Arial", -2000000000);
  EXPECT_EQ(huge.Coverage.size(), static_cast<size_t>(kSize) * kSize);
}

// Matches are remembered per font configuration: a configuration made
// current later (here one without fonts, then the first one again) is asked
// afresh, never answered from the old one's matches.
TEST(FontGlyphs, MatchesFollowTheCurrentFontConfiguration) {
  EXPECT_EQ(Rasterize("FixedSys", kFixedSysHeight).Family, "DejaVu Sans Mono");
  FcConfig* core = FcConfigReference(nullptr);
  FcConfig* none = FcConfigCreate();
  ASSERT_TRUE(FcConfigParseAndLoad(none, reinterpret_cast<const FcChar8*>(FONTS_NONE_CONF), FcTrue));
  ASSERT_TRUE(FcConfigSetCurrent(none));
  FcConfigDestroy(none);  // the library holds it while it is current

  GlyphAtlas a;
  EXPECT_FALSE(plat::RasterizeGlyphs("FixedSys", plat::CHARSET_RUSSIAN, kFixedSysHeight, a));
  EXPECT_EQ(a.Family, "");

  ASSERT_TRUE(FcConfigSetCurrent(core));
  FcConfigDestroy(core);
  GlyphAtlas back = Rasterize("FixedSys", kFixedSysHeight);
  EXPECT_EQ(back.Family, "DejaVu Sans Mono");
  EXPECT_EQ(back.Advance['A'], 7);
}

TEST(FontGlyphs, NoFontsGiveABlackAtlasAndZeroAdvances) {
  fonts_test::UseFontConfig(FONTS_NONE_CONF);
  GlyphAtlas a;
  a.Advance['A'] = 5;
  EXPECT_FALSE(plat::RasterizeGlyphs("FixedSys", plat::CHARSET_RUSSIAN, kFixedSysHeight, a));
  EXPECT_EQ(a.Advance['A'], 0);
  ASSERT_EQ(a.Coverage.size(), static_cast<size_t>(kSize) * kSize);
  for (uint8_t v : a.Coverage) ASSERT_EQ(v, 0);
}

}  // namespace
