/*
 * Keeps a record for each window, created here or adopted from the host, and sends messages to the
 * procedure stored in it. InitWindowSystem must succeed before CreateWindow, while SetWindowProc
 * calls it itself for a window it does not know. Changes of style and place go into the record
 * first, and for own windows Refresh then works out from it whether the window belongs in full
 * screen. ReleaseWindowSystem only asks for the end: video stops once the last record and the last
 * GL context are gone.
 */
#include "platform/window.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/cp1251.h"
#include "platform/sdl/keys.h"
#include "platform/message_queue.h"
#include "platform/messages.h"
#include "platform/sdl/sdl_start.h"
#include "platform/sdl/window_internal.h"

namespace plat {

namespace {

// Allocated once and never freed: programs tear the engine down from static
// destructors, which may run after this unit's own statics would be gone.
struct State {
  // Held by pointer, so a record found by Find stays where it is when the vector grows; it dies in
  // DestroyWindow.
  std::vector<std::unique_ptr<detail::WindowRec>> windows;
  std::string lastError;
  // Lowered again by InitWindowSystem, which so cancels a shutdown still waiting for windows or
  // contexts.
  bool releaseRequested = false;
  bool appActive = false;
};

State& S() {
  static State* state = new State;
  return *state;
}

// Its release store comes last in InitWindowSystem, so a thread that reads true in VideoReady also
// sees wakeType and mainThread set.
std::atomic<bool> videoUp{false};
std::atomic<uint32_t> wakeType{0};
std::atomic<std::thread::id> mainThread{};

// The first procedure of an adopted window. It does nothing, where DefWindowProc would destroy the
// host's window on WM_CLOSE.
int32_t ForeignWindowProc(TWindowHandle, uint32_t, uint32_t, int32_t) { return 0; }

void Fail(const char* what) { S().lastError = what ? what : ""; }

void PostToAll(uint32_t msg, uint32_t wParam, int32_t lParam) {
  for (auto& w : S().windows) PostMessage(w->sdl, msg, wParam, lParam);
}

bool SameMode(const SDL_DisplayMode& a, const SDL_DisplayMode& b) {
  return a.w == b.w && a.h == b.h && a.refresh_rate == b.refresh_rate && a.format == b.format;
}

// Puts one window in or out of full screen, to match the display mode in
// force and the window's style and place.
void Refresh(detail::WindowRec& r) {
  if (!r.own) return;
  SDL_DisplayMode mode{};
  bool fsMode = detail::FullscreenMode(mode);
  // Every condition must hold: with a mode of 800 by 600, a visible window without caption at 0,0
  // goes full screen at 800 by 600 but stays windowed at 800 by 599.
  bool want = fsMode && (r.style & WS_VISIBLE) && !(r.style & WS_CAPTION) && r.x == 0 &&
              r.y == 0 && r.w == mode.w && r.h == mode.h;
  if (want) {
    // Set on each pass, so a window already in full screen follows a change of mode without being
    // switched again.
    SDL_SetWindowDisplayMode(r.sdl, &mode);
    if (!r.fullscreen) SDL_SetWindowFullscreen(r.sdl, SDL_WINDOW_FULLSCREEN);
    r.fullscreen = true;
  } else {
    if (r.fullscreen) SDL_SetWindowFullscreen(r.sdl, 0);
    r.fullscreen = false;
    SDL_SetWindowPosition(r.sdl, r.x, r.y);
    SDL_SetWindowSize(r.sdl, std::max(1, r.w), std::max(1, r.h));
  }
  // Mesa's software rasteriser reads a drawable's new size only at a buffer
  // swap: swap once, so the next frame is drawn at the new size.
  int bw = 0, bh = 0;
  SDL_GL_GetDrawableSize(r.sdl, &bw, &bh);
  if ((bw != r.drawnW || bh != r.drawnH) && SDL_GL_GetCurrentWindow() == r.sdl &&
      SDL_GL_GetCurrentContext()) {
    SDL_GL_SwapWindow(r.sdl);
  }
  r.drawnW = bw;
  r.drawnH = bh;
}

// Runs `change` and tells every window when the screen's mode moved.
template <class F>
void WatchingDisplay(F&& change) {
  SDL_DisplayMode before{}, after{};
  bool had = SDL_GetCurrentDisplayMode(0, &before) == 0;
  change();
  if (had && SDL_GetCurrentDisplayMode(0, &after) == 0 && !SameMode(before, after)) {
    // Counts whole bytes of storage: a format with 24 colour bits kept in 4 bytes is reported as
    // 32.
    uint32_t bpp = SDL_BYTESPERPIXEL(after.format) * 8;
    PostToAll(WM_DISPLAYCHANGE, bpp, MakeLong(after.w, after.h));
  }
}

// Looks through up to 32 waiting window events without taking them off SDL's queue; gains of
// windows without a record do not count.
bool PendingFocusGain() {
  SDL_Event events[32];
  int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < n; ++i) {
    if (events[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
        detail::FindById(events[i].window.windowID))
      return true;
  }
  return false;
}

}  // namespace

namespace detail {

// Compares the handle without following it, so the handle of a destroyed window finds nothing
// unless a new window got the same address.
WindowRec* Find(TWindowHandle window) {
  if (!window) return nullptr;
  for (auto& w : S().windows)
    if (w->sdl == window) return w.get();
  return nullptr;
}

WindowRec* FindById(uint32_t id) {
  for (auto& w : S().windows)
    if (w->id == id) return w.get();
  return nullptr;
}

// The list is a copy, so windows may come and go during a walk, but a pointer to one destroyed
// meanwhile dangles.
std::vector<WindowRec*> AllWindows() {
  std::vector<WindowRec*> all;
  for (auto& w : S().windows) all.push_back(w.get());
  return all;
}

bool VideoReady() { return videoUp.load(std::memory_order_acquire); }
uint32_t WakeEventType() { return wakeType.load(std::memory_order_acquire); }
// False on every thread until video first comes up, since an empty thread id equals that of no
// running thread.
bool OnMainThread() { return std::this_thread::get_id() == mainThread.load(); }

void RefreshFullscreen() {
  // One watch around all the windows, so a pass that moves the mode is announced once and not per
  // window.
  WatchingDisplay([] {
    for (auto& w : S().windows) Refresh(*w);
  });
}

// When focus goes from window A to B, A's loss may leave no record focused while B's gain still
// waits in the queue. PendingFocusGain finds it and nothing is posted; B's gain then meets
// appActive already set and is silent too.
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
  // Focus moving between two of our own windows keeps the application active.
  if (s.appActive && !any && !PendingFocusGain()) {
    s.appActive = false;
    PostToAll(WM_ACTIVATEAPP, 0, 0);
  }
}

void MaybeCloseVideo() {
  State& s = S();
  if (!VideoReady() || !s.releaseRequested || !s.windows.empty() || GlContextCount() > 0) return;
  videoUp.store(false, std::memory_order_release);
  s.releaseRequested = false;
  s.appActive = false;
  // Pairs with the load in InitWindowSystem and has to come while the video subsystem is still up.
  SDL_GL_UnloadLibrary();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace detail

// A failure after SDL_InitSubSystem gives back the reference it took, so video the host started
// itself keeps running and a later call can try again.
bool InitWindowSystem() {
  State& s = S();
  s.releaseRequested = false;
  if (detail::VideoReady()) return true;
  // A program without a display must fail visibly, not run on an invisible
  // off-screen driver; SDL_VIDEODRIVER in the environment still wins.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  LeaveStopSignalsAlone();
  // The engine itself decides what a full-screen window does when it loses
  // the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Fail(SDL_GetError());
    return false;
  }
  // Someone may have started SDL video before us, on whatever driver SDL
  // picked: an invisible one is refused unless the user asked for it.
  const char* driver = SDL_GetCurrentVideoDriver();
  // Copied, because the message below is put together after the subsystem was given back.
  std::string name = driver ? driver : "";
  if (!SDL_getenv("SDL_VIDEODRIVER") && name != "x11" && name != "wayland") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    S().lastError = "no display (video driver \"" + name + "\")";
    return false;
  }
  // Keep the GL library loaded across the probe's temporary windows.
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    Fail(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // Registered once per process: SDL does not take event numbers back, so a restart of video keeps
  // the old one.
  if (wakeType.load() == 0) wakeType.store(SDL_RegisterEvents(1), std::memory_order_release);
  mainThread.store(std::this_thread::get_id());
  videoUp.store(true, std::memory_order_release);
  return true;
}

const char* VideoDriver() {
  if (!detail::VideoReady()) return "";
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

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
  // SDL reads the GL attributes when it creates the window, so the format has to be applied before
  // that.
  if (!detail::ApplyFormatAttributes(pixelFormat)) {
    Fail("unknown pixel format");
    return nullptr;
  }
  uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (!(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  std::string title = Cp1251ToUtf8(caption ? caption : "");
  SDL_Window* sdl =
      SDL_CreateWindow(title.c_str(), x, y, std::max(1, width), std::max(1, height), flags);
  if (!sdl) {
    Fail(SDL_GetError());
    return nullptr;
  }
  auto rec = std::make_unique<detail::WindowRec>();
  rec->sdl = sdl;
  rec->id = SDL_GetWindowID(sdl);
  rec->proc = proc ? proc : DefWindowProc;
  rec->own = true;
  // Kept without WS_VISIBLE even when asked for: ShowWindow below sets the bit, and that change is
  // what makes it call Refresh.
  rec->style = style & ~WS_VISIBLE;
  rec->exStyle = exStyle;
  rec->x = x;
  rec->y = y;
  rec->w = width;
  rec->h = height;
  rec->format = pixelFormat > 0 ? pixelFormat : 1;
  S().windows.push_back(std::move(rec));
  if (style & WS_VISIBLE) ShowWindow(sdl, SW_SHOW);
  return sdl;
}

bool DestroyWindow(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec || rec->destroying) return false;
  // A procedure that calls DestroyWindow again from its WM_DESTROY gets false instead of
  // recursing.
  rec->destroying = true;
  rec->proc(window, WM_DESTROY, 0, 0);
  queue::DropFor(window);
  State& s = S();
  // Looked up only now, because the procedure may have created or destroyed other windows and
  // moved the entries.
  auto it = std::find_if(s.windows.begin(), s.windows.end(),
                         [window](auto& w) { return w->sdl == window; });
  if (it == s.windows.end()) return false;
  std::unique_ptr<detail::WindowRec> gone = std::move(*it);
  // Out of the list before SDL destroys the window, so a WM_DISPLAYCHANGE this causes goes to the
  // remaining windows only. An adopted window is merely forgotten; its SDL window stays the
  // host's.
  s.windows.erase(it);
  if (gone->own) {
    WatchingDisplay([&] { SDL_DestroyWindow(gone->sdl); });
  }
  // The flag must be down for the next focus gain to post WM_ACTIVATEAPP again.
  if (std::none_of(s.windows.begin(), s.windows.end(), [](auto& w) { return w->focused; }))
    s.appActive = false;
  detail::MaybeCloseVideo();
  return true;
}

bool IsWindow(TWindowHandle window) { return detail::Find(window) != nullptr; }

WndProc SetWindowProc(TWindowHandle window, WndProc proc) {
  if (!window || !proc) return nullptr;
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) {
    if (!InitWindowSystem()) return nullptr;
    SDL_Window* sdl = static_cast<SDL_Window*>(window);
    uint32_t id = SDL_GetWindowID(sdl);
    // The id must lead back to the same pointer, or the handle is not one of SDL's live windows.
    if (id == 0 || SDL_GetWindowFromID(id) != sdl) {
      Fail("not a window");
      return nullptr;
    }
    auto adopted = std::make_unique<detail::WindowRec>();
    adopted->sdl = sdl;
    adopted->id = id;
    adopted->proc = ForeignWindowProc;
    adopted->own = false;
    uint32_t flags = SDL_GetWindowFlags(sdl);
    adopted->style = ((flags & SDL_WINDOW_BORDERLESS) ? 0 : WS_CAPTION) |
                     ((flags & SDL_WINDOW_SHOWN) ? WS_VISIBLE : 0);
    SDL_GetWindowPosition(sdl, &adopted->x, &adopted->y);
    SDL_GetWindowSize(sdl, &adopted->w, &adopted->h);
    adopted->format = 0;  // the host chose it; SetPixelFormat checks it
    // A window may have gained the focus before it was adopted, so the state is asked for here
    // instead of awaited as an event.
    adopted->focused = SDL_GetKeyboardFocus() == sdl;
    if (adopted->focused) S().appActive = true;
    rec = adopted.get();
    S().windows.push_back(std::move(adopted));
  }
  WndProc old = rec->proc;
  rec->proc = proc;
  return old;
}

int32_t DefWindowProc(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t) {
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSKEYDOWN:
      // Posted, not destroyed on the spot, so the window's own procedure sees WM_CLOSE and may
      // decline it.
      if (wParam == VK_F4) PostMessage(window, WM_CLOSE, 0, 0);
      return 0;
    default:
      return 0;
  }
}

