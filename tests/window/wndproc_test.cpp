// The main window's procedure: its table of messages, the chain to the
// previous procedure, the program's message procedure, and adopted windows.
#include <GL/gl.h>
#include <SDL.h>

#include <stdexcept>

#include "core/com.h"
#include "core/eng.h"
#include "engine_fixture.h"
#include "platform/window.h"
#include "window/inp.h"
#include "window/wnd.h"

namespace {

// One call of the message procedure as the program saw it. The engine takes a plain function
// pointer, which can carry no state of its own, so the recorders write to variables at namespace
// level.
struct Seen {
  uint32_t msg, wParam;
  int32_t lParam;
};
std::vector<Seen> seen;
bool throwIn = false;

// The message is recorded before the throw, so a failing call still counts in seen.
void RecordMessage(uint32_t msg, uint32_t wParam, int32_t lParam) {
  seen.push_back({msg, wParam, lParam});
  if (throwIn) throw std::runtime_error("program failure");
}

std::vector<bool> activations;
void RecordActive(bool active) { activations.push_back(active); }

class WindowProc : public EngineTest {
 protected:
  // The recorders' variables outlive each test and must be emptied here, or one test would see
  // another's messages. The base SetUp goes first because eng is used below it.
  void SetUp() override {
    EngineTest::SetUp();
    seen.clear();
    activations.clear();
    throwIn = false;
    eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&RecordMessage));
  }
  // Calls the window procedure directly instead of queueing an event, so the effects on keys,
  // flags and seen can be checked as soon as it returns.
  int32_t Send(uint32_t msg, uint32_t wParam, int32_t lParam = 0) {
    return TWnd::WndProc(wnd->Handle(), msg, wParam, lParam);
  }
  bool SawMessage(uint32_t msg) const {
    return std::any_of(seen.begin(), seen.end(), [msg](const Seen& s) { return s.msg == msg; });
  }
  // Shifts as unsigned so that a negative value keeps its bit pattern: -120 becomes 0xFF880000,
  // whose high word reads back as -120 in 16 bits.
  static int32_t HighWord(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }
};

// The rows run in order on one window and share the key state. 258 goes down and has no release
// row, which is why it must still be down after the loop.
TEST_F(WindowProc, KeyAndButtonMessagesSetTheirKeysAndReachTheProgram) {
  ASSERT_TRUE(wnd->Create("keys", false));
  struct Row {
    uint32_t msg;
    uint32_t wParam;
    int32_t key;
    bool down;
  };
  const Row rows[] = {
      {WM_KEYDOWN, VK_ESCAPE, 27, true},      {WM_KEYUP, VK_ESCAPE, 27, false},
      {WM_KEYDOWN, 'A', 'A', true},           {WM_LBUTTONDOWN, 0, 257, true},
      {WM_LBUTTONUP, 0, 257, false},          {WM_RBUTTONDOWN, 0, 258, true},
      {WM_MBUTTONDOWN, 0, 259, true},         {WM_MBUTTONUP, 0, 259, false},
      {WM_XBUTTONDOWN, XBUTTON1 << 16, 261, true}, {WM_XBUTTONDOWN, XBUTTON2 << 16, 262, true},
      {WM_XBUTTONUP, XBUTTON2 << 16, 262, false},
  };
  for (const Row& r : rows) {
    // Emptied per row, so the size check proves that each message reaches the program exactly
    // once.
    seen.clear();
    Send(r.msg, r.wParam, 0x1234);
    EXPECT_EQ(inp->Down(r.key), r.down) << std::hex << r.msg;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msg, r.msg);
    EXPECT_EQ(seen[0].wParam, r.wParam);
    EXPECT_EQ(seen[0].lParam, 0x1234);
  }
  EXPECT_TRUE(inp->Down(258));
  // An X button the engine has no index for sets nothing.
  Send(WM_XBUTTONDOWN, 3u << 16);
  // The procedure adds the button number to 260, so button 3 would land on 263 if it were let
  // through.
  EXPECT_FALSE(inp->Down(263));
  // System keys other than Alt+Enter and Alt+Space change no key state.
  Send(WM_SYSKEYDOWN, 'X');
  EXPECT_FALSE(inp->Down('X'));
}

