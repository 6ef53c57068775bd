#include "platform/window.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/cp1251.h"
#include "platform/display.h"
#include "platform/messages.h"
#include "platform/win32/keys.h"
#include "platform/win32/window_internal.h"

// The module this code is linked into (the program, or the engine's DLL).
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace plat {

namespace {

constexpr wchar_t kClassName[] = L"Brimel window";

// The contract's style bits (Windows' own values).
constexpr uint32_t kVisible = WS_VISIBLE;
constexpr uint32_t kCaption = WS_CAPTION;
constexpr uint32_t kTopmost = WS_EX_TOPMOST;
constexpr WPARAM kMouseButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2;

// Allocated once and never freed: programs tear the engine down from static
// destructors, which may run after this unit's own statics would be gone.
struct State {
  std::vector<std::unique_ptr<detail::WindowRec>> windows;
  // Adopted windows forgotten while another procedure sat on top of ours:
  // ours stays in their chain and keeps passing everything to the host's.
  std::vector<std::pair<HWND, WNDPROC>> orphans;
  std::string lastError;
  bool releaseRequested = false;
  bool classRegistered = false;
};

State& S() {
  static State* state = new State;
  return *state;
}

std::atomic<bool> videoUp{false};

// The window procedure of every window of the window system (the class's,
// and the one put over an adopted window's own).
LRESULT CALLBACK WindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

void Fail(std::string what) { S().lastError = std::move(what); }

// `call` and the system's text for the last error.
void FailSystem(const char* call) {
  DWORD code = ::GetLastError();
  std::string text = std::string(call) + " failed";
  wchar_t* message = nullptr;
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  if (n && message) {
    while (n && (message[n - 1] == L'\r' || message[n - 1] == L'\n' || message[n - 1] == L' '))
      --n;
    int bytes = ::WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(n), nullptr, 0,
                                      nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(n), utf8.data(), bytes, nullptr,
                          nullptr);
    text += ": " + utf8;
  } else {
    text += " (error " + std::to_string(code) + ")";
  }
  if (message) ::LocalFree(message);
  Fail(std::move(text));
}

HWND Hwnd(TWindowHandle window) { return static_cast<HWND>(window); }

// The Windows style of a window of the contract's style. Captioned windows
// get the window menu's close and minimise boxes, as a window manager gives
// them on X; both kinds stay pop-ups, which the system places exactly where
// they are put, larger than the screen too.
DWORD Win32Style(uint32_t style) {
  DWORD ws = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (style & kCaption) ws |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  return ws;
}

DWORD Win32ExStyle(uint32_t exStyle) { return (exStyle & kTopmost) ? WS_EX_TOPMOST : 0; }

// ---------------------------------------------------------------------------
// Messages into the procedure chain
// ---------------------------------------------------------------------------

// A message on its way through a window's procedure chain: the engine reads
// 32-bit parameters (and a key or character of its own code), while the
// system's default procedure and a host's own procedure must get the
// message as the system gave it.
struct Delivery {
  HWND hwnd;
  UINT msg;      // as the engine reads it
  UINT sysMsg;   // as the system gave it
  WPARAM wp;
  LPARAM lp;
  uint32_t wParam;
  int32_t lParam;
  bool replay;  // a held notice: the system's and the host's procedures had it already
  Delivery* outer;
};

thread_local Delivery* delivering = nullptr;

Delivery* CurrentDelivery(HWND hwnd, uint32_t msg, uint32_t wParam, int32_t lParam) {
  for (Delivery* d = delivering; d; d = d->outer)
    if (d->hwnd == hwnd && d->msg == msg && d->wParam == wParam && d->lParam == lParam) return d;
  return nullptr;
}

int32_t Deliver(detail::WindowRec& rec, UINT msg, UINT sysMsg, WPARAM wp, LPARAM lp,
                uint32_t wParam, int32_t lParam, bool replay) {
  Delivery d{rec.hwnd, msg, sysMsg, wp, lp, wParam, lParam, replay, delivering};
  struct Restore {
    Delivery* outer;
    ~Restore() { delivering = outer; }
  } restore{delivering};
  delivering = &d;
  WndProc proc = rec.proc;  // it may destroy the window, and the record with it
  return proc(rec.hwnd, msg, wParam, lParam);
}

// Notifications that the system sends in the middle of other calls (showing,
// placing, a mode switch, another program taking the focus). The engine gets
// them from its pump, as it gets every other message.
bool IsNotice(UINT msg) {
  return msg == WM_ACTIVATEAPP || msg == WM_SIZE || msg == WM_MOVE || msg == WM_DISPLAYCHANGE;
}

// The message posted to a window that holds a notice.
UINT NoticeMessage() {
  static const UINT id = ::RegisterWindowMessageW(L"Brimel held notice");
  return id;
}

// The messages the engine's procedures see: the ones the window system of
// every platform produces (input, activation, size and place, close, destroy,
// display changes, the music player's notice) and the program's own.
bool ForEngine(UINT msg, bool queued) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_ACTIVATEAPP:
    case WM_SIZE:
    case WM_MOVE:
    case WM_CLOSE:
    case WM_DESTROY:
    case WM_DISPLAYCHANGE:
    case MM_MCINOTIFY:
      return true;
    case WM_NULL:
      return queued;  // posted by the program; the system's own are liveness checks
    default:
      return msg >= WM_USER && msg < 0xC000;
  }
}

