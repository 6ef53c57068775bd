// The glyph rasteriser: renders the 256 codes of an 8-bit character set from a
// system font into one atlas image, and measures each code's advance.
#ifndef BRIMEL_PLATFORM_GLYPHS_H
#define BRIMEL_PLATFORM_GLYPHS_H

#include <cstdint>
#include <string>
#include <vector>

#include "brimel.h"

namespace plat {

// Character set numbers as font requests name them.
constexpr int32_t CHARSET_ANSI = 0;
constexpr int32_t CHARSET_RUSSIAN = 204;  // codes 128-255 are Windows-1251

// The atlas is a 16 x 16 grid of square cells, one per code: code c owns the
// cell in column c % 16 and row c / 16, row 0 at the top.
constexpr int32_t GLYPH_ATLAS_SIZE = 512;
constexpr int32_t GLYPH_CELL_SIZE = 32;

struct GlyphAtlas {
  // GLYPH_ATLAS_SIZE x GLYPH_ATLAS_SIZE coverage bytes (0 = black, 255 =
  // fully covered by white ink), top row first.
  std::vector<uint8_t> Coverage;
  // Advance of each code in whole pixels: where the next character starts.
  int32_t Advance[256] = {};
  // Height of the character cell (ascent + descent) in pixels.
  int32_t CellHeight = 0;
  // Ascent in pixels: the baseline lies this far below a cell's top edge.
  int32_t Ascent = 0;
  // What font matching chose: family name and font file (empty when no font
  // could be opened, in which case the atlas is black and every advance 0;
  // the file is empty too where the system does not tell it).
  std::string Family;
  std::string File;
};

// Logical vertical resolution (dots per inch) that point sizes refer to on
// the display showing `window` (may be null): the desktop's font resolution
// setting when it has one, else 96.
int32_t LogicalDpiY(TWindowHandle window);

// Character height in pixels for a size in points at `dpi`, rounded to the
// nearest pixel (halves away from zero), saturated to the 32-bit range.
int32_t PointsToPixels(int32_t points, int32_t dpi);

// Unicode code point of an 8-bit code of the character set; 0 when the code
// has no character there (0x98 in Windows-1251). Sets other than Russian are
// read as Latin-1.
uint32_t CharsetToUnicode(int32_t charset, uint8_t code);

// Matches `face` (null or empty: the default face) with the character set's
// language through the system's font matching, and renders every code
// 0-255 anti-aliased, white on black, with the top-left corner of its
// character cell (ascent included) at the top-left of the code's grid cell.
// Ink above the ascent or below the descent is clipped; other ink that
// crosses a cell edge lands in the neighbouring cells, and the image edge
// clips. `height` is a font request height: negative for the character (em)
// height in pixels, positive for the cell height, 0 for a default 16-pixel
// cell. Codes the font lacks draw its missing-glyph shape.
// Returns false (atlas black, advances 0) when no font can be opened.
bool RasterizeGlyphs(const char* face, int32_t charset, int32_t height, GlyphAtlas& atlas);

}  // namespace plat

#endif  // BRIMEL_PLATFORM_GLYPHS_H
