// Display modes: list them, test one, switch the screen to one for a
// full-screen window, and go back to the desktop's own mode.
#ifndef BRIMEL_PLATFORM_DISPLAY_H
#define BRIMEL_PLATFORM_DISPLAY_H

#include <cstdint>

namespace plat {

// Which fields of a DisplayMode a change asks for (the other ones keep the
// listed mode's values).
constexpr uint32_t DM_BITSPERPEL = 0x00040000u;
constexpr uint32_t DM_PELSWIDTH = 0x00080000u;
constexpr uint32_t DM_PELSHEIGHT = 0x00100000u;
constexpr uint32_t DM_DISPLAYFREQUENCY = 0x00400000u;

struct DisplayMode {
  uint32_t fields;
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;  // 32 for the 24-bit true-colour screens of X
  int32_t frequency;     // Hz; 0 where the display does not say
};

// EnumDisplaySettings indices besides 0, 1, ...
constexpr int32_t ENUM_CURRENT_SETTINGS = -1;
constexpr int32_t ENUM_REGISTRY_SETTINGS = -2;  // the desktop's own mode

constexpr uint32_t CDS_TEST = 0x00000002u;
constexpr uint32_t CDS_FULLSCREEN = 0x00000004u;

constexpr int32_t DISP_CHANGE_SUCCESSFUL = 0;
constexpr int32_t DISP_CHANGE_FAILED = -1;
constexpr int32_t DISP_CHANGE_BADMODE = -2;

// Mode number `index` of the first display, or the current or desktop mode.
// False past the last mode or without a display. This and
// ChangeDisplaySettings start the video service themselves when it is down
// (before the first window); ReleaseWindowSystem closes it as usual.
bool EnumDisplaySettings(int32_t index, DisplayMode& mode);

// mode null: back to the desktop's own mode (any full-screen window becomes
// an ordinary window again). Otherwise the display must list a mode of that
// width and height, and of that frequency unless it is 0 or 1 (the display's
// default rate); the screen cannot change its colour depth, so any of 8, 15,
// 16, 24 or 32 bits is served by the display's own. With CDS_TEST only the
// check is made. A mode that is set is used by the borderless window that
// covers the screen, which becomes full screen.
int32_t ChangeDisplaySettings(const DisplayMode* mode, uint32_t flags);

}  // namespace plat

#endif
