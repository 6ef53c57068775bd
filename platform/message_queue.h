// The main thread's message queue where the system has none of its own (SDL,
// the browser): messages for the engine's windows in arrival order, posted
// from any thread and dispatched by the backend's pump. With the
// mouse-message helpers both such backends build their messages with.
#ifndef BRIMEL_PLATFORM_MESSAGE_QUEUE_H
#define BRIMEL_PLATFORM_MESSAGE_QUEUE_H

#include <chrono>
#include <cstdint>

#include "brimel.h"

namespace plat::queue {

struct Message {
  TWindowHandle window;
  uint32_t id;
  uint32_t wParam;
  int32_t lParam;
};

void Push(TWindowHandle window, uint32_t id, uint32_t wParam, int32_t lParam);
// The oldest message; false when none is waiting.
bool Take(Message& m);
bool Empty();
// Drops the messages queued for a window that is going away.
void DropFor(TWindowHandle window);
// Waits until a message is queued or the time is up.
void WaitFor(std::chrono::milliseconds timeout);

}  // namespace plat::queue

namespace plat {

// The key and button state bits of mouse messages (wParam).
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;
constexpr uint32_t MK_XBUTTON1 = 0x0020;
constexpr uint32_t MK_XBUTTON2 = 0x0040;

// Two 16-bit halves in one parameter, low first (positions, sizes).
constexpr int32_t MakeLong(int32_t lo, int32_t hi) {
  return static_cast<int32_t>((static_cast<uint32_t>(lo) & 0xFFFFu) |
                              ((static_cast<uint32_t>(hi) & 0xFFFFu) << 16));
}

}  // namespace plat

#endif
