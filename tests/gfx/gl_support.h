// GL test helpers: the engine's window with a pixel-exact 2D projection, and
// read-back of the frame being drawn (support/gl_frame.h).
#ifndef BRIMEL_TESTS_GFX_GL_SUPPORT_H
#define BRIMEL_TESTS_GFX_GL_SUPPORT_H

#include "brimel.h"
#include "support/gl_frame.h"

// Creates the engine's main window with its GL context, then sets a 2D
// projection where one unit is one pixel, origin bottom left, and clears the
// frame to black.
bool StartGL(IWnd* wnd);

using gl_frame::PixelAt;
using gl_frame::ReadRGB;
using gl_frame::RGB;

#endif
