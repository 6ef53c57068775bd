// The glyph rasteriser in the browser: the browser's own text renderer
// draws each character into a 2D canvas (an OffscreenCanvas, so the main
// thread and workers alike can use it), and its coverage is read back. The
// font is found by the browser's font matching from the face name.
#include "platform/glyphs.h"

#include <emscripten.h>

#include <algorithm>

namespace {

constexpr int32_t kDefaultDpi = 96;

// Draws the codes' characters into the atlas; metrics gets the ascent and
// the cell height, and the family used is written to `family` (64 bytes).
// Returns 0 where no 2D canvas can be made.
EM_JS(int, brimel_rasterize_glyphs,
      (const char* face, int height, const unsigned* codePoints, unsigned char* coverage,
       int* advances, int* metrics, char* family),
      {
  if (typeof OffscreenCanvas === "undefined") return 0;
  const atlas = 512, cell = 32;
  const canvas = new OffscreenCanvas(atlas, atlas);
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) return 0;
  const name = UTF8ToString(face);
  const generic = ["serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui"];
  const quote = String.fromCharCode(34);
  const fam = name === "" ? "sans-serif" : generic.includes(name) ? name : quote + name.split(quote).join("") + quote + ", sans-serif";
  // The cell height (ascent + descent) is the fonts, in proportion to the
  // em: a positive request names the cell, a negative one the em.
  ctx.font = "100px " + fam;
  const probe = ctx.measureText("Hg");
  const em = (probe.fontBoundingBoxAscent + probe.fontBoundingBoxDescent) / 100 || 1.15;
  const px = height < 0 ? -height : (height === 0 ? 16 : height) / em;
  ctx.font = px + "px " + fam;
  const m = ctx.measureText("Hg");
  const ascent = Math.round(m.fontBoundingBoxAscent);
  const cellHeight = height > 0 ? height : Math.round(m.fontBoundingBoxAscent + m.fontBoundingBoxDescent);
  ctx.fillStyle = "#000";
  ctx.fillRect(0, 0, atlas, atlas);
  ctx.fillStyle = "#fff";
  ctx.textBaseline = "alphabetic";
  for (let c = 0; c < 256; ++c) {
    const cp = HEAPU32[(codePoints >> 2) + c];
    // A code without a character shows the missing-glyph box, as fonts draw it.
    const ch = String.fromCodePoint(cp === 0 || cp < 0x20 ? 0x25A1 : cp);
    HEAP32[(advances >> 2) + c] = Math.round(ctx.measureText(ch).width);
    const x = (c % 16) * cell, y = Math.floor(c / 16) * cell;
    // Ink above the ascent or below the descent is clipped; sideways it may
    // run into the neighbouring cells.
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, y, atlas, Math.min(cellHeight, atlas - y));
    ctx.clip();
    ctx.fillText(ch, x, y + ascent);
    ctx.restore();
  }
  const pixels = ctx.getImageData(0, 0, atlas, atlas).data;
  for (let i = 0; i < atlas * atlas; ++i) HEAPU8[coverage + i] = pixels[i * 4];
  HEAP32[metrics >> 2] = ascent;
  HEAP32[(metrics >> 2) + 1] = cellHeight;
  stringToUTF8(name === "" ? "sans-serif" : name, family, 64);
  return 1;
});

}  // namespace

namespace plat {

int32_t LogicalDpiY(TWindowHandle) { return kDefaultDpi; }

bool RasterizeGlyphs(const char* face, int32_t charset, int32_t height, GlyphAtlas& atlas) {
  atlas.Coverage.assign(static_cast<size_t>(GLYPH_ATLAS_SIZE) * GLYPH_ATLAS_SIZE, 0);
  std::fill(std::begin(atlas.Advance), std::end(atlas.Advance), 0);
  atlas.CellHeight = 0;
  atlas.Ascent = 0;
  atlas.Family.clear();
  atlas.File.clear();
  unsigned codePoints[256];
  for (int c = 0; c < 256; ++c) codePoints[c] = CharsetToUnicode(charset, static_cast<uint8_t>(c));
  int metrics[2] = {};
  char family[64] = {};
  if (!brimel_rasterize_glyphs(face ? face : "", height, codePoints, atlas.Coverage.data(),
                               atlas.Advance, metrics, family)) {
    std::fill(std::begin(atlas.Advance), std::end(atlas.Advance), 0);
    return false;
  }
  atlas.Ascent = metrics[0];
  atlas.CellHeight = metrics[1];
  atlas.Family = family;
  return true;
}

}  // namespace plat