TEST_F(WindowProc, WheelStoresWholeNotchesAndReplaces) {
  ASSERT_TRUE(wnd->Create("wheel", false));
  struct Row {
    int32_t high;
    int32_t notches;
  };
  // Division by 120 drops the fraction towards zero, so 60 and -60 both give 0. As each message
  // replaces the last, the -60 after 240 must read 0 and not the earlier 2.
  const Row rows[] = {{-120, -1}, {60, 0}, {240, 2}, {-60, 0}, {120, 1}, {-360, -3}};
  for (const Row& r : rows) {
    // The low word is deliberately not zero: it must have no effect on the notches.
    Send(WM_MOUSEWHEEL, static_cast<uint32_t>(HighWord(r.high)) | 0x0008u);
    EXPECT_EQ(inp->WDelta(), r.notches) << r.high;
  }
}

TEST_F(WindowProc, AltSpaceTogglesMouseCapture) {
  ASSERT_TRUE(wnd->Create("capture", false));
  auto* tinp = static_cast<TInp*>(Registry.Inp);
  EXPECT_TRUE(tinp->Captured());  // the window starts with the mouse captured
  Send(WM_SYSKEYDOWN, VK_SPACE);
  EXPECT_FALSE(tinp->Captured());
  Send(WM_SYSKEYDOWN, VK_SPACE);
  EXPECT_TRUE(tinp->Captured());
}

TEST_F(WindowProc, DestroyEndsTheLoopWithoutReachingTheProgram) {
  ASSERT_TRUE(wnd->Create("destroy", false));
  // The flag is global, so it is cleared first; the check below then shows that WM_DESTROY itself
  // set it.
  QuitFlag = false;
  EXPECT_EQ(Send(WM_DESTROY, 0), 0);
  EXPECT_TRUE(QuitFlag);
  EXPECT_TRUE(seen.empty());
}

// The request goes through the real event queue and main loop here, not through Send. MainLoop
// returning at all is part of the test, since nothing else in it asks the loop to stop.
TEST_F(WindowProc, ACloseRequestDestroysTheWindowAndStopsTheLoop) {
  ASSERT_TRUE(wnd->Create("close", false));
  TWindowHandle handle = wnd->Handle();
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(handle));
  // Static because the render procedure must be a lambda without captures to convert to a function
  // pointer. The event reaches it through the window's data for the same reason.
  static int frames = 0;
  eng->SetProc(PROC_RENDER, reinterpret_cast<void*>(+[] {
                 // Waits for the second frame, so the loop has drawn normally once before the
                 // request is queued.
                 if (++frames == 2) {
                   SDL_Event e = *static_cast<SDL_Event*>(SDL_GetWindowData(
                       SDL_GL_GetCurrentWindow(), "close"));
                   SDL_PushEvent(&e);
                 }
               }));
  // Must be set before MainLoop, as the render procedure reads it back. The pointer is to a local,
  // which stays valid because the loop ends before the test does.
  SDL_SetWindowData(static_cast<SDL_Window*>(handle), "close", &close);
  eng->MainLoop(60);
  EXPECT_TRUE(SawMessage(WM_CLOSE));
  // The procedure answers WM_DESTROY and returns before it calls the program's procedure.
  EXPECT_FALSE(SawMessage(WM_DESTROY));
  EXPECT_FALSE(plat::IsWindow(handle));
  EXPECT_TRUE(Logged("Engine  : Main Loop stop"));
  // The stale handle is harmless from here on, also for the destruction.
  EXPECT_EQ(wnd->Width(), 0);
  wnd->SetCaption("gone");
  ogl->Swap();
  inp->Release();
  ogl->Release();
  wnd->Release();
  wnd = nullptr;
  // Closing the window does not clear the created state in TWnd, so its destructor still goes
  // through the destruction and logs it.
  EXPECT_TRUE(Logged("Window  : Destroy main window"));
}

