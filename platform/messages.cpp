#include "platform/messages.h"

#include <thread>

namespace plat {

// Placeholder until the window system lands: there are no windows, hence no
// messages.
void PostMessage(TWindowHandle, uint32_t, uint32_t, int32_t) {}
void PumpMessages() {}
void WaitMessage() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

}  // namespace plat