// The message as the engine reads it; false when the engine gets nothing
// of it.
bool Translate(UINT& msg, WPARAM wp, LPARAM lp, uint32_t& wParam, int32_t& lParam) {
  wParam = static_cast<uint32_t>(wp);
  lParam = static_cast<int32_t>(lp);
  switch (msg) {
    case WM_KEYUP:
      // Letting go of Alt (without Ctrl, which makes it AltGr) ends a system
      // key sequence, also after another key went down meanwhile, where the
      // system reports an ordinary release.
      if (wParam == VK_MENU && !(::GetKeyState(VK_CONTROL) & 0x8000)) msg = WM_SYSKEYUP;
      [[fallthrough]];
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Text sent as keys (an input method's, or SendInput's) is no key
      // press: only its characters reach the engine.
      if (wParam == VK_PACKET) return false;
      wParam = UsKeyCode(wParam, static_cast<uint32_t>(lParam));
      break;
    case WM_CHAR:
    case WM_SYSCHAR: {
      // One UTF-16 unit a message; a character beyond them comes in two
      // halves and is one '?' in Windows-1251, as any other it lacks.
      uint32_t unit = wParam & 0xFFFFu;
      if (unit >= 0xD800 && unit < 0xDC00) return false;
      wParam = (unit >= 0xDC00 && unit < 0xE000) ? '?' : UnicodeToCp1251(unit);
      break;
    }
    default:
      break;
  }
  return true;
}

// The system's default procedure, or the host's own for an adopted window.
LRESULT PassOn(const detail::WindowRec& rec, UINT msg, WPARAM wp, LPARAM lp) {
  return rec.own ? ::DefWindowProcW(rec.hwnd, msg, wp, lp)
                 : ::CallWindowProcW(rec.hostProc, rec.hwnd, msg, wp, lp);
}

// The former procedure of an adopted window: everything goes on to the
// host's own procedure, except a close request, which leaves the host's
// window alone (it is the host's to close).
int32_t HostWindowProc(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam) {
  if (msg == WM_CLOSE) return 0;
  detail::WindowRec* rec = detail::Find(window);
  if (!rec || rec->own) return 0;
  WPARAM wp = wParam;
  LPARAM lp = lParam;
  UINT sysMsg = msg;
  if (Delivery* d = CurrentDelivery(rec->hwnd, msg, wParam, lParam)) {
    if (d->replay) return 0;
    sysMsg = d->sysMsg;
    wp = d->wp;
    lp = d->lp;
  }
  return static_cast<int32_t>(::CallWindowProcW(rec->hostProc, rec->hwnd, sysMsg, wp, lp));
}

// ---------------------------------------------------------------------------
// Window records
// ---------------------------------------------------------------------------

void MaybeCloseWindowSystem();

// Drops a window's record; an adopted window gets its host's procedure back.
void Forget(HWND hwnd) {
  State& s = S();
  auto it = std::find_if(s.windows.begin(), s.windows.end(),
                         [hwnd](auto& w) { return w->hwnd == hwnd; });
  if (it == s.windows.end()) return;
  std::unique_ptr<detail::WindowRec> gone = std::move(*it);
  s.windows.erase(it);
  if (!gone->own && ::IsWindow(hwnd)) {
    LONG_PTR current = ::GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
    if (current == reinterpret_cast<LONG_PTR>(&WindowProcW))
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gone->hostProc));
    else
      s.orphans.emplace_back(hwnd, gone->hostProc);
  }
  if (gone->fullscreen) detail::RefreshFullscreen();  // the desktop's mode comes back
  MaybeCloseWindowSystem();
}

