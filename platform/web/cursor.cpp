// The pointer in the browser. Its place is the last one the page saw, in the
// viewport's coordinates (the backend's screen). A page cannot move the
// pointer: SetCursorPos moves the place reported until the pointer next
// moves, which is what a program that re-centres the pointer reads back.
#include "platform/cursor.h"

#include "platform/web/canvas.h"
#include "platform/web/window_internal.h"

namespace plat {

namespace {
int32_t showCount = 0;
}

bool GetCursorPos(int32_t& x, int32_t& y) { return detail::LastCursor(x, y); }

void SetCursorPos(int32_t x, int32_t y) { detail::SetLastCursor(x, y); }

int32_t ShowCursor(bool show) {
  showCount += show ? 1 : -1;
  for (detail::WindowRec* w : detail::AllWindows()) web::CanvasCursor(w->canvas, showCount >= 0);
  return showCount;
}

bool GetWindowRect(TWindowHandle window, ScreenRect& rect) {
  int32_t x = 0, y = 0, w = 0, h = 0;
  if (!GetClientOrigin(window, x, y) || !GetClientRect(window, w, h)) return false;
  rect = {x, y, x + w, y + h};
  return true;
}

}  // namespace plat
