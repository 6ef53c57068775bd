// Stop requests in the browser: the page asks, through the function it
// finds at Module.brimelRequestStop() (a "Stop" button, a test), and the
// program ends the way it does when its window is closed. A browser sends a
// page no signals; closing the tab ends everything at once.
#include "platform/stop_request.h"

#include <emscripten.h>

#include <atomic>

namespace {

std::atomic<bool> watching{false};
std::atomic<int> requests{0};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int brimel_request_stop() {
  if (!watching.load()) return 0;
  requests.fetch_add(1);
  return 1;
}

namespace plat {

void WatchStopRequests() { watching.store(true); }

void UnwatchStopRequests() { watching.store(false); }

bool TakeStopRequest() {
  int n = requests.load();
  while (n > 0 && !requests.compare_exchange_weak(n, n - 1)) {
  }
  return n > 0;
}

}  // namespace plat
