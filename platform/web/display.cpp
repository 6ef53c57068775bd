// Display modes in the browser: the page's viewport is the screen, and its
// one mode. A full-screen mode of that size puts the covering window's
// canvas in the browser's full screen.
#include "platform/display.h"

#include "platform/window.h"
#include "platform/web/canvas.h"
#include "platform/web/window_internal.h"

namespace plat {

namespace {

// The mode the program asked for, not whether the browser really is in full screen.
bool fullscreenMode = false;

// The size is read from the viewport on each call, so it follows a resized browser window; depth
// and frequency are fixed answers, not measured.
void Current(DisplayMode& mode) {
  mode = {};
  web::ScreenSize(mode.width, mode.height);
  mode.fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode.bitsPerPixel = 32;
  mode.frequency = 60;
}

bool DepthServed(int32_t bpp) {
  return bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
}

}  // namespace

namespace detail {

// Leaves width and height untouched when it returns false.
bool FullscreenMode(int32_t& width, int32_t& height) {
  if (!fullscreenMode) return false;
  DisplayMode mode;
  Current(mode);
  width = mode.width;
  height = mode.height;
  return true;
}

}  // namespace detail

bool EnumDisplaySettings(int32_t index, DisplayMode& mode) {
  // Index 1 and up fail, which ends a program's enumeration after the single mode.
  if (index != 0 && index != ENUM_CURRENT_SETTINGS && index != ENUM_REGISTRY_SETTINGS) return false;
  Current(mode);
  return true;
}

int32_t ChangeDisplaySettings(const DisplayMode* mode, uint32_t flags) {
  if (!mode) {
    // A null mode asks for the desktop back; a test, or a reset with no mode set, changes nothing.
    if (!(flags & CDS_TEST) && fullscreenMode) {
      fullscreenMode = false;
      detail::RefreshFullscreen();
    }
    return DISP_CHANGE_SUCCESSFUL;
  }
  DisplayMode screen;
  Current(screen);
  // A field not flagged in mode->fields passes. With a 1280x720 viewport, a flagged width of 800
  // gives DISP_CHANGE_BADMODE.
  const bool sizeOk = (!(mode->fields & DM_PELSWIDTH) || mode->width == screen.width) &&
                      (!(mode->fields & DM_PELSHEIGHT) || mode->height == screen.height);
  // Frequencies 0 and 1 stand for the default rate, as on Windows.
  const bool rateOk = !(mode->fields & DM_DISPLAYFREQUENCY) || mode->frequency <= 1 ||
                      mode->frequency == screen.frequency;
  const bool depthOk = !(mode->fields & DM_BITSPERPEL) || DepthServed(mode->bitsPerPixel);
  if (!sizeOk || !rateOk || !depthOk) return DISP_CHANGE_BADMODE;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  // Set before the refresh, so that FullscreenMode already answers for the new state.
  fullscreenMode = true;
  detail::RefreshFullscreen();
  return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace plat