void MaybeCloseWindowSystem() {
  State& s = S();
  if (!videoUp.load() || !s.releaseRequested) return;
  if (std::any_of(s.windows.begin(), s.windows.end(), [](auto& w) { return w->own; })) return;
  detail::UseFullscreenMode(false);
  if (s.classRegistered && ::UnregisterClassW(kClassName, detail::Module()))
    s.classRegistered = false;
  s.releaseRequested = false;
  videoUp.store(false);
}

// Wine gives a window's GL drawable the window's new size only at the next
// buffer swap, so a frame drawn right after a resize would land on the old
// size (for a new main window, sized after its context was made, on a 1 x 1
// drawable). One swap on the window's current context straight after the
// resize lets the drawable follow; on Windows it only presents the back
// buffer once more.
void SettleDrawable(HWND hwnd) {
  HDC dc = ::wglGetCurrentDC();
  if (dc && ::WindowFromDC(dc) == hwnd) ::SwapBuffers(dc);
}

// Places a window's outer rectangle (also while it is minimised, where the
// system would move its icon instead) and, with `after`, its place in the
// stacking order.
void PlaceAt(HWND hwnd, int32_t x, int32_t y, int32_t w, int32_t h, HWND after) {
  w = std::max(1, w);
  h = std::max(1, h);
  if (::IsIconic(hwnd)) {
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    if (::GetWindowPlacement(hwnd, &p)) {
      p.rcNormalPosition = {x, y, x + w, y + h};
      p.showCmd = SW_SHOWMINNOACTIVE;
      ::SetWindowPlacement(hwnd, &p);
    }
    if (after)
      ::SetWindowPos(hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  RECT before{};
  ::GetClientRect(hwnd, &before);
  UINT flags = SWP_NOACTIVATE | SWP_NOOWNERZORDER | (after ? 0u : SWP_NOZORDER);
  ::SetWindowPos(hwnd, after, x, y, w, h, flags);
  RECT now{};
  ::GetClientRect(hwnd, &now);
  if (now.right != before.right || now.bottom != before.bottom) SettleDrawable(hwnd);
}

LRESULT CALLBACK WindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Only the pump's own dispatch of a queued message reaches here with it
  // marked; whatever the procedures send meanwhile is a sent message.
  const MSG* queuedMsg = detail::Dispatching();
  detail::Dispatching() = nullptr;
  bool queued = queuedMsg && queuedMsg->hwnd == hwnd && queuedMsg->message == msg &&
                queuedMsg->wParam == wp && queuedMsg->lParam == lp;

  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    if (auto* made = static_cast<detail::WindowRec*>(create->lpCreateParams)) made->hwnd = hwnd;
  }
  detail::WindowRec* rec = detail::Find(hwnd);
  if (!rec) {
    State& s = S();
    auto orphan = std::find_if(s.orphans.begin(), s.orphans.end(),
                               [hwnd](auto& o) { return o.first == hwnd; });
    if (orphan == s.orphans.end()) return ::DefWindowProcW(hwnd, msg, wp, lp);
    WNDPROC host = orphan->second;
    if (msg == WM_NCDESTROY) s.orphans.erase(orphan);
    return ::CallWindowProcW(host, hwnd, msg, wp, lp);
  }

  switch (msg) {
    case WM_NCDESTROY: {
      LRESULT result = PassOn(*rec, msg, wp, lp);
      Forget(hwnd);
      return result;
    }
    case WM_SYSCOMMAND:
      // Alt, F10 and Alt with a key never open the window menu: the keys
      // stay the program's, as they are on X.
      if ((wp & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_WINDOWPOSCHANGED:
      if (rec->own && !rec->fullscreen && !::IsIconic(hwnd)) {
        RECT r;
        if (::GetWindowRect(hwnd, &r)) {
          rec->x = r.left;
          rec->y = r.top;
          rec->w = r.right - r.left;
          rec->h = r.bottom - r.top;
        }
      }
      break;
    case WM_SIZE:
      if (wp != SIZE_MINIMIZED) {
        rec->clientW = LOWORD(lp);
        rec->clientH = HIWORD(lp);
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      // A button pressed in the window reports its release there too, also
      // when the mouse has left the window by then (as X does).
      if (rec->own) ::SetCapture(hwnd);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      if (rec->own && !(wp & kMouseButtons) && ::GetCapture() == hwnd) ::ReleaseCapture();
      break;
    default:
      break;
  }

  if (msg == NoticeMessage() && msg != 0) {
    if (rec->notices.empty()) return 0;
    detail::Notice n = rec->notices.front();
    rec->notices.pop_front();
    Deliver(*rec, n.msg, n.msg, n.wParam, n.lParam, n.wParam, n.lParam, true);
    return 0;
  }
  if (ForEngine(msg, queued)) {
    if (IsNotice(msg) && !queued && NoticeMessage() != 0) {
      // A window on its way out hears no more of them.
      if (!rec->destroying) {
        rec->notices.push_back({msg, static_cast<uint32_t>(wp), static_cast<int32_t>(lp)});
        ::PostMessageW(hwnd, NoticeMessage(), 0, 0);
      }
      return PassOn(*rec, msg, wp, lp);
    }
    UINT engineMsg = msg;
    uint32_t wParam;
    int32_t lParam;
    if (Translate(engineMsg, wp, lp, wParam, lParam))
      return Deliver(*rec, engineMsg, msg, wp, lp, wParam, lParam, false);
  }
  return PassOn(*rec, msg, wp, lp);
}

}  // namespace

namespace detail {

WindowRec* Find(TWindowHandle window) {
  if (!window) return nullptr;
  for (auto& w : S().windows)
    if (w->hwnd == window) return w.get();
  return nullptr;
}

std::vector<WindowRec*> AllWindows() {
  std::vector<WindowRec*> all;
  for (auto& w : S().windows) all.push_back(w.get());
  return all;
}

bool VideoReady() { return videoUp.load(); }

HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

std::wstring Cp1251ToWide(const char* text) {
  std::wstring out;
  if (!text) return out;
  for (const char* p = text; *p; ++p) {
    uint32_t cp = Cp1251ToUnicode(static_cast<uint8_t>(*p));
    out += static_cast<wchar_t>(cp ? cp : 0xFFFD);
  }
  return out;
}

void RefreshFullscreen() {
  int32_t fw = 0, fh = 0;
  bool fsMode = FullscreenMode(fw, fh);
  WindowRec* target = nullptr;
  for (WindowRec* r : AllWindows()) {
    if (!r->own || r->destroying) continue;
    if (fsMode && (r->style & kVisible) && !(r->style & kCaption) && r->x == 0 && r->y == 0 &&
        r->w == fw && r->h == fh) {
      target = r;
      break;
    }
  }
  UseFullscreenMode(target != nullptr);
  // Placing sends messages: read the records afresh for each window.
  for (WindowRec* listed : AllWindows()) {
    HWND hwnd = listed->hwnd;
    WindowRec* r = Find(hwnd);
    if (!r || !r->own || r->destroying) continue;
    if (r == target) {
      if (!r->fullscreen) {
        r->fullscreen = true;
        PlaceAt(hwnd, 0, 0, fw, fh, HWND_TOPMOST);
      }
    } else if (r->fullscreen) {
      r->fullscreen = false;
      PlaceAt(hwnd, r->x, r->y, r->w, r->h,
              (r->exStyle & kTopmost) ? HWND_TOPMOST : HWND_NOTOPMOST);
    }
  }
}

}  // namespace detail

bool InitWindowSystem() {
  State& s = S();
  s.releaseRequested = false;
  detail::SetMainThread();
  if (detail::VideoReady()) return true;
  if (!s.classRegistered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;  // one device context for the window's life, as GL wants
    wc.lpfnWndProc = WindowProcW;
    wc.hInstance = detail::Module();
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      FailSystem("RegisterClassExW");
      return false;
    }
    s.classRegistered = true;
  }
  // Without a display (Wine with no X server) the class registers but no
  // window can be made: find that out here, before the first real window.
  HWND probe = ::CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 detail::Module(), nullptr);
  if (!probe) {
    Fail("no display (no window can be created)");
    if (::UnregisterClassW(kClassName, detail::Module())) s.classRegistered = false;
    return false;
  }
  ::DestroyWindow(probe);
  videoUp.store(true);
  return true;
}

