// Modal message box.
#ifndef BRIMEL_PLATFORM_MSGBOX_H
#define BRIMEL_PLATFORM_MSGBOX_H

#include <cstdint>

#include "brimel.h"

namespace plat {

// Shows a modal box owned by `owner` (may be null) with the buttons and icon
// that the MB_* flags ask for, and returns the IDOK, IDCANCEL, IDYES, ... of
// the button pressed; 0 when no box can be shown (no display).
int32_t MessageBox(TWindowHandle owner, const char* caption, const char* text, uint32_t flags);

}  // namespace plat

#endif
