// What the browser backend's units share: handing the main thread back to
// the browser, which is where input arrives, frames are shown and timers run.
#ifndef BRIMEL_PLATFORM_WEB_WEB_H
#define BRIMEL_PLATFORM_WEB_WEB_H

namespace plat::web {

// Lets the browser run its event loop once (input callbacks, presenting the
// frame drawn, messages from workers) and returns. The program's stack is
// kept meanwhile (the build unwinds and rewinds it), so a call from deep
// inside the main loop is fine. Main thread only.
void Yield();

// Whether Yield ran since the last call of this (true the first time).
bool YieldedSinceLastPump();

// Yields for about `ms` milliseconds.
void Sleep(int ms);

}  // namespace plat::web

#endif
