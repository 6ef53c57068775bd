// The logical resolution that point sizes refer to, read from the X
// desktop's font setting (Xft.dpi) of the display a window is on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/glyphs.h"

namespace {

int32_t DpiOfNewWindow() {
  EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  SDL_Window* w = SDL_CreateWindow("dpi", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  EXPECT_NE(w, nullptr) << SDL_GetError();
  int32_t dpi = plat::LogicalDpiY(w);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return dpi;
}

TEST(FontDpi, DesktopFontResolutionOrNinetySix) {
  struct Case {
    const char* resources;  // merged into the display's resource database; null: none
    int32_t dpi;
  } cases[] = {
      {nullptr, 96},
      {"Xft.dpi: 120", 120},
      {"Xft.antialias: 1\nXft.dpi:\t144.4\nXft.hinting: 1", 144},
      {"Xft.dpi: 0", 96},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(std::system("xrdb -remove"), 0);
    if (c.resources) {
      std::string cmd = "printf '" + std::string(c.resources) + "\\n' | xrdb -merge";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    EXPECT_EQ(DpiOfNewWindow(), c.dpi) << (c.resources ? c.resources : "none");
  }
}

}  // namespace
