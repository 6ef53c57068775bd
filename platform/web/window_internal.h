// Shared state of the browser's window units (window, messages, display, GL
// context). A window is a canvas element of the page. Not for use outside
// platform/.
#ifndef BRIMEL_PLATFORM_WINDOW_INTERNAL_H
#define BRIMEL_PLATFORM_WINDOW_INTERNAL_H

#include <string>
#include <vector>

#include "platform/window.h"

namespace plat::detail {

struct WindowRec {
  std::string canvas;      // CSS selector of its canvas ("#canvas", "#brimel-window-2", ...)
  WndProc proc = nullptr;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int32_t x = 0, y = 0, w = 0, h = 0;  // client rectangle as last placed
  int32_t format = 0;      // pixel format index
  bool focused = false;    // holds the keyboard focus (from focus events)
  bool fullscreen = false; // the full-screen window of the current display mode
  bool destroying = false;
};

WindowRec* Find(TWindowHandle window);
std::vector<WindowRec*> AllWindows();
bool VideoReady();

// Re-evaluates every window against the full-screen display mode in force.
void RefreshFullscreen();
// The size of the full-screen display mode in force, if one is.
bool FullscreenMode(int32_t& width, int32_t& height);

// App activation after a focus change of `rec`.
void FocusChanged(WindowRec* rec, bool gained);
// Input callbacks for a new window's canvas, and their removal.
void ListenTo(WindowRec* rec);
void StopListening(WindowRec* rec);

// The pointer's last place on the page (its screen); false before the
// first window listens.
bool LastCursor(int32_t& x, int32_t& y);
void SetLastCursor(int32_t x, int32_t y);

// GL contexts alive; the window system stays up while any exists.
int GlContextCount();
void MaybeCloseVideo();

}  // namespace plat::detail

#endif
