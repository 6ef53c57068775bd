#include "platform/cursor.h"

#include <SDL.h>

namespace plat {

namespace {
int32_t showCount = 0;
}  // namespace

bool GetCursorPos(int32_t& x, int32_t& y) {
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  x = gx;
  y = gy;
  return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void SetCursorPos(int32_t x, int32_t y) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // Starting the video system shows the cursor whatever the counter said
  // before; a hidden cursor is hidden again the first time it is held.
  int shown = showCount >= 0 ? SDL_ENABLE : SDL_DISABLE;
  if (SDL_ShowCursor(SDL_QUERY) != shown) SDL_ShowCursor(shown);
  SDL_WarpMouseGlobal(x, y);
}

int32_t ShowCursor(bool show) {
  showCount += show ? 1 : -1;
  SDL_ShowCursor(showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return showCount;
}

bool GetWindowRect(TWindowHandle window, ScreenRect& rect) {
  if (!window) return false;
  SDL_Window* w = static_cast<SDL_Window*>(window);
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w, &x, &y);
  SDL_GetWindowSize(w, &width, &height);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  rect = {x - left, y - top, x + width + right, y + height + bottom};
  return true;
}

}  // namespace plat
