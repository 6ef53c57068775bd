// The GL half of the bare font reference, shared with the Windows one (GDI
// renders its glyphs there): the 512 x 512 luminance-alpha atlas uploaded as
// a texture, and 256 display lists, one quad of a 32 x 32 cell and the
// glyph's advance each.
#ifndef BRIMEL_BENCH_SUPPORT_BARE_FONT_GL_H
#define BRIMEL_BENCH_SUPPORT_BARE_FONT_GL_H

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>

#include <cstdint>

namespace bench {

struct BareFont {
  GLuint texture;
  GLuint lists;  // the first of 256
};

// `la`: the atlas, bottom row first; `adv`: each glyph's advance in pixels.
inline BareFont UploadBareFont(const uint8_t* la, const int (&adv)[256]) {
  GLuint t;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 2, 512, 512, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, la);
  GLuint base = glGenLists(256);
  for (int c = 0; c < 256; ++c) {
    float s0 = (c % 16) / 16.0f, t0 = 1 - (c / 16) / 16.0f, cx = static_cast<float>(adv[c]);
    glNewList(base + c, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(0, 0);
    glTexCoord2f(s0 + cx / 512, t0);
    glVertex2f(cx, 0);
    glTexCoord2f(s0 + cx / 512, t0 - 13.0f / 512);
    glVertex2f(cx, 13);
    glTexCoord2f(s0, t0 - 13.0f / 512);
    glVertex2f(0, 13);
    glEnd();
    glTranslatef(cx, 0, 0);
    glEndList();
  }
  return {t, base};
}

}  // namespace bench

#endif
