// GL test helpers: the engine's window with a pixel-exact 2D projection, and
// read-back of the frame being drawn.
#ifndef BRIMEL_TESTS_GFX_GL_SUPPORT_H
#define BRIMEL_TESTS_GFX_GL_SUPPORT_H

#include <cstdint>
#include <vector>

#include "brimel.h"

// Creates the engine's main window with its GL context, then sets a 2D
// projection where one unit is one pixel, origin bottom left, and clears the
// frame to black.
bool StartGL(IWnd* wnd);

// Pixels of the back buffer as R, G, B bytes, rows tightly packed, bottom
// row first.
std::vector<uint8_t> ReadRGB(int x, int y, int w, int h);

struct RGB {
  uint8_t r, g, b;
  bool operator==(const RGB&) const = default;
};
RGB PixelAt(int x, int y);

#endif
