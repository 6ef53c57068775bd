// Display modes: windowed sizes, full screen with its retries and fallbacks,
// Alt+Enter as a real key, and the round trip of a full-screen program that
// is switched away from. The Xvfb screen is 1280x1024; the tests add a
// 640x480 mode at 60 Hz to it, as a monitor would list.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "core/com.h"
#include "engine_fixture.h"
#include "platform/display.h"
#include "platform/window.h"
#include "window/wnd.h"

namespace {

// An engine on a screen that also lists 640x480 at 60 Hz; no window yet.
class ModeEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("xrandr --newmode 640x480_60 25.175 640 656 752 800 480 490 492 525 "
                          "-hsync -vsync >/dev/null 2>&1 && xrandr --addmode screen 640x480_60"),
              0);
    EngineTest::SetUp();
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

class WindowMode : public ModeEngineTest {
 protected:
  void SetUp() override {
    ModeEngineTest::SetUp();
    ASSERT_TRUE(wnd->Create("modes", false));
  }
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

// A program may choose its full-screen mode before it makes its window: the
// mode is stored, and Create opens the window in it.
struct EarlyMode {
  const char* name;
  int32_t width, height, frequency;
  int screenWidth;  // the screen's width once the window is up
};

// Names the case in test listings (the default would print its bytes).
void PrintTo(const EarlyMode& m, std::ostream* os) { *os << m.name; }

class ModeBeforeCreate : public ModeEngineTest,
                         public ::testing::WithParamInterface<EarlyMode> {};

TEST_P(ModeBeforeCreate, IsStoredAndTheWindowOpensInIt) {
  const EarlyMode& m = GetParam();
  ASSERT_TRUE(wnd->SetMode(true, m.width, m.height, 32, m.frequency));
  EXPECT_EQ(Count("Window  : Can't set video mode: " + std::to_string(m.width) + "x" +
                  std::to_string(m.height) + "x32x" + std::to_string(m.frequency)),
            0);
  EXPECT_FALSE(twnd->Windowed());
  EXPECT_EQ(twnd->ModeWidth(), m.width);
  EXPECT_EQ(twnd->ModeFrequency(), m.frequency);
  EXPECT_EQ(Current().w, 1280);  // nothing on the screen changes before the window

  ASSERT_TRUE(wnd->Create("early mode", false));
  EXPECT_TRUE(Fullscreen());
  EXPECT_EQ(wnd->Width(), m.width);
  EXPECT_EQ(wnd->Height(), m.height);
  EXPECT_EQ(Current().w, m.screenWidth);
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], m.width);
  EXPECT_EQ(vp[3], m.height);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeBeforeCreate,
                         ::testing::Values(EarlyMode{"ScreensOwnMode", 1280, 1024, 0, 1280},
                                           EarlyMode{"ListedMode", 640, 480, 60, 640}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModeEngineTest, VideoStartedForModesAloneClosesWithTheEngine) {
  ASSERT_TRUE(wnd->SetMode(true, 640, 480, 32, 60));
  ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  wnd->Release();
  wnd = nullptr;
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_STREQ(plat::VideoDriver(), "");
}

TEST_F(ModeEngineTest, BeforeCreateAHostsCurrentContextIsLeftAlone) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  SDL_Window* host = SDL_CreateWindow("host", 0, 0, 320, 240, SDL_WINDOW_OPENGL);
  ASSERT_NE(host, nullptr);
  SDL_GLContext context = SDL_GL_CreateContext(host);
  ASSERT_NE(context, nullptr);
  glViewport(0, 0, 320, 240);
  EXPECT_TRUE(wnd->SetMode(false, 800, 600, 32, 60));
  EXPECT_TRUE(wnd->SetMode(true, 640, 480, 32, 60));
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 320);
  EXPECT_EQ(vp[3], 240);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(host);
}

TEST_F(ModeEngineTest, AModeQueryWhileTheCloseWaitsDoesNotCallItOff) {
  ASSERT_TRUE(wnd->Create("closing", false));
  wnd->Release();  // video waits for the GL context
  wnd = nullptr;
  ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  plat::DisplayMode mode{};
  EXPECT_TRUE(plat::EnumDisplaySettings(plat::ENUM_CURRENT_SETTINGS, mode));
  EXPECT_EQ(mode.width, 1280);
  ogl->Release();
  ogl = nullptr;
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
