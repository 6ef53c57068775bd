// Windows in the browser: each window is a canvas of the page, placed by the
// page's layout; its caption is the page's title.
#include "platform/window.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/cp1251.h"
#include "platform/message_queue.h"
#include "platform/messages.h"
#include "platform/web/canvas.h"
#include "platform/web/window_internal.h"

namespace plat {

namespace {

// Allocated once and never freed: programs tear the engine down from static
// destructors, which may run after this unit's own statics would be gone.
struct State {
  // Owns the records, in order of creation. A window's handle is the address of its record, so it
  // stays the same when the vector grows.
  std::vector<std::unique_ptr<detail::WindowRec>> windows;
  std::string lastError;
  bool up = false;
  // A release was asked for; it takes effect once no window and no GL context is left.
  bool releaseRequested = false;
  // Whether the program counts as active, so that WM_ACTIVATEAPP is posted on a change only.
  bool appActive = false;
};

State& S() {
  static State* state = new State;
  return *state;
}

void Fail(const char* what) { S().lastError = what ? what : ""; }

void PostToAll(uint32_t msg, uint32_t wParam, int32_t lParam) {
  for (auto& w : S().windows) PostMessage(w.get(), msg, wParam, lParam);
}

// Puts one window in or out of full screen, to match the display mode in
// force and the window's style and place.
void Refresh(detail::WindowRec& r) {
  int32_t modeW = 0, modeH = 0;
  bool fsMode = detail::FullscreenMode(modeW, modeH);
  // In an 800 by 600 mode, only a visible window without a caption, at 0, 0 and exactly 800 by
  // 600, goes full screen.
  bool want = fsMode && (r.style & WS_VISIBLE) && !(r.style & WS_CAPTION) && r.x == 0 &&
              r.y == 0 && r.w == modeW && r.h == modeH;
  if (want != r.fullscreen) web::RequestFullscreen(r.canvas, want);
  r.fullscreen = want;
  // The canvas is kept at 1 by 1 or more, while the record keeps the size asked for, even 0.
  web::CanvasResize(r.canvas, std::max(1, r.w), std::max(1, r.h));
}

}  // namespace

namespace detail {

// Compares addresses and never reads through the handle, so one that matches no record just gives
// null.
WindowRec* Find(TWindowHandle window) {
  if (!window) return nullptr;
  for (auto& w : S().windows)
    if (w.get() == window) return w.get();
  return nullptr;
}

// The list is a copy, so windows may come and go while a caller walks it, but a pointer in it dies
// with its window.
std::vector<WindowRec*> AllWindows() {
  std::vector<WindowRec*> all;
  for (auto& w : S().windows) all.push_back(w.get());
  return all;
}

bool VideoReady() { return S().up; }

void RefreshFullscreen() {
  for (auto& w : S().windows) Refresh(*w);
}

// Turns the focus of single windows into one state for the program. The first window to gain focus
// posts WM_ACTIVATEAPP with 1, and a loss posts 0 only when no other window has focus.
void FocusChanged(WindowRec* rec, bool gained) {
  rec->focused = gained;
  State& s = S();
  if (gained) {
    if (!s.appActive) {
      s.appActive = true;
      PostToAll(WM_ACTIVATEAPP, 1, 0);
    }
    return;
  }
  bool any = std::any_of(s.windows.begin(), s.windows.end(), [](auto& w) { return w->focused; });
  if (s.appActive && !any) {
    s.appActive = false;
    PostToAll(WM_ACTIVATEAPP, 0, 0);
  }
}

// Called both on release and after each window is destroyed, so the shutdown happens whichever
// comes last.
void MaybeCloseVideo() {
  State& s = S();
  if (!s.up || !s.releaseRequested || !s.windows.empty() || GlContextCount() > 0) return;
  s.up = false;
  s.releaseRequested = false;
  s.appActive = false;
}

}  // namespace detail

bool InitWindowSystem() {
  State& s = S();
  // Cancels a release still waiting for windows to close. Starts are not counted: one release
  // answers any number of them.
  s.releaseRequested = false;
  s.up = true;
  return true;
}

const char* VideoDriver() { return detail::VideoReady() ? "html5" : ""; }

void ReleaseWindowSystem() {
  S().releaseRequested = true;
  detail::MaybeCloseVideo();
}

TWindowHandle CreateWindow(uint32_t exStyle, const char* caption, uint32_t style, int32_t x,
                           int32_t y, int32_t width, int32_t height, WndProc proc,
                           int32_t pixelFormat) {
  if (!detail::VideoReady()) {
    Fail("the window system is not started");
    return nullptr;
  }
  if (pixelFormat < 0) {
    Fail("unknown pixel format");
    return nullptr;
  }
  auto rec = std::make_unique<detail::WindowRec>();
  rec->canvas = web::CanvasCreate(std::max(1, width), std::max(1, height));
  rec->proc = proc ? proc : DefWindowProc;
  // Stored as hidden, so that ShowWindow below sees a change; with the bit already set it would
  // neither show nor focus the canvas.
  rec->style = style & ~WS_VISIBLE;
  rec->exStyle = exStyle;
  rec->x = x;
  rec->y = y;
  rec->w = width;
  rec->h = height;
  // Format 0 means no choice was made and becomes 1.
  rec->format = pixelFormat > 0 ? pixelFormat : 1;
  detail::WindowRec* window = rec.get();
  // The record must be in the list before SetWindowText and ShowWindow, which look the handle up
  // there.
  S().windows.push_back(std::move(rec));
  detail::ListenTo(window);
  SetWindowText(window, caption);
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return window;
}

bool DestroyWindow(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec || rec->destroying) return false;
  // Set before the window procedure runs, so a DestroyWindow call from inside WM_DESTROY returns
  // false instead of recursing.
  rec->destroying = true;
  rec->proc(window, WM_DESTROY, 0, 0);
  // Comes after WM_DESTROY, to drop also what its handler posted to this window.
  queue::DropFor(window);
  State& s = S();
  // Looked up only now, as the handler may have created or destroyed other windows and moved the
  // vector's entries.
  auto it = std::find_if(s.windows.begin(), s.windows.end(),
                         [window](auto& w) { return w.get() == window; });
  if (it == s.windows.end()) return false;
  // Keeps the record alive, though out of the list, until its listeners and canvas are gone; it is
  // freed on return.
  std::unique_ptr<detail::WindowRec> gone = std::move(*it);
  s.windows.erase(it);
  detail::StopListening(gone.get());
  if (gone->fullscreen) web::RequestFullscreen(gone->canvas, false);
  web::CanvasRemove(gone->canvas);
  // No message is posted here, but the next window to gain focus will post WM_ACTIVATEAPP with 1
  // again.
  if (std::none_of(s.windows.begin(), s.windows.end(), [](auto& w) { return w->focused; }))
    s.appActive = false;
  detail::MaybeCloseVideo();
  return true;
}