// Two messages with a throwing procedure must give two log lines, so the first failure does not
// switch the procedure off. Q is down because the engine handles the key before it calls the
// program.
TEST_F(WindowProc, AFailingMessageProcedureIsLoggedPerCallAndTheMessageIsStillAnswered) {
  ASSERT_TRUE(wnd->Create("failing", false));
  throwIn = true;
  Send(WM_KEYDOWN, 'Q');
  Send(WM_USER, 1);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(Count("Engine  : Error in ProcMessage"), 2);
  EXPECT_TRUE(inp->Down('Q'));
}

TEST_F(WindowProc, ActivationResetsInputAndReachesTheActivationProcedure) {
  ASSERT_TRUE(wnd->Create("activate", false));
  eng->SetProc(PROC_ACTIVE, reinterpret_cast<void*>(&RecordActive));
  Send(WM_KEYDOWN, 'K');
  Send(WM_ACTIVATEAPP, 0);
  EXPECT_FALSE(wnd->Active());
  EXPECT_FALSE(inp->Down('K'));
  // Pressed again so that the activation, too, has a key to clear; otherwise the second check
  // would pass by default.
  Send(WM_KEYDOWN, 'K');
  Send(WM_ACTIVATEAPP, 1);
  EXPECT_TRUE(wnd->Active());
  EXPECT_FALSE(inp->Down('K'));
  EXPECT_EQ(activations, (std::vector<bool>{false, true}));
  EXPECT_TRUE(SawMessage(WM_ACTIVATEAPP));
}

TEST_F(WindowProc, RealFocusChangesArriveAsApplicationActivation) {
  ASSERT_TRUE(wnd->Create("focus", false));
  // Set before the first pump, so that the first activation is recorded as well.
  eng->SetProc(PROC_ACTIVE, reinterpret_cast<void*>(&RecordActive));
  // Waits for the window to be active first; without this the loss of focus below might not be a
  // change at all.
  ASSERT_TRUE(PumpUntil([&] { return wnd->Active(); }));
  // Another program's window takes the focus, then gives it back.
  SDL_Window* other = SDL_CreateWindow("other", 700, 0, 100, 100, SDL_WINDOW_SHOWN);
  ASSERT_NE(other, nullptr);
  // Windows of no window-system record are not ours: their focus deactivates.
  EXPECT_TRUE(PumpUntil([&] { return !wnd->Active(); }));
  SDL_SetWindowInputFocus(static_cast<SDL_Window*>(wnd->Handle()));
  EXPECT_TRUE(PumpUntil([&] { return wnd->Active(); }));
  SDL_DestroyWindow(other);
  EXPECT_EQ(activations, (std::vector<bool>{true, false, true}));
}

TEST_F(WindowProc, DisplayChangeLogsTheNewMode) {
  ASSERT_TRUE(wnd->Create("display", false));
  // The low word of lParam is the width and the high word the height; wParam holds the bits per
  // pixel. The message carries no refresh rate, so the expected line takes it from SDL's current
  // mode.
  Send(WM_DISPLAYCHANGE, 32, static_cast<int32_t>(640 | (480u << 16)));
  SDL_DisplayMode m{};
  ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &m), 0);
  EXPECT_TRUE(Logged("Window  : 640x480x32x" + std::to_string(m.refresh_rate)));
}

TEST_F(WindowProc, MusicEndNoticeIsPassedOn) {
  ASSERT_TRUE(wnd->Create("music", false));
  // Posted from another thread, as the music player does.
  std::thread([h = wnd->Handle()] { plat::PostMessage(h, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 7); })
      .join();
  // Searches anew on each call: messages pushed in between can move the vector's storage and make
  // an older iterator invalid.
  auto notice = [] {
    return std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.msg == MM_MCINOTIFY; });
  };
  EXPECT_TRUE(PumpUntil([&] { return notice() != seen.end(); }));
  // Stops the test here if the notice never came, since the lines below dereference the iterator.
  ASSERT_NE(notice(), seen.end());
  EXPECT_EQ(notice()->wParam, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(notice()->lParam, 7);
}

