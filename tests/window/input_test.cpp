// Real X input (xdotool through the X server) as the window procedure sees it.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine_fixture.h"
#include "platform/window.h"
#include "support/input_messages.h"

namespace {

using testing_support::RecordInput;
using testing_support::Seen;
using testing_support::seen;

// Sends real mouse and key input to a live window and checks what the recorder registered for
// PROC_MESSAGE collected in the shared list seen. A burst goes out through a blocking std::system
// call, and the pump that follows delivers it. Clearing seen before a burst keeps its indexes and
// counts free of earlier messages.
class WindowInput : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    seen.clear();
    ASSERT_TRUE(wnd->Create("input", false));
    // X gives typed keys to the focused window, so a key sent before activation could go
    // elsewhere.
    ASSERT_TRUE(PumpUntil([&] { return wnd->Active(); }));
    eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&RecordInput));
  }
  // Runs xdotool, then pumps until `count` messages arrived.
  void Do(const std::string& args, size_t count) {
    seen.clear();
    // A failed assertion here leaves only Do, not the calling test, which goes on with an empty
    // seen.
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
    // The result is dropped: after a timeout the caller's own checks on seen report the shortage.
    PumpUntil([count] { return seen.size() >= count; }, 3000);
  }
};


TEST_F(WindowInput, KeysCharactersAndSystemKeys) {
  for (const testing_support::KeyCase& c : testing_support::XdotoolKeyCases()) {
    Do(c.args, c.messages.size());
    std::vector<std::pair<uint32_t, uint32_t>> got;
    // lParam is left out of this comparison; the Escape check below covers it.
    for (const Seen& m : seen) got.push_back({m.msg, m.wParam});
    EXPECT_EQ(got, c.messages) << c.args;
  }
  // Text in other scripts arrives in Windows-1251, a character a message.
  seen.clear();
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // A pushed event skips the X server, so it has to name its target window itself.
  text.text.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(wnd->Handle()));
  std::strcpy(text.text.text, "\xD0\x96y\xE2\x84\x96");  // Жy№
  SDL_PushEvent(&text);
  PumpUntil([] { return seen.size() >= 3; });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].wParam, 0xC6u);
  EXPECT_EQ(seen[1].wParam, static_cast<uint32_t>('y'));
  EXPECT_EQ(seen[2].wParam, 0xB9u);
  EXPECT_EQ(seen[2].msg, WM_CHAR);

  // Escape's key message carries its scan code and, on release, the
  // transition bits.
  Do("key Escape", 3);
  ASSERT_GE(seen.size(), 3u);
  // The low word is the repeat count 1, and bits 16 to 23 hold scan code 1. The release adds bits
  // 30 and 31: 0x00010001 | 0xC0000000 = 0xC0010001.
  EXPECT_EQ(static_cast<uint32_t>(seen[0].lParam), 0x00010001u);
  EXPECT_EQ(static_cast<uint32_t>(seen[2].lParam), 0xC0010001u);
}

TEST_F(WindowInput, HeldKeysRepeatAsKeyDowns) {
  seen.clear();
  // The hold must outlast the X server's delay before autorepeat, or just one key-down arrives.
  ASSERT_EQ(std::system("xdotool keydown b && sleep 0.8 && xdotool keyup b"), 0);
  PumpUntil([] { return !seen.empty() && seen.back().msg == WM_KEYUP; });
  long downs = std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.msg == WM_KEYDOWN; });
  EXPECT_GE(downs, 2);
  // Repeats have the previous-state bit set.
  auto repeat = std::find_if(seen.begin() + 1, seen.end(), [](const Seen& s) { return s.msg == WM_KEYDOWN; });
  ASSERT_NE(repeat, seen.end());
  EXPECT_TRUE(static_cast<uint32_t>(repeat->lParam) & (1u << 30));
  EXPECT_FALSE(inp->Down('B'));
}

TEST_F(WindowInput, MouseButtonsAndTheWheel) {
  ASSERT_EQ(std::system("xdotool mousemove 50 40"), 0);
  struct Case {
    std::string args;
    uint32_t down, up, high;
  };
  const Case cases[] = {
      {"click 1", WM_LBUTTONDOWN, WM_LBUTTONUP, 0},
      {"click 3", WM_RBUTTONDOWN, WM_RBUTTONUP, 0},
      {"click 2", WM_MBUTTONDOWN, WM_MBUTTONUP, 0},
      {"click 8", WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON1},
      {"click 9", WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON2},
  };
  for (const Case& c : cases) {
    Do(c.args, 2);
    ASSERT_EQ(seen.size(), 2u) << c.args;
    EXPECT_EQ(seen[0].msg, c.down) << c.args;
    EXPECT_EQ(seen[1].msg, c.up) << c.args;
    EXPECT_EQ(seen[0].wParam >> 16, c.high) << c.args;
    // x is in the low word and y in the high one: 50 + 40 * 65536 = 2621490.
    EXPECT_EQ(seen[0].lParam, static_cast<int32_t>(50 | (40u << 16))) << c.args;
  }
  Do("click 5", 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].msg, WM_MOUSEWHEEL);
  // The high word is signed: without the cast, -120 would read as 65416.
  EXPECT_EQ(static_cast<int16_t>(seen[0].wParam >> 16), -120);
  EXPECT_EQ(inp->WDelta(), -1);
  Do("click 4", 1);
  EXPECT_EQ(static_cast<int16_t>(seen.at(0).wParam >> 16), 120);
  EXPECT_FALSE(inp->Down(KEY_MOUSE_LEFT));
}

}  // namespace
