#include "platform/display.h"

#include "platform/window.h"
#include "platform/win32/window_internal.h"

namespace plat {

namespace {

// The full-screen mode in force (none while the desktop mode is), and
// whether the screen was switched to it here.
bool fullscreenActive = false;
DEVMODEW fullscreenMode{};
bool switched = false;

bool ReadMode(DWORD index, DEVMODEW& mode) {
  mode = {};
  mode.dmSize = sizeof mode;
  return ::EnumDisplaySettingsExW(nullptr, index, &mode, 0) != 0;
}

bool DepthServed(int32_t bpp) {
  return bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
}

bool SameSize(const DEVMODEW& a, const DEVMODEW& b) {
  return a.dmPelsWidth == b.dmPelsWidth && a.dmPelsHeight == b.dmPelsHeight;
}

// Display modes are asked for before the first window too: start the window
// system here when it is down (it fails without a display).
bool VideoUp() { return detail::VideoReady() || InitWindowSystem(); }

}  // namespace

namespace detail {

bool FullscreenMode(int32_t& width, int32_t& height) {
  if (!fullscreenActive) return false;
  width = static_cast<int32_t>(fullscreenMode.dmPelsWidth);
  height = static_cast<int32_t>(fullscreenMode.dmPelsHeight);
  return true;
}

void UseFullscreenMode(bool use) {
  if (use && fullscreenActive) {
    DEVMODEW current;
    bool there = ReadMode(ENUM_CURRENT_SETTINGS, current) && SameSize(current, fullscreenMode) &&
                 (fullscreenMode.dmDisplayFrequency <= 1 ||
                  current.dmDisplayFrequency == fullscreenMode.dmDisplayFrequency);
    if (!there && ::ChangeDisplaySettingsExW(nullptr, &fullscreenMode, nullptr, CDS_FULLSCREEN,
                                             nullptr) == DISP_CHANGE_SUCCESSFUL)
      switched = true;
    return;
  }
  if (switched) {
    switched = false;
    ::ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
  }
}

}  // namespace detail

bool EnumDisplaySettings(int32_t index, DisplayMode& mode) {
  // -1 and -2 are the current and the desktop's mode, as for Windows.
  if (index < -2 || !VideoUp()) return false;
  DEVMODEW m;
  if (!ReadMode(static_cast<DWORD>(index), m)) return false;
  mode.fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode.width = static_cast<int32_t>(m.dmPelsWidth);
  mode.height = static_cast<int32_t>(m.dmPelsHeight);
  mode.bitsPerPixel = static_cast<int32_t>(m.dmBitsPerPel);
  mode.frequency = static_cast<int32_t>(m.dmDisplayFrequency);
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
  DEVMODEW desktop, current;
  if (!ReadMode(ENUM_REGISTRY_SETTINGS, desktop) || !ReadMode(ENUM_CURRENT_SETTINGS, current))
    return DISP_CHANGE_FAILED;
  DWORD w = (mode->fields & DM_PELSWIDTH) ? static_cast<DWORD>(mode->width) : desktop.dmPelsWidth;
  DWORD h = (mode->fields & DM_PELSHEIGHT) ? static_cast<DWORD>(mode->height) : desktop.dmPelsHeight;
  int32_t hz = (mode->fields & DM_DISPLAYFREQUENCY) ? mode->frequency : 0;
  if ((mode->fields & DM_BITSPERPEL) && !DepthServed(mode->bitsPerPixel)) return DISP_CHANGE_BADMODE;
  // The screen keeps its own colour depth: of the listed modes, only those
  // at the depth in use are candidates.
  DEVMODEW m;
  for (DWORD i = 0; ReadMode(i, m); ++i) {
    if (m.dmPelsWidth != w || m.dmPelsHeight != h || m.dmBitsPerPel != current.dmBitsPerPel)
      continue;
    if (hz > 1 && m.dmDisplayFrequency != static_cast<DWORD>(hz)) continue;
    DEVMODEW wanted{};
    wanted.dmSize = sizeof wanted;
    wanted.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    wanted.dmPelsWidth = m.dmPelsWidth;
    wanted.dmPelsHeight = m.dmPelsHeight;
    wanted.dmBitsPerPel = m.dmBitsPerPel;
    wanted.dmDisplayFrequency = m.dmDisplayFrequency;
    if (::ChangeDisplaySettingsExW(nullptr, &wanted, nullptr, CDS_TEST | CDS_FULLSCREEN, nullptr) !=
        DISP_CHANGE_SUCCESSFUL)
      continue;
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    // The screen switches when a window takes the mode up (see
    // RefreshFullscreen): a borderless one that covers it.
    fullscreenMode = wanted;
    fullscreenActive = true;
    detail::RefreshFullscreen();
    return DISP_CHANGE_SUCCESSFUL;
  }
  return DISP_CHANGE_BADMODE;
}

}  // namespace plat