TEST_F(WindowProc, AnAdoptedWindowKeepsItsInputToTheProgram) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  SDL_Window* host = SDL_CreateWindow("host", 10, 10, 320, 240, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  ASSERT_NE(host, nullptr);
  // Attach marks the window as adopted and then runs Create itself, so the context exists
  // afterwards.
  ASSERT_TRUE(wnd->Attach(host));
  EXPECT_EQ(wnd->Handle(), host);
  EXPECT_TRUE(Logged("Window  : Setting main window"));
  EXPECT_FALSE(Logged("Window  : Create main window"));
  EXPECT_TRUE(Logged("OpenGL  : - GL_ARB_multitexture\t\t: Ok"));
  // Once a window is set up, a second Attach is refused, while Create reports true and makes no
  // other window.
  EXPECT_FALSE(wnd->Attach(host));
  EXPECT_TRUE(wnd->Create("again", false));

  // Keys, buttons and Alt+Enter are not interpreted, but reach the program;
  // the host keeps its size and style.
  Send(WM_KEYDOWN, 'A');
  Send(WM_LBUTTONDOWN, 0);
  Send(WM_SYSKEYDOWN, VK_RETURN);
  EXPECT_FALSE(inp->Down('A'));
  EXPECT_FALSE(inp->Down(257));
  // All three messages arrive although the engine skipped its own handling: calling the program's
  // procedure does not depend on who made the window.
  EXPECT_EQ(seen.size(), 3u);
  // Refused before anything is stored, so the 640 by 480 asked for here has no part in the
  // viewport checked below.
  EXPECT_FALSE(wnd->SetMode(true, 640, 480, 32, 0));
  EXPECT_EQ(wnd->Width(), 320);
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 640);  // the stored mode, as for any adopted window
  // A close request is the host's business: the window stays.
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(host);
  SDL_PushEvent(&close);
  EXPECT_TRUE(PumpUntil([&] { return SawMessage(WM_CLOSE); }));
  EXPECT_FALSE(QuitFlag);
  EXPECT_TRUE(plat::IsWindow(host));

  // The context goes before the window object, and both go before the host is destroyed at the end
  // of the test.
  ogl->Release();
  wnd->Release();
  wnd = nullptr;
  EXPECT_FALSE(Logged("Window  : Destroy main window"));
  // Finding the host by its id shows that it outlived the engine's window object; the test made it
  // and destroys it itself.
  EXPECT_EQ(SDL_GetWindowFromID(SDL_GetWindowID(host)), host);
  SDL_DestroyWindow(host);
}

TEST_F(WindowProc, AHostWindowWithoutOpenGLIsAdoptedButGetsNoContext) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  // Created without SDL_WINDOW_OPENGL, which is what makes the context step fail.
  SDL_Window* host = SDL_CreateWindow("plain host", 0, 0, 200, 100, 0);
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(wnd->Attach(host));  // an adopted window reports true
  EXPECT_TRUE(Logged("OpenGL  : Fatal Error \"SetPixelFormat\""));
  EXPECT_FALSE(Logged("OpenGL  : Reading extensions"));
}

TEST_F(WindowProc, AttachingNoWindowFailsInTheContextStep) {
  EXPECT_TRUE(wnd->Attach(nullptr));  // adopted: true even when the context fails
  EXPECT_TRUE(Logged("Window  : Setting main window"));
  EXPECT_TRUE(Logged("OpenGL  : Fatal Error \"GetDC\""));
  // Fails because the window counts as adopted, even though its handle is null.
  EXPECT_FALSE(wnd->SetMode(false, 640, 480, 32, 0));
  EXPECT_EQ(wnd->Width(), 0);
  // Messages for it still reach the program through the default chain.
  TWnd::WndProc(nullptr, WM_USER, 5, 6);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].wParam, 5u);
}

}  // namespace
