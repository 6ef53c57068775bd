// What the demo's bare references do with GL, the same on both systems
// (bare_tiles.cpp: SDL2 on Linux; bare_tiles_win32.cpp: Win32 + WGL): the
// engine's initial render state with the demo's set-up, the pattern's
// texture as the engine uploads it, and one frame of the demo's tiles.
// Include the system's GL header first.
#ifndef BRIMEL_BENCH_DEMO_BARE_GL_H
#define BRIMEL_BENCH_DEMO_BARE_GL_H

#include <cstdint>

#include "demo/tiles.h"

namespace bare {

// The engine's state after its GL start and the demo's Set2D(0, 0, 640, 480).
inline void SetUpState() {
  glDepthFunc(GL_LESS);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glClearColor(0, 0, 0, 0);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0);
  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 640, 480, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The pattern from top-down BGRA rows, bound and enabled as the demo's
// texture, with white as the colour it is modulated by.
inline void UsePattern(int width, int height, const void* bgra) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, bgra);
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
}

// The demo's frame: 80 x 60 squares of 8 x 8 pixels, each a tile the
// demo's generator picks, in the demo's order.
class Tiles {
 public:
  Tiles() {
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) {
        float c[4][2] = {{i * 0.125f, j * 0.125f}, {(i + 1) * 0.125f, j * 0.125f},
                         {(i + 1) * 0.125f, (j + 1) * 0.125f}, {i * 0.125f, (j + 1) * 0.125f}};
        for (int k = 0; k < 4; ++k) table_[i][j][k][0] = c[k][0], table_[i][j][k][1] = c[k][1];
      }
  }

  void Draw() {
    glBegin(GL_QUADS);
    for (GLshort x = 0; x < 640; x += 8)
      for (GLshort y = 0; y < 480; y += 8) {
        uint32_t j = rng_.Next(8), i = rng_.Next(8);
        glTexCoord2fv(table_[i][j][0]);
        glVertex2s(x, y);
        glTexCoord2fv(table_[i][j][1]);
        glVertex2s(static_cast<GLshort>(x + 8), y);
        glTexCoord2fv(table_[i][j][2]);
        glVertex2s(static_cast<GLshort>(x + 8), static_cast<GLshort>(y + 8));
        glTexCoord2fv(table_[i][j][3]);
        glVertex2s(x, static_cast<GLshort>(y + 8));
      }
    glEnd();
  }

 private:
  float table_[8][8][4][2];
  demo::TileRandom rng_;
};

}  // namespace bare

#endif