const char* VideoDriver() { return detail::VideoReady() ? "windows" : ""; }

void ReleaseWindowSystem() {
  State& s = S();
  s.releaseRequested = true;
  // Hosts get their windows back as they were: their own procedure alone.
  std::vector<HWND> adopted;
  for (auto& w : s.windows)
    if (!w->own) adopted.push_back(w->hwnd);
  for (HWND hwnd : adopted) Forget(hwnd);
  MaybeCloseWindowSystem();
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
  auto made = std::make_unique<detail::WindowRec>();
  detail::WindowRec* rec = made.get();
  rec->proc = proc ? proc : DefWindowProc;
  rec->own = true;
  rec->style = style & ~kVisible;
  rec->exStyle = exStyle;
  rec->x = x;
  rec->y = y;
  rec->w = std::max(1, width);
  rec->h = std::max(1, height);
  rec->format = pixelFormat;
  // The record is there before the window, so the messages of its creation
  // find it.
  S().windows.push_back(std::move(made));
  std::wstring title = detail::Cp1251ToWide(caption ? caption : "");
  HWND hwnd = ::CreateWindowExW(Win32ExStyle(exStyle), kClassName, title.c_str(),
                                Win32Style(rec->style), x, y, rec->w, rec->h, nullptr, nullptr,
                                detail::Module(), rec);
  if (!hwnd) {
    FailSystem("CreateWindowExW");
    auto& ws = S().windows;
    ws.erase(std::find_if(ws.begin(), ws.end(), [rec](auto& w) { return w.get() == rec; }));
    return nullptr;
  }
  RECT client;
  if (::GetClientRect(hwnd, &client)) {
    rec->clientW = client.right;
    rec->clientH = client.bottom;
  }
  if (style & kVisible) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

bool DestroyWindow(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec || rec->destroying) return false;
  rec->destroying = true;
  HWND hwnd = rec->hwnd;
  if (rec->own) {
    // WM_DESTROY reaches the procedure from inside; the record goes with
    // WM_NCDESTROY, and the queue drops the window's messages.
    if (!::DestroyWindow(hwnd)) {
      FailSystem("DestroyWindow");
      if (detail::WindowRec* still = detail::Find(window)) still->destroying = false;
      return false;
    }
    return true;
  }
  // An adopted window is only forgotten: its owner destroys it.
  rec->proc(window, WM_DESTROY, 0, 0);
  Forget(hwnd);
  return true;
}

