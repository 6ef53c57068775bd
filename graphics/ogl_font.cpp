// Bitmap fonts and text: a system font rendered into one texture atlas of 256
// glyph cells, plus one display list per character code that draws the
// glyph's quad and moves on by its advance.
#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/ogl.h"
#include "graphics/tex.h"
#include "platform/glyphs.h"
#include "window/wnd.h"

namespace {

constexpr int32_t kAtlas = plat::GLYPH_ATLAS_SIZE;

// One atlas row of texels: luminance 255 and the coverage as alpha. Every
// byte of `texels` is written. The row pointers are parameters so that the
// compiler may take them as distinct and interleave whole vectors.
void LuminanceAlphaRow(const uint8_t* __restrict coverage, uint8_t* __restrict texels) {
  for (int32_t x = 0; x < kAtlas; ++x) {
    texels[2 * x] = 255;
    texels[2 * x + 1] = coverage[x];
  }
}

}  // namespace

TFontData* TOGL::FontAt(int32_t font) const {
  // Read as unsigned, a negative id is past the end too.
  if (static_cast<uint32_t>(font) >= fonts_.size()) return nullptr;
  return fonts_[static_cast<uint32_t>(font)].get();
}

int32_t TOGL::FontCreate(const char* name, int32_t size) {
  const char* face = name ? name : "";
  TWindowHandle window = Registry.Wnd ? Registry.Wnd->Handle() : nullptr;
  // A negative request height asks for the character height (the em) in pixels.
  int32_t height = -plat::PointsToPixels(size, plat::LogicalDpiY(window));
  plat::GlyphAtlas glyphs;
  // A face that cannot be found still gives a font: blank glyphs, no advance.
  plat::RasterizeGlyphs(face, plat::CHARSET_RUSSIAN, height, glyphs);

  int32_t id = 0;
  while (static_cast<size_t>(id) < fonts_.size() && fonts_[id]) ++id;
  if (static_cast<size_t>(id) == fonts_.size()) fonts_.emplace_back();
  fonts_[id] = std::make_unique<TFontData>();
  TFontData& font = *fonts_[id];

  // Luminance 255 and the coverage as alpha, bottom row first, so that
  // t = 1 is the top edge of the image.
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[static_cast<size_t>(kAtlas) * kAtlas * 2]);
  for (int32_t row = 0; row < kAtlas; ++row)
    LuminanceAlphaRow(glyphs.Coverage.data() + static_cast<size_t>(kAtlas - 1 - row) * kAtlas,
                      pixels.get() + static_cast<size_t>(row) * kAtlas * 2);
  // The id in the name keeps the atlases of live fonts apart: the texture
  // manager hands back the existing texture for a name it already has.
  std::string texName = "*Font_" + std::string(face) + "_" + std::to_string(id) + "*";
  if (Registry.Tex) {
    font.Texture = static_cast<int32_t>(Registry.Tex->Create(texName.c_str(), 2, GL_LUMINANCE_ALPHA,
                                                             kAtlas, kAtlas, pixels.get(), true,
                                                             false, 0));
    // The font owns its atlas: a program's reload cycle (MarkGroup(-1),
    // FreeMarked(-1)) or filter change must not reach it.
    Registry.Tex->Ungroup(static_cast<uint32_t>(font.Texture));
  }

  font.ListBase = static_cast<int32_t>(glGenLists(256));
  const float cy = static_cast<float>(glyphs.CellHeight);
  for (int32_t c = 0; c < 256; ++c) {
    int32_t advance = glyphs.Advance[c];
    // Kept as a signed byte, like the table the text width is summed from.
    font.Width[c] = static_cast<int8_t>(static_cast<uint8_t>(advance & 0xFF));
    const float cx = static_cast<float>(advance);
    const float s0 = static_cast<float>(c % 16) / 16.0f;
    const float t0 = 1.0f - static_cast<float>(c / 16) / 16.0f;
    const float s1 = s0 + cx / kAtlas;
    const float t1 = t0 - cy / kAtlas;
    // No lists could be had (no context): compiling from 0 would overwrite
    // lists that belong to others.
    if (!font.ListBase) continue;
    glNewList(static_cast<GLuint>(font.ListBase + c), GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(0, 0);
    glTexCoord2f(s1, t0);
    glVertex2f(cx, 0);
    glTexCoord2f(s1, t1);
    glVertex2f(cx, cy);
    glTexCoord2f(s0, t1);
    glVertex2f(0, cy);
    glEnd();
    glTranslatef(cx, 0, 0);
    glEndList();
  }
  return id;
}

void TOGL::FontFree(int32_t font) {
  TFontData* data = FontAt(font);
  if (!data) return;
  // At shutdown the texture manager may be gone already; its own teardown
  // then deleted the atlas.
  if (Registry.Tex) Registry.Tex->Free(static_cast<uint32_t>(data->Texture));
  if (data->ListBase) glDeleteLists(static_cast<GLuint>(data->ListBase), 256);
  fonts_[static_cast<uint32_t>(font)].reset();
}

void TOGL::TextOut(int32_t font, const char* text, float x, float y) {
  TFontData* data = FontAt(font);
  if (!data) return;
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GEQUAL, 0.1f);
  Blend(BLEND_ALPHA);
  glListBase(static_cast<GLuint>(data->ListBase));
  if (Registry.Tex) Registry.Tex->Enable(static_cast<uint32_t>(data->Texture), 0);
  glPushMatrix();
  glTranslatef(x, y, 0);
  if (text)
    for (const char* p = text; *p; ++p) glCallLists(1, GL_UNSIGNED_BYTE, p);
  glPopMatrix();
  glPopAttrib();
}

int32_t TOGL::TextWidth(int32_t font, const char* text) {
  TFontData* data = FontAt(font);
  if (!data || !text) return 0;
  int32_t width = 0;
  for (const char* p = text; *p; ++p) width += data->Width[static_cast<uint8_t>(*p)];
  return width;
}

void TOGL::FreeFonts() {
  for (size_t i = 0; i < fonts_.size(); ++i) FontFree(static_cast<int32_t>(i));
}