int32_t SendMessage(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return 0;
  // Runs the procedure at once on the calling thread, past the queue. It may destroy the window,
  // so the record must not be used afterwards.
  return rec->proc(window, msg, wParam, lParam);
}

void PostQuitMessage(int32_t exitCode) {
  // The cast keeps the bits: exit code -1 travels as 0xFFFFFFFF and turns back into -1 when cast
  // to int32_t.
  PostMessage(nullptr, WM_QUIT, static_cast<uint32_t>(exitCode), 0);
}

bool SetWindowText(TWindowHandle window, const char* text) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  std::string title = Cp1251ToUtf8(text ? text : "");
  SDL_SetWindowTitle(rec->sdl, title.c_str());
  return true;
}

bool GetClientRect(TWindowHandle window, int32_t& width, int32_t& height) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  int w = 0, h = 0;
  // Asked of SDL and not read from the record, which holds the size requested.
  SDL_GetWindowSize(rec->sdl, &w, &h);
  width = w;
  height = h;
  return true;
}

bool GetClientOrigin(TWindowHandle window, int32_t& x, int32_t& y) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  int px = 0, py = 0;
  SDL_GetWindowPosition(rec->sdl, &px, &py);
  x = px;
  y = py;
  return true;
}

uint32_t SetWindowStyle(TWindowHandle window, uint32_t style) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return 0;
  uint32_t old = rec->style;
  rec->style = style;
  // For an adopted window only the record changes; its look stays with the host.
  if (rec->own) {
    SDL_SetWindowBordered(rec->sdl, (style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
    if ((style & WS_VISIBLE) && !(old & WS_VISIBLE)) SDL_ShowWindow(rec->sdl);
    if (!(style & WS_VISIBLE) && (old & WS_VISIBLE)) SDL_HideWindow(rec->sdl);
    WatchingDisplay([rec] { Refresh(*rec); });
  }
  return old;
}

uint32_t GetWindowStyle(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  return rec ? rec->style : 0;
}

void AdjustWindowRect(TWindowHandle window, int32_t& left, int32_t& top, int32_t& right,
                      int32_t& bottom, uint32_t style) {
  if (!(style & WS_CAPTION)) return;
  detail::WindowRec* rec = detail::Find(window);
  int t = 0, l = 0, b = 0, r = 0;
  if (!rec || SDL_GetWindowBordersSize(rec->sdl, &t, &l, &b, &r) != 0) return;
  // Grows a client rectangle to the outer one: with a top border of 30 and 4 elsewhere,
  // 100,100,740,580 becomes 96,70,744,584. When the borders are unknown it is left as it was.
  left -= l;
  top -= t;
  right += r;
  bottom += b;
}

bool MoveWindow(TWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  int t = 0, l = 0, b = 0, r = 0;
  if ((rec->style & WS_CAPTION) && SDL_GetWindowBordersSize(rec->sdl, &t, &l, &b, &r) != 0)
    t = l = b = r = 0;
  // The reverse of AdjustWindowRect: with the same borders, an outer place of 96,70 and size of
  // 648 by 514 is recorded as 100,100 and 640 by 480.
  rec->x = x + l;
  rec->y = y + t;
  rec->w = width - l - r;
  rec->h = height - t - b;
  if (rec->own) {
    WatchingDisplay([rec] { Refresh(*rec); });
  }
  return true;
}

// Returns whether the window was visible before, not whether the call worked; an unknown window
// gives false too.
bool ShowWindow(TWindowHandle window, int32_t command) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  bool wasVisible = rec->style & WS_VISIBLE;
  switch (command) {
    case SW_HIDE:
      SDL_HideWindow(rec->sdl);
      rec->style &= ~WS_VISIBLE;
      break;
    case SW_SHOWMINIMIZED:
      SDL_ShowWindow(rec->sdl);
      SDL_MinimizeWindow(rec->sdl);
      rec->style |= WS_VISIBLE;
      break;
    case SW_SHOWNORMAL:
      SDL_ShowWindow(rec->sdl);
      SDL_RestoreWindow(rec->sdl);
      rec->style |= WS_VISIBLE;
      break;
    default:
      SDL_ShowWindow(rec->sdl);
      rec->style |= WS_VISIBLE;
      break;
  }
  // Visibility is one of the conditions for full screen, so Refresh has to run when it flips.
  if (rec->own && wasVisible != static_cast<bool>(rec->style & WS_VISIBLE)) {
    WatchingDisplay([rec] { Refresh(*rec); });
  }
  return wasVisible;
}

bool SetForegroundWindow(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  SDL_RaiseWindow(rec->sdl);
  return true;
}

void UpdateWindow(TWindowHandle) {}

bool IsFullscreen(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  return rec && rec->fullscreen;
}

// The text stays after later successes, and the pointer holds only until the next failure rewrites
// it.
const char* LastError() { return S().lastError.c_str(); }

}  // namespace plat
