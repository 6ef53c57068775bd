// Display modes: windowed sizes, full screen with its retries and fallbacks,
// Alt+Enter as a real key, and the round trip of a full-screen program that
// is switched away from. The Xvfb screen is 1280x1024; the tests add a
// 640x480 mode at 60 Hz to it, as a monitor would list.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdlib>

#include "core/com.h"
#include "engine_fixture.h"
#include "platform/display.h"
#include "platform/window.h"
#include "window/wnd.h"

namespace {

class WindowMode : public EngineTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("xrandr --newmode 640x480_60 25.175 640 656 752 800 480 490 492 525 "
                          "-hsync -vsync >/dev/null 2>&1 && xrandr --addmode screen 640x480_60"),
              0);
    EngineTest::SetUp();
    ASSERT_TRUE(wnd->Create("modes", false));
    twnd = Registry.Wnd;
  }
  SDL_DisplayMode Current() {
    SDL_DisplayMode m{};
    SDL_GetCurrentDisplayMode(0, &m);
    return m;
  }
  bool Fullscreen() { return plat::IsFullscreen(wnd->Handle()); }
  TWnd* twnd = nullptr;
};

TEST_F(WindowMode, WindowedModesSizeTheClientAndKeepTheDesktopMode) {
  ASSERT_TRUE(wnd->SetMode(false, 800, 600, 32, 75));
  EXPECT_EQ(wnd->Width(), 800);
  EXPECT_EQ(wnd->Height(), 600);
  EXPECT_EQ(Current().w, 1280);
  EXPECT_FALSE(Fullscreen());
  EXPECT_EQ(twnd->ModeBits(), 32);
  EXPECT_EQ(twnd->ModeFrequency(), 75);
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 800);
  EXPECT_EQ(vp[3], 600);
}

TEST_F(WindowMode, FullScreenAtTheDefaultRateWhenTheAskedRateIsRefused) {
  // The mode exists at 60 Hz only: 75 is refused, the default rate serves.
  ASSERT_TRUE(wnd->SetMode(true, 640, 480, 32, 75));
  EXPECT_TRUE(Fullscreen());
  EXPECT_FALSE(twnd->Windowed());
  EXPECT_EQ(Current().w, 640);
  EXPECT_EQ(Current().h, 480);
  EXPECT_EQ(twnd->ModeFrequency(), 75);  // the rate asked for stays stored
  EXPECT_FALSE(Logged("Window  : Can't set video mode: 640x480x32x75"));
  EXPECT_TRUE(PumpUntil([&] { return Logged("Window  : 640x480x32x60"); }));

  ASSERT_TRUE(wnd->SetMode(false, 640, 480, 32, 75));
  EXPECT_FALSE(Fullscreen());
  EXPECT_EQ(Current().w, 1280);
  EXPECT_EQ(wnd->Width(), 640);
}

TEST_F(WindowMode, AModeLargerThanTheScreenLogsTwoLinesAndLeavesAWindow) {
  EXPECT_FALSE(wnd->SetMode(true, 4096, 3072, 32, 60));
  auto lines = Log();
  long first = IndexOf("Window  : Can't set video mode: 4096x3072x32x0");
  ASSERT_GE(first, 0);
  EXPECT_EQ(lines.at(first + 1), "Window  : Can't set video mode: 4096x3072x32x60");
  EXPECT_FALSE(Fullscreen());
  EXPECT_TRUE(twnd->Windowed());
  EXPECT_EQ(wnd->Width(), 4096);
  EXPECT_EQ(wnd->Height(), 3072);
  EXPECT_EQ(Current().w, 1280);
  // With frequency 0 there is no retry: one line.
  EXPECT_FALSE(wnd->SetMode(true, 1000, 700, 32, 0));
  EXPECT_EQ(Count("Window  : Can't set video mode: 1000x700x32x0"), 1);
  // A depth no display has is refused too.
  EXPECT_FALSE(wnd->SetMode(true, 640, 480, 7, 0));
}

TEST_F(WindowMode, AltEnterAsARealKeyGoesFullScreenAndBack) {
  ASSERT_TRUE(wnd->SetMode(false, 640, 480, 32, 60));
  ASSERT_TRUE(PumpUntil([&] { return wnd->Active(); }));
  ASSERT_EQ(std::system("xdotool key alt+Return"), 0);
  ASSERT_TRUE(PumpUntil([&] { return Fullscreen(); }));
  EXPECT_EQ(Current().w, 640);
  EXPECT_EQ(Current().refresh_rate, 60);
  EXPECT_EQ(wnd->Width(), 640);
  ASSERT_EQ(std::system("xdotool key alt+Return"), 0);
  ASSERT_TRUE(PumpUntil([&] { return !Fullscreen(); }));
  EXPECT_EQ(Current().w, 1280);
  EXPECT_EQ(wnd->Width(), 640);
  EXPECT_TRUE(twnd->Windowed());
  // Alt+Enter sets no key: it is a system key.
  EXPECT_FALSE(inp->Down(VK_RETURN));
}

TEST_F(WindowMode, SwitchingAwayFromFullScreenRestoresTheDesktopAndBack) {
  ASSERT_TRUE(wnd->SetMode(true, 640, 480, 32, 60));
  ASSERT_TRUE(Fullscreen());
  TWnd::WndProc(wnd->Handle(), WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(wnd->Active());
  EXPECT_FALSE(Fullscreen());
  EXPECT_EQ(Current().w, 1280);
  EXPECT_FALSE(twnd->Windowed());  // full screen stays the chosen presentation
  TWnd::WndProc(wnd->Handle(), WM_ACTIVATEAPP, 1, 0);
  EXPECT_TRUE(wnd->Active());
  EXPECT_TRUE(Fullscreen());
  EXPECT_EQ(Current().w, 640);
}

TEST_F(WindowMode, ShutdownInFullScreenGivesTheDesktopModeBack) {
  ASSERT_TRUE(wnd->SetMode(true, 640, 480, 32, 60));
  ASSERT_EQ(Current().w, 640);
  ogl->Release();
  wnd->Release();
  wnd = nullptr;
  EXPECT_TRUE(Logged("Window  : Destroy main window"));
  // A fresh look at the screen, from another connection.
  EXPECT_EQ(std::system("xrandr | grep -q 'current 1280 x 1024'"), 0);
}

}  // namespace
