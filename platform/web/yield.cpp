#include <emscripten.h>

#include "platform/web/web.h"

namespace {

// A message to ourselves resumes on the browser's next task: unlike a zero
// time-out it is not clamped to 4 ms once time-outs nest, so a loop that
// yields once a frame is not held to 250 frames a second.
EM_ASYNC_JS(void, brimel_yield_task, (), {
  await new Promise((resume) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { channel.port1.close(); resume(); };
    channel.port2.postMessage(0);
  });
});

bool yielded = true;

}  // namespace

namespace plat::web {

void Yield() {
  brimel_yield_task();
  yielded = true;
}

bool YieldedSinceLastPump() {
  bool was = yielded;
  yielded = false;
  return was;
}

void Sleep(int ms) {
  emscripten_sleep(ms > 0 ? static_cast<unsigned>(ms) : 0u);
  yielded = true;
}

}  // namespace plat::web
