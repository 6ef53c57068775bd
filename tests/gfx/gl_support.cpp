/*
 * Opens the window, reads its size only after Create succeeds, and disables depth test, blending
 * and texturing so drawn colours reach the frame unchanged.
 */
#include "gl_support.h"

#include <GL/gl.h>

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
