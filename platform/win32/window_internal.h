// Shared state of the Win32 window-system units (window, messages, display,
// message box, GL context). Not for use outside platform/.
#ifndef BRIMEL_PLATFORM_WIN32_WINDOW_INTERNAL_H
#define BRIMEL_PLATFORM_WIN32_WINDOW_INTERNAL_H

#include <deque>
#include <string>
#include <vector>

#include "platform/window.h"
#include "platform/win32/win32.h"

namespace plat::detail {

// A notification the system sent while something else ran (activation, size,
// place, display mode), held for the message queue: the engine reads it in
// its pump, where it would read a posted one.
struct Notice {
  uint32_t msg;
  uint32_t wParam;
  int32_t lParam;
};

struct WindowRec {
  HWND hwnd = nullptr;
  WndProc proc = nullptr;      // head of the window's procedure chain
  bool own = true;             // created here (not adopted from a host)
  WNDPROC hostProc = nullptr;  // adopted: the host's own window procedure
  uint32_t style = 0;          // WS_CAPTION and WS_VISIBLE, as last set
  uint32_t exStyle = 0;        // WS_EX_TOPMOST
  int32_t x = 0, y = 0, w = 0, h = 0;  // outer rectangle as last placed
  int32_t clientW = 0, clientH = 0;    // client size when last not minimised
  int32_t format = 0;          // pixel format asked for at creation; 0 = none
  bool fullscreen = false;     // the full-screen window of the current display mode
  bool destroying = false;
  std::deque<Notice> notices;
};

// The window's record; null for a handle that is not one of the window
// system's windows (made here or adopted), also for a stale one.
WindowRec* Find(TWindowHandle window);
std::vector<WindowRec*> AllWindows();
bool VideoReady();
// The module the window class belongs to (the engine's, not the program's,
// when the engine is a library of its own).
HINSTANCE Module();

// The thread that owns the message queue of platform/messages.h: the one
// that started the window system or pumps messages.
DWORD MainThread();
void SetMainThread();

// The queued message the pump is handing to DispatchMessageW, so the window
// procedure tells a message of the queue from one sent to it meanwhile.
const MSG*& Dispatching();

// Re-evaluates every window against the full-screen display mode in force,
// switching the screen's mode to match.
void RefreshFullscreen();
// The full-screen display mode in force, if one is (display.cpp).
bool FullscreenMode(int32_t& width, int32_t& height);
// Puts the screen in the full-screen mode in force, or back in the desktop's
// own mode (display.cpp).
void UseFullscreenMode(bool use);

// Windows-1251 text as UTF-16 (0x98, which has no character, as U+FFFD).
std::wstring Cp1251ToWide(const char* text);

}  // namespace plat::detail

#endif
