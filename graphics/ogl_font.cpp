// Bitmap fonts and text.
#include "graphics/ogl.h"

// Placeholder until fonts land.
int32_t TOGL::FontCreate(const char*, int32_t) { return -1; }
void TOGL::FontFree(int32_t) {}
void TOGL::TextOut(int32_t, const char*, float, float) {}
int32_t TOGL::TextWidth(int32_t, const char*) { return 0; }
void TOGL::FreeFonts() {}
