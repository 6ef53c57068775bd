// The main window on Windows, through the engine's interfaces: its log
// lines and caption, real keys, clicks and the wheel typed into it with
// xdotool (through the X server, Wine and the window procedure), a program's
// own loop, stop requests (Ctrl+C: SIGINT, which Wine hands to the console
// control handlers) and a machine without a display.
//
// Wine without a window manager leaves the keyboard with the window under
// the pointer: the tests put the pointer over the client area first.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "brimel.h"
#include "core/eng.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "support/engine.h"
#include "support/input_messages.h"
#include "support/log_lines.h"
#include "support/pump.h"
#include "support/testing.h"
#include "win32/unix_command.h"
#include "platform/win32/win32.h"

namespace {

using testing_support::Has;
using testing_support::PumpUntil;
using testing_support::RecordInput;
using testing_support::Seen;
using testing_support::seen;

std::vector<uint32_t> messages;
void RecordId(uint32_t msg, uint32_t, int32_t) { messages.push_back(msg); }

int32_t MakeLong(int32_t lo, int32_t hi) {
  return static_cast<int32_t>((static_cast<uint32_t>(lo) & 0xFFFFu) | (static_cast<uint32_t>(hi) << 16));
}

class WinWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    messages.clear();
  }

  // Opens the main window, waits until it is active and puts the pointer over
  // its client area, 50, 40 from the corner.
  void OpenWindow(const char* caption) {
    ASSERT_EQ(h.OpenWindow(caption), "");
    ASSERT_TRUE(PumpUntil([&] { return h.wnd->Active(); }));
    ASSERT_TRUE(plat::GetClientOrigin(h.wnd->Handle(), originX, originY));
    ASSERT_EQ(unix_command::Run("xdotool mousemove " + std::to_string(originX + 50) + " " +
                                std::to_string(originY + 40)),
              0);
    PumpUntil([] { return false; }, 100);
    h.eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&RecordInput));
    seen.clear();
  }

  // Runs xdotool, then pumps until `count` messages arrived.
  void Do(const std::string& args, size_t count) {
    seen.clear();
    ASSERT_EQ(unix_command::Run("xdotool " + args), 0) << args;
    PumpUntil([count] { return seen.size() >= count; }, 3000);
  }

  // The engine holds its log without sharing while it lives.
  std::vector<std::string> LogAfterRelease() {
    h.Release();
    return testing_support::ReadLogMessages(dir.Path() + "/log.txt");
  }

  testing_support::ScopedWorkDir dir;
  testing_support::EngineHandles h;
  int32_t originX = 0, originY = 0;
};

TEST_F(WinWindow, TheMainWindowOpensWindowedWithItsCaptionAndLogLines) {
  OpenWindow("\xC6\xE5\xEB\xE5\xE7\xED\xFB\xE9");  // Windows-1251
  HWND hwnd = static_cast<HWND>(h.wnd->Handle());
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  EXPECT_EQ(std::wstring(title), L"\u0416\u0435\u043B\u0435\u0437\u043D\u044B\u0439");
  h.wnd->SetCaption("\xCF\xF0\xE8\xE2\xE5\xF2 \xB9 1");
  GetWindowTextW(hwnd, title, 64);
  EXPECT_EQ(std::wstring(title), L"\u041F\u0440\u0438\u0432\u0435\u0442 \u2116 1");
  // The default mode, windowed: the client area is the mode's size and the
  // frame Windows draws around it starts at the screen's corner.
  EXPECT_EQ(h.wnd->Width(), 640);
  EXPECT_EQ(h.wnd->Height(), 480);
  RECT outer;
  ASSERT_TRUE(GetWindowRect(hwnd, &outer));
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, 0);
  EXPECT_GT(originY, 0);  // below the caption
  EXPECT_FALSE(plat::IsFullscreen(hwnd));
  auto lines = LogAfterRelease();
  EXPECT_TRUE(Has(lines, "Window  : Create main window"));
  EXPECT_TRUE(Has(lines, "Window  : Destroy main window"));
  // (No sound card here: the sound's line is the one failure.)
  for (const char* tag : {"Window  : Fatal", "OpenGL  : Fatal", "Texture : Fatal"})
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [tag](const std::string& l) { return l.rfind(tag, 0) == 0; }),
              0)
        << tag;
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WinWindow, KeysCharactersAndSystemKeys) {
  OpenWindow("keys");
  for (const testing_support::KeyCase& c : testing_support::XdotoolKeyCases()) {
    Do(c.args, c.messages.size());
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const Seen& m : seen) got.push_back({m.msg, m.wParam});
    EXPECT_EQ(got, c.messages) << c.args;
  }
  // The key's scan code, and on release the transition bits.
  Do("key Escape", 3);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(static_cast<uint32_t>(seen[0].lParam), 0x00010001u);
  EXPECT_EQ(static_cast<uint32_t>(seen[2].lParam), 0xC0010001u);

  // Text in other scripts arrives in Windows-1251, a character a message,
  // without key messages of its own (it is no key).
  seen.clear();
  const wchar_t text[] = {0x0416, L'y', 0x2116, 0xD83D, 0xDE00};  // Жy№ and an emoji
  INPUT in[10] = {};
  for (int i = 0; i < 5; ++i) {
    in[2 * i].type = INPUT_KEYBOARD;
    in[2 * i].ki.wScan = text[i];
    in[2 * i].ki.dwFlags = KEYEVENTF_UNICODE;
    in[2 * i + 1] = in[2 * i];
    in[2 * i + 1].ki.dwFlags |= KEYEVENTF_KEYUP;
  }
  ASSERT_EQ(SendInput(10, in, sizeof(INPUT)), 10u);
  PumpUntil([] { return seen.size() >= 4; });
  PumpUntil([] { return false; }, 100);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].msg, WM_CHAR);
  EXPECT_EQ(seen[0].wParam, 0xC6u);
  EXPECT_EQ(seen[1].wParam, static_cast<uint32_t>('y'));
  EXPECT_EQ(seen[2].wParam, 0xB9u);
  EXPECT_EQ(seen[3].wParam, static_cast<uint32_t>('?'));
}

