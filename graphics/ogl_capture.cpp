// Screen capture.
#include "graphics/ogl.h"

// Placeholder until capture lands.
bool TOGL::ScreenShot(const char*) { return false; }
