// Input through the main window: real X events from xdotool reach the window
// procedure, and the update steps of the engine hand them to the program.
#include <gtest/gtest.h>
// After gtest: the X11 headers it pulls in define macros that clash with it.
#include <SDL.h>
#include <SDL_syswm.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "brimel.h"
#include "step_recorder.h"
#include "core/com.h"
#include "platform/cursor.h"
#include "platform/messages.h"
#include "support/testing.h"
#include "window/inp.h"

using testing_support::ScopedWorkDir;

namespace {


void Xdo(const std::string& args) {
  ASSERT_EQ(0, std::system(("xdotool " + args + " 2>/dev/null").c_str())) << args;
}

class InputWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = GetEngine("log.txt");
    wnd = eng->Wnd();
    inp = eng->Inp();
    stepInp = inp;
    eng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&RecordStep));
    ASSERT_TRUE(wnd->Create("input", false));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(wnd->Handle()), &info));
    xid = std::to_string(info.info.x11.window);
    ASSERT_TRUE(PumpUntil([this] { return wnd->Active(); }));
    // Steps before the test starts, so last key is -1 and nothing is pending.
    eng->Update();
  }
  void TearDown() override {
    if (inp) inp->Release();
    if (wnd) wnd->Release();
    if (eng) eng->Release();
  }

  // Runs the message pump until `done` holds (or about 3 s have passed).
  bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 600; ++i) {
      plat::PumpMessages();
      if (done()) return true;
      SDL_Delay(5);
    }
    return false;
  }
  void PumpFor(int ms) {
    Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < static_cast<Uint32>(ms)) {
      plat::PumpMessages();
      SDL_Delay(5);
    }
  }
  // Events sent before a mouse button press are in once the press is: the
  // press serves as a marker that the server's queue has been read that far.
  void SyncWithButton(int button, int32_t key) {
    Xdo("mousedown " + std::to_string(button));
    ASSERT_TRUE(PumpUntil([&] { return inp->Down(key); })) << "button " << button;
  }
  void FocusRoot() {
    Xdo("windowfocus --sync $(xwininfo -root | awk '/Window id/{print $4}')");
    ASSERT_TRUE(PumpUntil([this] { return !wnd->Active(); }));
  }
  void FocusBack() {
    Xdo("windowfocus --sync " + xid);
    ASSERT_TRUE(PumpUntil([this] { return wnd->Active(); }));
  }

  ScopedWorkDir dir;
  IEng* eng = nullptr;
  IWnd* wnd = nullptr;
  IInp* inp = nullptr;
  std::string xid;
};

TEST_F(InputWindow, LastKeyBelongsToOneUpdateStep) {
  watched = {'A', 'B'};
  // Two keys within one step: the later message wins, both read down.
  Xdo("keydown a keydown b");
  ASSERT_TRUE(PumpUntil([&] { return inp->Down('A') && inp->Down('B'); }));
  eng->Update();
  EXPECT_EQ(seen.lastKey, 'B');
  EXPECT_EQ(seen.down, (std::vector<bool>{true, true}));
  // A second step in the same frame (no pump between) sees no new key.
  eng->Update();
  EXPECT_EQ(seen.lastKey, -1);
  EXPECT_EQ(seen.down, (std::vector<bool>{true, true}));

  Xdo("keyup b keyup a");
  ASSERT_TRUE(PumpUntil([&] { return !inp->Down('A') && !inp->Down('B'); }));
  eng->Update();
  EXPECT_EQ(seen.lastKey, -1);  // releases are no key events
}

TEST_F(InputWindow, HeldKeyRepeatsAsLastKey) {
  watched = {'C'};
  Xdo("keydown c");
  ASSERT_TRUE(PumpUntil([&] { return inp->Down('C'); }));
  eng->Update();
  EXPECT_EQ(seen.lastKey, 'C');
  eng->Update();
  EXPECT_EQ(seen.lastKey, -1);
  // The server's auto-repeat sends more key-downs after a delay (660 ms by
  // default); each step that gets one sees the key again.
  ASSERT_TRUE(PumpUntil([&] { return inp->LastKey() == 'C'; }));
  eng->Update();
  EXPECT_EQ(seen.lastKey, 'C');
  EXPECT_EQ(seen.down, std::vector<bool>{true});
  Xdo("keyup c");
  ASSERT_TRUE(PumpUntil([&] { return !inp->Down('C'); }));
}

