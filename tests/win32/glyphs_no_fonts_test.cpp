// The GDI glyph rasteriser on a system without a single font: run under a
// Wine prefix made while fontconfig listed no font (see CMakeLists.txt), so
// the font mapper has nothing to choose from.
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(Win32GlyphsWithoutFonts, NoFontGivesABlackAtlasAndZeroAdvances) {
  for (const char* face : {"FixedSys", "Arial", ""}) {
    plat::GlyphAtlas a;
    a.Advance['A'] = 5;
    a.Family = "stale";
    a.Coverage.assign(4, 255);
    EXPECT_FALSE(plat::RasterizeGlyphs(face, plat::CHARSET_RUSSIAN, -11, a)) << face;
    for (int32_t advance : a.Advance) ASSERT_EQ(advance, 0) << face;
    EXPECT_EQ(a.CellHeight, 0);
    EXPECT_EQ(a.Ascent, 0);
    EXPECT_TRUE(a.Family.empty());
    EXPECT_TRUE(a.File.empty());
    ASSERT_EQ(a.Coverage.size(), static_cast<size_t>(plat::GLYPH_ATLAS_SIZE) * plat::GLYPH_ATLAS_SIZE);
    for (uint8_t v : a.Coverage) ASSERT_EQ(v, 0) << face;
  }
}

}  // namespace
