// Shared state of the window system's units (window, messages, display, GL
// context). Not for use outside platform/.
#ifndef BRIMEL_PLATFORM_WINDOW_INTERNAL_H
#define BRIMEL_PLATFORM_WINDOW_INTERNAL_H

#include <SDL.h>

#include <vector>

#include "platform/window.h"

namespace plat::detail {

struct WindowRec {
  SDL_Window* sdl = nullptr;
  uint32_t id = 0;         // SDL window id, the key of its events
  WndProc proc = nullptr;
  bool own = true;         // created here (not adopted from a host)
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int32_t x = 0, y = 0, w = 0, h = 0;  // client rectangle as last placed
  int32_t format = 0;      // pixel format index; 0 = none chosen yet
  bool focused = false;    // holds the keyboard focus (from focus events)
  bool fullscreen = false; // the full-screen window of the current display mode
  bool destroying = false;
  int drawnW = 0, drawnH = 0;  // drawable size the GL driver last saw
};

WindowRec* Find(TWindowHandle window);
WindowRec* FindById(uint32_t id);
std::vector<WindowRec*> AllWindows();
bool VideoReady();
// Event type of the wake-up event that PostMessage pushes from other threads.
uint32_t WakeEventType();
bool OnMainThread();

// Re-evaluates every window against the full-screen display mode in force.
void RefreshFullscreen();
// The full-screen display mode in force, if one is.
bool FullscreenMode(SDL_DisplayMode& mode);

// App activation after a focus change of `rec` (called by the event pump).
void FocusChanged(WindowRec* rec, bool gained);

// GL contexts alive; the video service stays up while any exists.
int GlContextCount();
void MaybeCloseVideo();

// The standard GL attributes for a window made with this format index.
bool ApplyFormatAttributes(int32_t format);

}  // namespace plat::detail

#endif
