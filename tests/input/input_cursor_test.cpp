// The cursor service on a real X display, with a bare SDL window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/cursor.h"

namespace {

// Checks the plat cursor functions against a real X pointer and a bare SDL window. Pump keeps
// handling events for a given time, so that the window or an outside pointer movement has taken
// effect before a test reads it back. Expected positions are screen coordinates, derived from the
// window's place at 100, 50 and its size of 320 by 240.
void Pump(int ms) {
  Uint32 start = SDL_GetTicks();
  SDL_Event e;
  while (SDL_GetTicks() - start < static_cast<Uint32>(ms)) {
    while (SDL_PollEvent(&e)) {
    }
    SDL_Delay(5);
  }
}

class InputCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    window = SDL_CreateWindow("cursor", 100, 50, 320, 240, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    Pump(100);
  }
  void TearDown() override {
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* window = nullptr;
};

TEST_F(InputCursor, WindowRectIsInScreenCoordinates) {
  plat::ScreenRect r{};
  ASSERT_TRUE(plat::GetWindowRect(window, r));
  // No window manager: no frame around the client area.
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 420);
  EXPECT_EQ(r.bottom, 290);
  EXPECT_FALSE(plat::GetWindowRect(nullptr, r));
}

TEST_F(InputCursor, WarpAndReadBackFollowTheRealPointer) {
  plat::SetCursorPos(260, 170);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(plat::GetCursorPos(x, y));
  EXPECT_EQ(x, 260);
  EXPECT_EQ(y, 170);
  // Movement made by the pointer device itself, not by this program.
  ASSERT_EQ(0, std::system("xdotool mousemove_relative -- 15 -7"));
  Pump(100);
  ASSERT_TRUE(plat::GetCursorPos(x, y));
  EXPECT_EQ(x, 275);
  EXPECT_EQ(y, 163);
}

// The counter starts at 0 and the cursor shows while it is 0 or more, so two hides need two shows.
// The steps end at 0 again, leaving the count as it was found.
TEST_F(InputCursor, ShowCounterHidesBelowZero) {
  struct Step {
    bool show;
    int32_t count;
    bool visible;
  };
  for (const Step& s : {Step{false, -1, false}, Step{false, -2, false}, Step{true, -1, false},
                        Step{true, 0, true}, Step{true, 1, true}, Step{false, 0, true}}) {
    EXPECT_EQ(plat::ShowCursor(s.show), s.count);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), s.visible ? SDL_ENABLE : SDL_DISABLE) << s.count;
  }
}

}  // namespace