bool IsWindow(TWindowHandle window) { return detail::Find(window) != nullptr; }

// Every window is the engine's own in the browser: there is no host window
// to adopt.
WndProc SetWindowProc(TWindowHandle window, WndProc proc) {
  detail::WindowRec* rec = detail::Find(window);
  // A null procedure is refused because SendMessage and DestroyWindow call it unchecked.
  if (!rec || !proc) {
    Fail("not a window");
    return nullptr;
  }
  WndProc old = rec->proc;
  rec->proc = proc;
  return old;
}

int32_t DefWindowProc(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t) {
  switch (msg) {
    case WM_CLOSE:
      // Closing destroys the window by default; a procedure that wants to keep it must handle
      // WM_CLOSE itself.
      DestroyWindow(window);
      return 0;
    case WM_SYSKEYDOWN:
      // Posted to the window, so that its own procedure gets to see the WM_CLOSE.
      if (wParam == VK_F4) PostMessage(window, WM_CLOSE, 0, 0);
      return 0;
    default:
      return 0;
  }
}

// Runs the procedure at once on the caller's stack. The record is not touched afterwards, since
// the procedure may destroy it.
int32_t SendMessage(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return 0;
  return rec->proc(window, msg, wParam, lParam);
}

void PostQuitMessage(int32_t exitCode) {
  // The code travels as unsigned: -1 goes out as 0xFFFFFFFF and must be cast back.
  PostMessage(nullptr, WM_QUIT, static_cast<uint32_t>(exitCode), 0);
}

bool SetWindowText(TWindowHandle window, const char* text) {
  if (!detail::Find(window)) return false;
  // All windows share the page's one title, so the last caption set is the one seen.
  web::SetTitle(Cp1251ToUtf8(text ? text : ""));
  return true;
}

bool GetClientRect(TWindowHandle window, int32_t& width, int32_t& height) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  if (rec->fullscreen) {
    detail::FullscreenMode(width, height);
    return true;
  }
  width = rec->w;
  height = rec->h;
  return true;
}

bool GetClientOrigin(TWindowHandle window, int32_t& x, int32_t& y) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  // Asks the canvas, since the page's layout places it and the record's x and y are only what was
  // requested.
  web::CanvasOrigin(rec->canvas, x, y);
  return true;
}

uint32_t SetWindowStyle(TWindowHandle window, uint32_t style) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return 0;
  uint32_t old = rec->style;
  rec->style = style;
  if ((style & WS_VISIBLE) != (old & WS_VISIBLE)) web::CanvasShow(rec->canvas, style & WS_VISIBLE);
  // The visible and caption bits both count in the full-screen test, so it is made again.
  Refresh(*rec);
  return old;
}

uint32_t GetWindowStyle(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  return rec ? rec->style : 0;
}

// A canvas has no frame: the outer rectangle is the client rectangle.
void AdjustWindowRect(TWindowHandle, int32_t&, int32_t&, int32_t&, int32_t&, uint32_t) {}

bool MoveWindow(TWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  // Compared before the record is overwritten; a move alone posts no WM_SIZE.
  bool resized = width != rec->w || height != rec->h;
  rec->x = x;
  rec->y = y;
  rec->w = width;
  rec->h = height;
  Refresh(*rec);
  if (resized) PostMessage(window, WM_SIZE, 0, MakeLong(width, height));
  return true;
}

// Returns whether the window was visible before, not whether the call worked. Every command but
// SW_HIDE shows it.
bool ShowWindow(TWindowHandle window, int32_t command) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  bool wasVisible = rec->style & WS_VISIBLE;
  if (command == SW_HIDE) {
    rec->style &= ~WS_VISIBLE;
  } else {
    rec->style |= WS_VISIBLE;
  }
  bool visible = rec->style & WS_VISIBLE;
  if (visible != wasVisible) {
    web::CanvasShow(rec->canvas, visible);
    Refresh(*rec);
    // A shown window takes the keyboard, as a new top-level window does.
    if (visible) web::CanvasFocus(rec->canvas);
  }
  return wasVisible;
}

bool SetForegroundWindow(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  web::CanvasFocus(rec->canvas);
  return true;
}

void UpdateWindow(TWindowHandle) {}

bool IsFullscreen(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  return rec && rec->fullscreen;
}

// The text stays after later successes, and the pointer holds only until the next failure replaces
// it.
const char* LastError() { return S().lastError.c_str(); }

}  // namespace plat
