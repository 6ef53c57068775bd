#include "platform/msgbox.h"

#include "platform/window.h"
#include "platform/win32/window_internal.h"

namespace plat {

int32_t MessageBox(TWindowHandle owner, const char* caption, const char* text, uint32_t flags) {
  // A stale owner (its window already destroyed) must not reach the system.
  HWND hwnd = IsWindow(owner) ? static_cast<HWND>(owner) : nullptr;
  std::wstring title = detail::Cp1251ToWide(caption ? caption : "");
  std::wstring body = detail::Cp1251ToWide(text ? text : "");
  // A quit message left waiting (the main window has closed) would end the
  // box's own message loop before it is seen: it waits until the box is
  // answered.
  MSG quit;
  bool quitWaiting = ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
  int pressed = ::MessageBoxW(hwnd, body.c_str(), title.c_str(), flags);
  if (quitWaiting) ::PostQuitMessage(static_cast<int>(quit.wParam));
  // 0 or -1 when no box could be made (no display).
  return pressed > 0 ? pressed : 0;
}

}  // namespace plat