bool IsWindow(TWindowHandle window) { return detail::Find(window) != nullptr; }

WndProc SetWindowProc(TWindowHandle window, WndProc proc) {
  if (!window || !proc) return nullptr;
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) {
    if (!InitWindowSystem()) return nullptr;
    HWND hwnd = Hwnd(window);
    DWORD process = 0;
    if (!::IsWindow(hwnd) || !::GetWindowThreadProcessId(hwnd, &process) ||
        process != ::GetCurrentProcessId()) {
      Fail("not a window");
      return nullptr;
    }
    auto adopted = std::make_unique<detail::WindowRec>();
    adopted->hwnd = hwnd;
    adopted->own = false;
    adopted->proc = HostWindowProc;
    LONG_PTR ws = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    adopted->style = ((ws & WS_CAPTION) == WS_CAPTION ? kCaption : 0) |
                     ((ws & WS_VISIBLE) ? kVisible : 0);
    adopted->exStyle = (::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) ? kTopmost : 0;
    RECT r;
    if (::GetWindowRect(hwnd, &r)) {
      adopted->x = r.left;
      adopted->y = r.top;
      adopted->w = r.right - r.left;
      adopted->h = r.bottom - r.top;
    }
    if (::GetClientRect(hwnd, &r)) {
      adopted->clientW = r.right;
      adopted->clientH = r.bottom;
    }
    adopted->format = 0;  // the host chose it; SetPixelFormat checks it
    State& s = S();
    auto orphan = std::find_if(s.orphans.begin(), s.orphans.end(),
                               [hwnd](auto& o) { return o.first == hwnd; });
    if (orphan != s.orphans.end()) {
      // Ours is still in the window's chain from an earlier adoption.
      adopted->hostProc = orphan->second;
      s.orphans.erase(orphan);
    } else {
      ::SetLastError(0);
      adopted->hostProc = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcW)));
      if (!adopted->hostProc) {
        FailSystem("SetWindowLongPtrW");
        return nullptr;
      }
    }
    rec = adopted.get();
    s.windows.push_back(std::move(adopted));
  }
  WndProc old = rec->proc;
  rec->proc = proc;
  return old;
}

int32_t DefWindowProc(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam) {
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4) {
        PostMessage(window, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    default:
      break;
  }
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return 0;
  WPARAM wp = wParam;
  LPARAM lp = lParam;
  UINT sysMsg = msg;
  if (Delivery* d = CurrentDelivery(rec->hwnd, msg, wParam, lParam)) {
    if (d->replay) return 0;
    sysMsg = d->sysMsg;
    wp = d->wp;
    lp = d->lp;
  }
  return static_cast<int32_t>(::DefWindowProcW(rec->hwnd, sysMsg, wp, lp));
}

