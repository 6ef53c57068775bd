// The message queue of the main thread: Windows' own, as the main loop sees it.
#include "platform/messages.h"

#include <atomic>

#include "platform/win32/window_internal.h"

namespace plat {

namespace {

// The program's main thread runs the static initialisers; the window system
// and the pump name it again when they start.
std::atomic<DWORD> mainThread{::GetCurrentThreadId()};

thread_local const MSG* dispatching = nullptr;

}  // namespace

namespace detail {

DWORD MainThread() { return mainThread.load(); }
void SetMainThread() { mainThread.store(::GetCurrentThreadId()); }
const MSG*& Dispatching() { return dispatching; }

}  // namespace detail

void PostMessage(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam) {
  WPARAM wp = wParam;
  LPARAM lp = lParam;
  if (window) {
    ::PostMessageW(static_cast<HWND>(window), msg, wp, lp);
  } else {
    // A message for no window goes to the main thread's queue, whichever
    // thread posts it (that wakes a main thread waiting for messages).
    ::PostThreadMessageW(detail::MainThread(), msg, wp, lp);
  }
}

void PumpMessages() {
  detail::SetMainThread();
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    // The main loop ends on the engine's quit flag; WM_QUIT itself, like
    // every message for no window, has nobody to go to.
    if (m.message == WM_QUIT) continue;
    ::TranslateMessage(&m);
    detail::Dispatching() = &m;
    ::DispatchMessageW(&m);
    detail::Dispatching() = nullptr;
  }
}

void WaitMessage() {
  detail::SetMainThread();
  // Returns at once while a message is waiting, also one the pump has seen
  // without taking it.
  ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace plat