TEST_F(WinWindow, KeysSetTheInputStateAndHeldKeysRepeat) {
  OpenWindow("held keys");
  ASSERT_EQ(unix_command::Run("xdotool keydown b"), 0);
  ASSERT_TRUE(PumpUntil([&] { return h.inp->Down('B'); }));
  // The X server repeats a held key after its delay (660 ms by default);
  // on a loaded machine the first repeat may come later, so the key is held
  // until it has (at most 10 s).
  auto downs = [] {
    return std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.msg == WM_KEYDOWN; });
  };
  bool repeated = PumpUntil([&] { return downs() >= 2; }, 10000);
  ASSERT_EQ(unix_command::Run("xdotool keyup b"), 0);
  PumpUntil([] { return !seen.empty() && seen.back().msg == WM_KEYUP; });
  EXPECT_TRUE(repeated);
  EXPECT_GE(downs(), 2);
  // Repeats have the previous-state bit set.
  auto repeat = std::find_if(seen.begin() + 1, seen.end(), [](const Seen& s) { return s.msg == WM_KEYDOWN; });
  ASSERT_NE(repeat, seen.end());
  EXPECT_TRUE(static_cast<uint32_t>(repeat->lParam) & (1u << 30));
  EXPECT_FALSE(h.inp->Down('B'));
}

TEST_F(WinWindow, MouseButtonsAndTheWheel) {
  OpenWindow("mouse");
  struct Case {
    std::string args;
    uint32_t down, up, high;
    int32_t key;
  };
  const Case cases[] = {
      {"click 1", WM_LBUTTONDOWN, WM_LBUTTONUP, 0, KEY_MOUSE_LEFT},
      {"click 3", WM_RBUTTONDOWN, WM_RBUTTONUP, 0, KEY_MOUSE_RIGHT},
      {"click 2", WM_MBUTTONDOWN, WM_MBUTTONUP, 0, KEY_MOUSE_MIDDLE},
      {"click 8", WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON1, KEY_MOUSE_X1},
      {"click 9", WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON2, KEY_MOUSE_X2},
  };
  for (const Case& c : cases) {
    Do(c.args, 2);
    ASSERT_EQ(seen.size(), 2u) << c.args;
    EXPECT_EQ(seen[0].msg, c.down) << c.args;
    EXPECT_EQ(seen[1].msg, c.up) << c.args;
    EXPECT_EQ(seen[0].wParam >> 16, c.high) << c.args;
    // Client coordinates.
    EXPECT_EQ(seen[0].lParam, MakeLong(50, 40)) << c.args;
    EXPECT_FALSE(h.inp->Down(c.key)) << c.args;
  }
  // The button is down between its two messages.
  seen.clear();
  ASSERT_EQ(unix_command::Run("xdotool mousedown 1"), 0);
  EXPECT_TRUE(PumpUntil([&] { return h.inp->Down(KEY_MOUSE_LEFT); }));
  ASSERT_EQ(unix_command::Run("xdotool mouseup 1"), 0);
  EXPECT_TRUE(PumpUntil([&] { return !h.inp->Down(KEY_MOUSE_LEFT); }));

  // The wheel: screen coordinates, whole notches for the input.
  Do("click 5", 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].msg, WM_MOUSEWHEEL);
  EXPECT_EQ(static_cast<int16_t>(seen[0].wParam >> 16), -120);
  EXPECT_EQ(seen[0].lParam, MakeLong(originX + 50, originY + 40));
  EXPECT_EQ(h.inp->WDelta(), -1);
  Do("click 4", 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(static_cast<int16_t>(seen[0].wParam >> 16), 120);
  EXPECT_EQ(h.inp->WDelta(), 1);
}