int32_t SendMessage(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return 0;
  return rec->proc(window, msg, wParam, lParam);
}

void PostQuitMessage(int32_t exitCode) {
  if (::GetCurrentThreadId() == detail::MainThread())
    ::PostQuitMessage(exitCode);
  else
    PostMessage(nullptr, WM_QUIT, static_cast<uint32_t>(exitCode), 0);
}

bool SetWindowText(TWindowHandle window, const char* text) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  std::wstring title = detail::Cp1251ToWide(text ? text : "");
  return ::SetWindowTextW(rec->hwnd, title.c_str()) != 0;
}

bool GetClientRect(TWindowHandle window, int32_t& width, int32_t& height) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  // A minimised window keeps the size it is shown at.
  if (::IsIconic(rec->hwnd)) {
    width = rec->clientW;
    height = rec->clientH;
    return true;
  }
  RECT r;
  if (!::GetClientRect(rec->hwnd, &r)) return false;
  width = r.right;
  height = r.bottom;
  return true;
}

bool GetClientOrigin(TWindowHandle window, int32_t& x, int32_t& y) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  POINT p{0, 0};
  if (!::ClientToScreen(rec->hwnd, &p)) return false;
  x = p.x;
  y = p.y;
  return true;
}

uint32_t SetWindowStyle(TWindowHandle window, uint32_t style) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return 0;
  uint32_t old = rec->style;
  rec->style = style;
  if (rec->own) {
    HWND hwnd = rec->hwnd;
    // The state bits (shown, minimised) stay the system's.
    LONG_PTR current = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    LONG_PTR state = current & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED);
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(Win32Style(style)) | state);
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                       SWP_NOOWNERZORDER);
    if ((style & kVisible) != (old & kVisible)) ::ShowWindow(hwnd, (style & kVisible) ? SW_SHOW : SW_HIDE);
    detail::RefreshFullscreen();
  }
  return old;
}

uint32_t GetWindowStyle(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  return rec ? rec->style : 0;
}

void AdjustWindowRect(TWindowHandle window, int32_t& left, int32_t& top, int32_t& right,
                      int32_t& bottom, uint32_t style) {
  if (!(style & kCaption)) return;
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return;
  DWORD ws = Win32Style(style);
  DWORD ex = Win32ExStyle(rec->exStyle);
  if (!rec->own) {
    // A host's window has a frame of its own making.
    ws = static_cast<DWORD>(::GetWindowLongPtrW(rec->hwnd, GWL_STYLE));
    ex = static_cast<DWORD>(::GetWindowLongPtrW(rec->hwnd, GWL_EXSTYLE));
  }
  RECT r{left, top, right, bottom};
  if (!::AdjustWindowRectEx(&r, ws, FALSE, ex)) return;
  left = r.left;
  top = r.top;
  right = r.right;
  bottom = r.bottom;
}

bool MoveWindow(TWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  rec->x = x;
  rec->y = y;
  rec->w = width;
  rec->h = height;
  if (rec->own) {
    HWND hwnd = rec->hwnd;
    if (!rec->fullscreen) PlaceAt(hwnd, x, y, width, height, nullptr);
    detail::RefreshFullscreen();
  }
  return true;
}

bool ShowWindow(TWindowHandle window, int32_t command) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  HWND hwnd = rec->hwnd;
  bool wasVisible = rec->style & kVisible;
  if (command == SW_HIDE) rec->style &= ~kVisible;
  else rec->style |= kVisible;
  bool own = rec->own;
  // Minimising hands the focus on, as a window manager does; showing it
  // minimised would keep it and come straight back to the program.
  ::ShowWindow(hwnd, command == SW_SHOWMINIMIZED ? SW_MINIMIZE : command);
  if (own && wasVisible != (command != SW_HIDE)) detail::RefreshFullscreen();
  return wasVisible;
}

bool SetForegroundWindow(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  if (!rec) return false;
  ::SetForegroundWindow(rec->hwnd);
  return true;
}

void UpdateWindow(TWindowHandle window) {
  if (detail::WindowRec* rec = detail::Find(window)) ::UpdateWindow(rec->hwnd);
}

bool IsFullscreen(TWindowHandle window) {
  detail::WindowRec* rec = detail::Find(window);
  return rec && rec->fullscreen;
}

const char* LastError() { return S().lastError.c_str(); }

}  // namespace plat
