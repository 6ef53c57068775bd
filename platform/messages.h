// The message queue of the main thread, as the main loop sees it.
#ifndef BRIMEL_PLATFORM_MESSAGES_H
#define BRIMEL_PLATFORM_MESSAGES_H

#include <cstdint>

#include "brimel.h"

namespace plat {

// Queues a message for a window; callable from any thread. The main thread's
// pump dispatches it to the window's procedure like any other message.
void PostMessage(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam);

// Takes every waiting message off the queue and dispatches it to its
// window's procedure (peek, translate, dispatch until the queue is empty).
void PumpMessages();

// Blocks until a message is waiting.
void WaitMessage();

}  // namespace plat

#endif
