// The message queue of the main thread, as the main loop sees it.
#ifndef BRIMEL_PLATFORM_MESSAGES_H
#define BRIMEL_PLATFORM_MESSAGES_H

namespace plat {

// Takes every waiting message off the queue and dispatches it to its
// window's procedure (peek, translate, dispatch until the queue is empty).
void PumpMessages();

// Blocks until a message is waiting.
void WaitMessage();

}  // namespace plat

#endif
