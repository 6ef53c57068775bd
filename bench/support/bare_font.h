// The bare reference of the default font, shared by the font and start-up
// benchmarks: FreeType renders the 256 glyphs of the font's file at 11
// pixels into a 512 x 512 coverage image, which is uploaded as a
// luminance-alpha texture, and 256 display lists are compiled, one quad and
// an advance each; no font matching, no engine.
#ifndef BRIMEL_BENCH_SUPPORT_BARE_FONT_H
#define BRIMEL_BENCH_SUPPORT_BARE_FONT_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/support/bare_font_gl.h"

namespace bench {

// Makes the font from `file` in the current GL context and leaves it there.
inline BareFont MakeBareFont(const std::string& file) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, file.c_str(), 0, &face);
  FT_Set_Pixel_Sizes(face, 0, 11);
  std::vector<uint8_t> cov(512 * 512);
  int adv[256];
  for (int c = 0; c < 256; ++c) {
    FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER);
    FT_GlyphSlot g = face->glyph;
    adv[c] = static_cast<int>(g->advance.x >> 6);
    int x0 = (c % 16) * 32 + g->bitmap_left;
    int y0 = (c / 16) * 32 + 10 - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned k = 0; k < g->bitmap.width; ++k) {
        int x = x0 + static_cast<int>(k), y = y0 + static_cast<int>(r);
        if (x >= 0 && x < 512 && y >= 0 && y < 512)
          cov[static_cast<size_t>(y) * 512 + x] = g->bitmap.buffer[r * g->bitmap.pitch + k];
      }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  std::vector<uint8_t> la(512 * 512 * 2);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      la[(static_cast<size_t>(y) * 512 + x) * 2] = 255;
      la[(static_cast<size_t>(y) * 512 + x) * 2 + 1] = cov[static_cast<size_t>(511 - y) * 512 + x];
    }
  return UploadBareFont(la.data(), adv);
}

}  // namespace bench

#endif
