#include "platform/stop_request.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/messages.h"

namespace plat {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

std::atomic<bool> requested{false};
// The handler's only way out of signal context: one byte per request, read by
// a thread of ours that may post a message. The write end never blocks.
int wakeRead = -1;
std::atomic<int> wakeWrite{-1};

// Never freed: a request may come in while static objects are destroyed.
struct Watch {
  std::mutex mutex;
  std::atomic<bool> on{false};
  bool taken[kCount] = {};
  struct sigaction previous[kCount] = {};
};

Watch& W() {
  static Watch* watch = new Watch;
  return *watch;
}

void OnStopSignal(int) {
  int saved = errno;
  requested.store(true);
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(wakeWrite.load(), &byte, 1);
  errno = saved;
}

// Posts an empty message per request, so that a main thread asleep in
// WaitMessage comes round to its pump, which reads the flag.
void Waker(int fd) {
  char bytes[16];
  for (;;) {
    ssize_t n = read(fd, bytes, sizeof bytes);
    if (n > 0) {
      PostMessage(nullptr, WM_NULL, 0, 0);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

bool StartWaker() {
  if (wakeRead >= 0) return true;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  wakeRead = fds[0];
  wakeWrite.store(fds[1]);
  std::thread(Waker, fds[0]).detach();
  return true;
}

bool IsDefault(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

}  // namespace

void WatchStopRequests() {
  Watch& w = W();
  if (w.on.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.on.load() || !StartWaker()) return;
  for (int i = 0; i < kCount; ++i) {
    struct sigaction current {};
    w.taken[i] = false;
    if (sigaction(kSignals[i], nullptr, &current) != 0 || !IsDefault(current)) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Other threads' system calls go on; the second request finds the
    // default action again.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    w.taken[i] = sigaction(kSignals[i], &action, &w.previous[i]) == 0;
  }
  w.on.store(true, std::memory_order_release);
}

void UnwatchStopRequests() {
  Watch& w = W();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (!w.on.load()) return;
  for (int i = 0; i < kCount; ++i) {
    if (!w.taken[i]) continue;
    struct sigaction current {};
    // Whatever the program installed since then stays.
    if (sigaction(kSignals[i], nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == OnStopSignal)
      sigaction(kSignals[i], &w.previous[i], nullptr);
    w.taken[i] = false;
  }
  w.on.store(false, std::memory_order_release);
}

bool TakeStopRequest() {
  return requested.load(std::memory_order_relaxed) && requested.exchange(false);
}

}  // namespace plat
