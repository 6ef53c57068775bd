// The mouse cursor in screen coordinates and the window's place on the screen.
#ifndef BRIMEL_PLATFORM_CURSOR_H
#define BRIMEL_PLATFORM_CURSOR_H

#include <cstdint>

#include "brimel.h"

namespace plat {

struct ScreenRect {
  int32_t left, top, right, bottom;  // right and bottom lie just outside
};

// Cursor position in screen coordinates; false when it cannot be read.
bool GetCursorPos(int32_t& x, int32_t& y);

// Moves the cursor to a point in screen coordinates.
void SetCursorPos(int32_t x, int32_t y);

// Raises (show) or lowers (hide) the show counter and returns its new value.
// The cursor is visible while the counter is 0 or more; it starts at 0.
int32_t ShowCursor(bool show);

// The window's outer rectangle (frame included) in screen coordinates; false
// for a null window.
bool GetWindowRect(TWindowHandle window, ScreenRect& rect);

}  // namespace plat

#endif
