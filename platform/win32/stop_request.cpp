#include "platform/stop_request.h"

#include <atomic>
#include <mutex>

#include "platform/win32/win32.h"

namespace plat {

namespace {

std::atomic<bool> requested{false};
// Watching, and no request taken in since the watch began.
std::atomic<bool> armed{false};
// The thread that watches: the main thread, woken with a message.
std::atomic<DWORD> wakeThread{0};

// Never freed: a request may come in while static objects are destroyed.
struct Watch {
  std::mutex mutex;
  bool on = false;
  bool installed = false;
};

Watch& W() {
  static Watch* watch = new Watch;
  return *watch;
}

// Runs on a thread the system starts for each console event. Handlers are
// asked newest first; one that declines passes the event on, in the end to
// the system's own, which ends the process.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // The first request is the program's; after it, the next one finds the
  // default again.
  if (!armed.exchange(false)) return FALSE;
  requested.store(true);
  // An empty message gets a main thread asleep in WaitMessage round to its
  // pump, which reads the flag.
  ::PostThreadMessageW(wakeThread.load(), WM_NULL, 0, 0);
  if (event == CTRL_CLOSE_EVENT) {
    // The system ends the process as soon as a handler of the console's
    // close returns: stay until the program has ended itself (the system
    // still ends it after its own time limit).
    ::Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

void WatchStopRequests() {
  Watch& w = W();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.on) return;
  // Our handler stays installed once it is: an unwatched one declines, which
  // hands the events back to whatever came before it, without touching the
  // system's list again while an event may be going through it.
  if (!w.installed) w.installed = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
  if (!w.installed) return;
  wakeThread.store(::GetCurrentThreadId());
  // The wake-up message needs the thread's queue to exist.
  MSG m;
  ::PeekMessageW(&m, nullptr, WM_NULL, WM_NULL, PM_NOREMOVE);
  w.on = true;
  armed.store(true);
}

void UnwatchStopRequests() {
  Watch& w = W();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (!w.on) return;
  armed.store(false);
  w.on = false;
}

bool TakeStopRequest() {
  return requested.load(std::memory_order_relaxed) && requested.exchange(false);
}

}  // namespace plat