TEST_F(InputWindow, SystemKeysChangeNoKeyState) {
  watched = {'A', VK_MENU, VK_F10, KEY_MOUSE_LEFT, KEY_MOUSE_RIGHT};
  // Keys pressed while Alt is held, and Alt itself, are system keys.
  Xdo("keydown alt keydown a");
  SyncWithButton(1, KEY_MOUSE_LEFT);
  eng->Update();
  EXPECT_EQ(seen.lastKey, KEY_MOUSE_LEFT);
  EXPECT_EQ(seen.down, (std::vector<bool>{false, false, false, true, false}));
  Xdo("mouseup 1 keyup a keyup alt");
  ASSERT_TRUE(PumpUntil([&] { return !inp->Down(KEY_MOUSE_LEFT); }));

  // F10 is a system key even without Alt.
  Xdo("keydown F10");
  SyncWithButton(3, KEY_MOUSE_RIGHT);
  eng->Update();
  EXPECT_EQ(seen.lastKey, KEY_MOUSE_RIGHT);
  EXPECT_EQ(seen.down, (std::vector<bool>{false, false, false, false, true}));
  Xdo("mouseup 3 keyup F10");
  ASSERT_TRUE(PumpUntil([&] { return !inp->Down(KEY_MOUSE_RIGHT); }));

  // Alt+Space is the one that acts: it toggles the capture.
  TInp& obj = *Registry.Inp;
  ASSERT_TRUE(obj.Captured());
  Xdo("key alt+space");
  ASSERT_TRUE(PumpUntil([&] { return !obj.Captured(); }));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  Xdo("key alt+space");
  ASSERT_TRUE(PumpUntil([&] { return obj.Captured(); }));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_FALSE(inp->Down(VK_SPACE));
}

TEST_F(InputWindow, LosingActivationReleasesEveryKey) {
  watched = {'A', KEY_MOUSE_LEFT};
  Xdo("keydown a");
  SyncWithButton(1, KEY_MOUSE_LEFT);
  ASSERT_TRUE(inp->Down('A'));
  FocusRoot();
  EXPECT_FALSE(inp->Down('A'));
  EXPECT_FALSE(inp->Down(KEY_MOUSE_LEFT));
  // Released while another window has the keyboard: the window never hears
  // of it, and the key must not stay down when the program comes back.
  Xdo("keyup a mouseup 1");
  FocusBack();
  eng->Update();
  EXPECT_EQ(seen.down, (std::vector<bool>{false, false}));
}

TEST_F(InputWindow, WheelNotchesOfTheStep) {
  watched = {};
  struct Case {
    std::string clicks;
    int32_t notches;
  };
  for (const Case& c : std::vector<Case>{{"click 4", 1},
                                         {"click 5", -1},
                                         {"click 4 click 5", -1},  // the second replaces
                                         {"click 4 click 4", 1}}) {
    Xdo(c.clicks);
    SyncWithButton(1, KEY_MOUSE_LEFT);
    eng->Update();
    EXPECT_EQ(seen.wheel, c.notches) << c.clicks;
    eng->Update();
    EXPECT_EQ(seen.wheel, 0) << c.clicks;
    Xdo("mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return !inp->Down(KEY_MOUSE_LEFT); }));
  }
}

TEST_F(InputWindow, CaptureHidesTheCursorOnceAndMeasuresFromTheCentre) {
  TInp& obj = *Registry.Inp;
  // The window starts with the mouse captured.
  ASSERT_TRUE(obj.Captured());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  inp->MCapture(true);  // no second hide...
  inp->MCapture(false);  // ...so one release shows it again
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_FALSE(obj.Captured());

  plat::ScreenRect r{};
  ASSERT_TRUE(plat::GetWindowRect(wnd->Handle(), r));
  const int32_t cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;

  // The jump to the centre on capture is not movement.
  plat::SetCursorPos(r.left + 10, r.top + 10);
  inp->MCapture(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  TVector3 d{1, 1, 1};
  inp->MDelta(d);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(plat::GetCursorPos(x, y));
  EXPECT_EQ(x, cx);
  EXPECT_EQ(y, cy);

  Xdo("mousemove_relative -- 30 -20");
  PumpFor(150);
  eng->Update();
  EXPECT_EQ(seen.mouse.x, 30);
  EXPECT_EQ(seen.mouse.y, -20);
  EXPECT_EQ(seen.mouse.z, 0);
  ASSERT_TRUE(plat::GetCursorPos(x, y));
  EXPECT_EQ(x, cx);  // held at the centre again
  EXPECT_EQ(y, cy);
  eng->Update();
  EXPECT_EQ(seen.mouse.x, 0);
  EXPECT_EQ(seen.mouse.y, 0);

  // Free: no movement, the cursor goes where it is moved.
  inp->MCapture(false);
  Xdo("mousemove_relative -- 25 15");
  PumpFor(150);
  eng->Update();
  EXPECT_EQ(seen.mouse.x, 0);
  EXPECT_EQ(seen.mouse.y, 0);
  ASSERT_TRUE(plat::GetCursorPos(x, y));
  EXPECT_EQ(x, cx + 25);

  // Captured but inactive: no movement and the cursor is left alone.
  inp->MCapture(true);
  FocusRoot();
  Xdo("mousemove_relative -- 12 12");
  PumpFor(150);
  eng->Update();
  EXPECT_EQ(seen.mouse.x, 0);
  EXPECT_EQ(seen.mouse.y, 0);
  ASSERT_TRUE(plat::GetCursorPos(x, y));
  EXPECT_EQ(x, cx + 12);
  EXPECT_EQ(y, cy + 12);
  EXPECT_TRUE(obj.Captured());
}

}  // namespace
