#include "gl_support.h"

#include <GL/gl.h>

#include <cstddef>

bool StartGL(IWnd* wnd) {
  if (!wnd->Create("Brimel gfx test", false)) return false;
  const int w = wnd->Width(), h = wnd->Height();
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, 0, h, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

std::vector<uint8_t> ReadRGB(int x, int y, int w, int h) {
  std::vector<uint8_t> out(size_t(w) * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, out.data());
  return out;
}

RGB PixelAt(int x, int y) {
  std::vector<uint8_t> p = ReadRGB(x, y, 1, 1);
  return {p[0], p[1], p[2]};
}