TEST_F(WinWindow, AltF4AsARealKeyClosesTheWindowAndEndsTheLoop) {
  OpenWindow("alt f4");
  HWND hwnd = static_cast<HWND>(h.wnd->Handle());
  h.eng->SetProc(PROC_RENDER, reinterpret_cast<void*>(+[] {
                   static bool sent = false;
                   if (!sent) sent = unix_command::Run("xdotool key alt+F4") == 0;
                 }));
  h.eng->MainLoop(60);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen& s) { return s.msg == WM_CLOSE; }));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(Has(LogAfterRelease(), "Engine  : Main Loop stop"));
}

TEST_F(WinWindow, AnOwnLoopGetsItsMessagesThroughProcessMessages) {
  OpenWindow("own loop");
  h.eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&RecordId));
  TWindowHandle window = h.wnd->Handle();
  std::thread([window] { plat::PostMessage(window, WM_KEYDOWN, VK_SPACE, 0); }).join();
  int passes = 0;
  bool spaceDown = false;
  while (ProcessMessages() && passes < 1000) {
    h.eng->Update();
    h.eng->Render();
    spaceDown = spaceDown || h.inp->Down(VK_SPACE);
    if (++passes == 3) plat::PostMessage(window, WM_CLOSE, 0, 0);
  }
  EXPECT_EQ(passes, 3);
  EXPECT_TRUE(spaceDown);
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_KEYDOWN), messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_CLOSE), messages.end());
  EXPECT_FALSE(plat::IsWindow(window));
  EXPECT_FALSE(ProcessMessages());  // the quit flag stays
}

// Ctrl+C is a close request for the main window, also for a loop asleep
// while the window is inactive; a loop without a window just ends. SIGINT
// comes from the machine's kill, 300 ms after this call (Wine starts Unix
// programs from the main thread only).
void InterruptSoon() {
  const std::string pid = unix_command::OwnPid();
  ASSERT_FALSE(pid.empty());
  ASSERT_EQ(unix_command::Run("(sleep 0.3; kill -INT " + pid + ") >/dev/null 2>&1 &"), 0);
}

TEST_F(WinWindow, AStopRequestClosesTheWindowEvenWhileTheLoopWaits) {
  OpenWindow("stop request");
  h.eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&RecordId));
  static int updates = 0;
  h.eng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(+[] { ++updates; }));
  h.eng->ActiveOnly(true);
  plat::PostMessage(h.wnd->Handle(), WM_ACTIVATEAPP, 0, 0);
  ASSERT_NO_FATAL_FAILURE(InterruptSoon());
  h.eng->MainLoop(60);
  EXPECT_EQ(updates, 0);
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_CLOSE), messages.end());
  EXPECT_FALSE(plat::IsWindow(h.wnd->Handle()));
  auto lines = LogAfterRelease();
  auto stop = std::find(lines.begin(), lines.end(), "Engine  : Main Loop stop");
  ASSERT_NE(stop, lines.end());
  EXPECT_NE(std::find(stop, lines.end(), "Window  : Destroy main window"), lines.end());
}

TEST_F(WinWindow, AStopRequestEndsALoopWithoutAWindow) {
  static int frames = 0;
  h.eng->SetProc(PROC_RENDER, reinterpret_cast<void*>(+[] { ++frames; }));
  ASSERT_NO_FATAL_FAILURE(InterruptSoon());
  h.eng->MainLoop(60);
  EXPECT_GT(frames, 0);
  auto lines = LogAfterRelease();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Engine  : Main Loop stop");
  EXPECT_EQ(lines.back(), "\"Brimel 0.72\" log close");
}

// Run by the next test in a process of its own, without DISPLAY.
TEST(WinNoDisplay, DISABLED_CreateFailsAndTheProgramGoesOn) {
  testing_support::ScopedWorkDir dir;
  {
    testing_support::EngineHandles h;
    EXPECT_FALSE(h.wnd->Create("nowhere", false));
    EXPECT_STREQ(plat::VideoDriver(), "");
    static int frames = 0;
    h.eng->SetProc(PROC_RENDER, reinterpret_cast<void*>(+[] {
                     if (++frames == 3) Registry.Eng->Quit();
                   }));
    h.eng->MainLoop(60);
    EXPECT_EQ(frames, 3);
  }
  auto lines = testing_support::ReadLogMessages(dir.Path() + "/log.txt");
  EXPECT_TRUE(Has(lines, "Window  : Create main window"));
  EXPECT_TRUE(Has(lines, "Window  : Fatal Error \"RegisterClassEx\""));
  EXPECT_FALSE(Has(lines, "OpenGL  : init graphics core"));
  EXPECT_TRUE(Has(lines, "Engine  : Main Loop stop"));
}

TEST(WinNoDisplay, CreateFailsWithTheFatalErrorLineAndTheProgramGoesOn) {
  // This program again, as Wine starts it from a terminal without DISPLAY.
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, n);
  ASSERT_EQ(path.rfind("Z:", 0), 0u) << path;
  path = path.substr(2);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string out;
  int status = unix_command::Run(
      "env -u DISPLAY /usr/lib/wine/wine64 " + path +
          " --gtest_filter=WinNoDisplay.DISABLED_CreateFailsAndTheProgramGoesOn"
          " --gtest_also_run_disabled_tests",
      &out);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
