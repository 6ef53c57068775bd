#include "platform/display.h"

#include "platform/sdl/window_internal.h"

namespace plat {

namespace {

// The full-screen mode in force (none while the desktop mode is).
bool fullscreenActive = false;
SDL_DisplayMode fullscreenMode{};

void FromSdl(const SDL_DisplayMode& m, DisplayMode& out) {
  out.fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  out.width = m.w;
  out.height = m.h;
  out.bitsPerPixel = static_cast<int32_t>(SDL_BYTESPERPIXEL(m.format) * 8);
  out.frequency = m.refresh_rate;
}

bool DepthServed(int32_t bpp) {
  return bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Display modes are asked for before the first window too: start video here
// when it is down. When it is up, it is used as it is, so that a query made
// while the window system waits to close (the engine released, a GL context
// still alive) does not call the close off.
bool VideoUp() { return detail::VideoReady() || InitWindowSystem(); }

}  // namespace

namespace detail {

bool FullscreenMode(SDL_DisplayMode& mode) {
  if (!fullscreenActive) return false;
  mode = fullscreenMode;
  return true;
}

}  // namespace detail

bool EnumDisplaySettings(int32_t index, DisplayMode& mode) {
  if (!VideoUp()) return false;
  SDL_DisplayMode m{};
  int r;
  if (index == ENUM_CURRENT_SETTINGS) r = SDL_GetCurrentDisplayMode(0, &m);
  else if (index == ENUM_REGISTRY_SETTINGS) r = SDL_GetDesktopDisplayMode(0, &m);
  else if (index >= 0) r = SDL_GetDisplayMode(0, index, &m);
  else r = -1;
  if (r != 0) return false;
  FromSdl(m, mode);
  return true;
}

int32_t ChangeDisplaySettings(const DisplayMode* mode, uint32_t flags) {
  if (!mode) {
    if (fullscreenActive) {
      fullscreenActive = false;
      detail::RefreshFullscreen();
    }
    return DISP_CHANGE_SUCCESSFUL;
  }
  if (!VideoUp()) return DISP_CHANGE_FAILED;
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return DISP_CHANGE_FAILED;
  int32_t w = (mode->fields & DM_PELSWIDTH) ? mode->width : desktop.w;
  int32_t h = (mode->fields & DM_PELSHEIGHT) ? mode->height : desktop.h;
  int32_t hz = (mode->fields & DM_DISPLAYFREQUENCY) ? mode->frequency : 0;
  if ((mode->fields & DM_BITSPERPEL) && !DepthServed(mode->bitsPerPixel))
    return DISP_CHANGE_BADMODE;
  int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    if (m.w != w || m.h != h) continue;
    if (hz > 1 && m.refresh_rate != hz) continue;
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    fullscreenMode = m;
    fullscreenActive = true;
    detail::RefreshFullscreen();
    return DISP_CHANGE_SUCCESSFUL;
  }
  return DISP_CHANGE_BADMODE;
}

}  // namespace plat
