// Display modes on Windows through the engine: full screen with its retries
// and fallbacks, Alt+Enter as a real key, a mode chosen before the window,
// switching away and back, and the desktop's mode after the end. The Xvfb
// screen is 1280x1024 and also lists 640x480 at 60 Hz, as a monitor would;
// Wine reads the modes when its server starts, so the mode is there before
// Wine is, and the server is the program's own (see with-mode-screen.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "brimel.h"
#include "core/com.h"
#include "platform/display.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "support/engine.h"
#include "support/log_lines.h"
#include "support/pump.h"
#include "support/testing.h"
#include "win32/unix_command.h"
#include "window/wnd.h"

namespace {

using testing_support::Has;
using testing_support::PumpUntil;

std::vector<std::pair<uint32_t, int32_t>> displayChanges;  // wParam, lParam
void RecordDisplayChange(uint32_t msg, uint32_t wParam, int32_t lParam) {
  if (msg == WM_DISPLAYCHANGE) displayChanges.push_back({wParam, lParam});
}

class WinMode : public ::testing::Test {
 protected:
  void SetUp() override {
    displayChanges.clear();
    h.eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&RecordDisplayChange));
    twnd = Registry.Wnd;
  }

  plat::DisplayMode Current() {
    plat::DisplayMode m{};
    plat::EnumDisplaySettings(plat::ENUM_CURRENT_SETTINGS, m);
    return m;
  }
  // The X server's own word on its size (it may take a moment to follow).
  bool ScreenIs(const std::string& size) {
    for (int i = 0; i < 20; ++i) {
      if (unix_command::Run("xrandr | grep -q 'current " + size + "'") == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool Fullscreen() { return plat::IsFullscreen(h.wnd->Handle()); }

  std::vector<std::string> LogAfterRelease() {
    h.Release();
    return testing_support::ReadLogMessages(dir.Path() + "/log.txt");
  }

  testing_support::ScopedWorkDir dir;
  testing_support::EngineHandles h;
  TWnd* twnd = nullptr;
};

TEST_F(WinMode, TheListedModesAndTheirTests) {
  // Windows lists each size at every depth it can show; the screen keeps its
  // own depth, so a mode is one of that size (and rate, when asked).
  bool listed = false;
  plat::DisplayMode m{};
  for (int32_t i = 0; plat::EnumDisplaySettings(i, m); ++i)
    listed = listed || (m.width == 640 && m.height == 480 && m.frequency == 60);
  EXPECT_TRUE(listed);
  struct Case {
    int32_t width, height, bpp, frequency, result;
  };
  const Case cases[] = {
      {640, 480, 32, 60, plat::DISP_CHANGE_SUCCESSFUL}, {640, 480, 16, 0, plat::DISP_CHANGE_SUCCESSFUL},
      {640, 480, 32, 1, plat::DISP_CHANGE_SUCCESSFUL},  {640, 480, 32, 75, plat::DISP_CHANGE_BADMODE},
      {640, 480, 7, 60, plat::DISP_CHANGE_BADMODE},     {4096, 3072, 32, 0, plat::DISP_CHANGE_BADMODE},
      {1280, 1024, 32, 0, plat::DISP_CHANGE_SUCCESSFUL},
  };
  for (const Case& c : cases) {
    plat::DisplayMode want{plat::DM_BITSPERPEL | plat::DM_PELSWIDTH | plat::DM_PELSHEIGHT |
                               plat::DM_DISPLAYFREQUENCY,
                           c.width, c.height, c.bpp, c.frequency};
    EXPECT_EQ(plat::ChangeDisplaySettings(&want, plat::CDS_TEST | plat::CDS_FULLSCREEN), c.result)
        << c.width << "x" << c.height << "x" << c.bpp << "@" << c.frequency;
  }
  EXPECT_TRUE(ScreenIs("1280 x 1024"));  // tests change nothing
}

TEST_F(WinMode, FullScreenAtTheDefaultRateWhenTheAskedRateIsRefused) {
  ASSERT_EQ(h.OpenWindow("modes"), "");
  // The mode exists at 60 Hz only: 75 is refused, the default rate serves.
  ASSERT_TRUE(h.wnd->SetMode(true, 640, 480, 32, 75));
  EXPECT_TRUE(Fullscreen());
  EXPECT_FALSE(twnd->Windowed());
  EXPECT_EQ(Current().width, 640);
  EXPECT_EQ(Current().frequency, 60);
  EXPECT_TRUE(ScreenIs("640 x 480"));
  EXPECT_EQ(h.wnd->Width(), 640);
  EXPECT_EQ(twnd->ModeFrequency(), 75);  // the rate asked for stays stored
  EXPECT_TRUE(PumpUntil([] { return !displayChanges.empty(); }));

  ASSERT_TRUE(h.wnd->SetMode(false, 640, 480, 32, 75));
  EXPECT_FALSE(Fullscreen());
  EXPECT_EQ(Current().width, 1280);
  EXPECT_EQ(h.wnd->Width(), 640);
  EXPECT_TRUE(PumpUntil([] { return displayChanges.size() >= 2; }));
  auto lines = LogAfterRelease();
  EXPECT_FALSE(Has(lines, "Window  : Can't set video mode: 640x480x32x75"));
  EXPECT_TRUE(Has(lines, "Window  : 640x480x32x60"));
  EXPECT_TRUE(Has(lines, "Window  : 1280x1024x32x0"));
}

TEST_F(WinMode, AModeLargerThanTheScreenLogsTwoLinesAndLeavesAWindow) {
  ASSERT_EQ(h.OpenWindow("modes"), "");
  EXPECT_FALSE(h.wnd->SetMode(true, 4096, 3072, 32, 60));
  EXPECT_FALSE(Fullscreen());
  EXPECT_TRUE(twnd->Windowed());
  EXPECT_EQ(h.wnd->Width(), 4096);
  EXPECT_EQ(h.wnd->Height(), 3072);
  EXPECT_EQ(Current().width, 1280);
  // With frequency 0 there is no retry: one line.
  EXPECT_FALSE(h.wnd->SetMode(true, 1000, 700, 32, 0));
  // A depth no display has is refused too.
  EXPECT_FALSE(h.wnd->SetMode(true, 640, 480, 7, 0));
  auto lines = LogAfterRelease();
  auto first = std::find(lines.begin(), lines.end(), "Window  : Can't set video mode: 4096x3072x32x0");
  ASSERT_NE(first, lines.end());
  ASSERT_NE(first + 1, lines.end());
  EXPECT_EQ(*(first + 1), "Window  : Can't set video mode: 4096x3072x32x60");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Window  : Can't set video mode: 1000x700x32x0"), 1);
  EXPECT_TRUE(Has(lines, "Window  : Can't set video mode: 640x480x7x0"));
}

TEST_F(WinMode, AltEnterAsARealKeyGoesFullScreenAndBack) {
  ASSERT_EQ(h.OpenWindow("alt enter"), "");
  ASSERT_TRUE(h.wnd->SetMode(false, 640, 480, 32, 60));
  ASSERT_TRUE(PumpUntil([&] { return h.wnd->Active(); }));
  // The keyboard goes to the window under the pointer (no window manager).
  int32_t x = 0, y = 0;
  ASSERT_TRUE(plat::GetClientOrigin(h.wnd->Handle(), x, y));
  ASSERT_EQ(unix_command::Run("xdotool mousemove " + std::to_string(x + 50) + " " + std::to_string(y + 40)), 0);
  ASSERT_EQ(unix_command::Run("xdotool key alt+Return"), 0);
  ASSERT_TRUE(PumpUntil([&] { return Fullscreen(); }));
  EXPECT_EQ(Current().width, 640);
  EXPECT_EQ(Current().frequency, 60);
  EXPECT_EQ(h.wnd->Width(), 640);
  ASSERT_EQ(unix_command::Run("xdotool key alt+Return"), 0);
  ASSERT_TRUE(PumpUntil([&] { return !Fullscreen(); }));
  EXPECT_EQ(Current().width, 1280);
  EXPECT_EQ(h.wnd->Width(), 640);
  EXPECT_TRUE(twnd->Windowed());
  // Alt+Enter sets no key: it is a system key.
  EXPECT_FALSE(h.inp->Down(VK_RETURN));
}

TEST_F(WinMode, SwitchingAwayFromFullScreenRestoresTheDesktopAndBack) {
  ASSERT_EQ(h.OpenWindow("switch"), "");
  ASSERT_TRUE(h.wnd->SetMode(true, 640, 480, 32, 60));
  ASSERT_TRUE(Fullscreen());
  TWnd::WndProc(h.wnd->Handle(), WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(h.wnd->Active());
  EXPECT_FALSE(Fullscreen());
  EXPECT_EQ(Current().width, 1280);
  EXPECT_FALSE(twnd->Windowed());  // full screen stays the chosen presentation
  TWnd::WndProc(h.wnd->Handle(), WM_ACTIVATEAPP, 1, 0);
  EXPECT_TRUE(h.wnd->Active());
  EXPECT_TRUE(Fullscreen());
  EXPECT_EQ(Current().width, 640);
  EXPECT_EQ(h.wnd->Width(), 640);
}

TEST_F(WinMode, AModeChosenBeforeTheWindowIsStoredAndTheWindowOpensInIt) {
  ASSERT_TRUE(h.wnd->SetMode(true, 640, 480, 32, 60));
  EXPECT_FALSE(twnd->Windowed());
  EXPECT_TRUE(ScreenIs("1280 x 1024"));  // nothing on the screen changes before the window
  ASSERT_EQ(h.OpenWindow("early mode"), "");
  EXPECT_TRUE(Fullscreen());
  EXPECT_EQ(h.wnd->Width(), 640);
  EXPECT_EQ(h.wnd->Height(), 480);
  EXPECT_TRUE(ScreenIs("640 x 480"));
  // The end in full screen gives the desktop its mode back.
  h.Release();
  EXPECT_TRUE(ScreenIs("1280 x 1024"));
  EXPECT_TRUE(Has(testing_support::ReadLogMessages(dir.Path() + "/log.txt"),
                  "Window  : Destroy main window"));
}

}  // namespace
