#include "platform/cursor.h"

#include "platform/win32/win32.h"

namespace plat {

namespace {
int32_t showCount = 0;
}  // namespace

bool GetCursorPos(int32_t& x, int32_t& y) {
  POINT p;
  if (!::GetCursorPos(&p)) return false;
  x = p.x;
  y = p.y;
  return true;
}

void SetCursorPos(int32_t x, int32_t y) { ::SetCursorPos(x, y); }

int32_t ShowCursor(bool show) {
  // The system keeps a counter of its own, which starts below 0 on a machine
  // without a mouse: ours is the one the contract speaks of, the system's
  // moves with it.
  showCount += show ? 1 : -1;
  ::ShowCursor(show ? TRUE : FALSE);
  return showCount;
}

bool GetWindowRect(TWindowHandle window, ScreenRect& rect) {
  if (!window) return false;
  RECT r;
  if (!::GetWindowRect(static_cast<HWND>(window), &r)) return false;
  rect = {r.left, r.top, r.right, r.bottom};
  return true;
}

}  // namespace plat
