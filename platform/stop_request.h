// Interrupt and termination requests (SIGINT, SIGTERM: Ctrl+C, `kill`,
// `timeout`, a service manager) as a flag the main thread reads between
// frames, so that a program ends the way it does when its window is closed
// instead of dying mid-frame or, worse, not at all.
//
// Only signals whose action is still the default are taken over: a program
// (or the shell that started it) that ignores or handles them keeps its own
// choice. The first request is the program's to answer; its handler then
// reverts to the default action, so a second request ends a program that did
// not.
//
// On Windows the requests are the console's Ctrl+C, Ctrl+Break and close
// (Wine turns SIGINT into Ctrl+C; SIGTERM ends a Windows program there
// outright). The console asks its handlers newest first: one the program
// installed before the watch began is asked after ours.
#ifndef BRIMEL_PLATFORM_STOP_REQUEST_H
#define BRIMEL_PLATFORM_STOP_REQUEST_H

namespace plat {

// Takes the two signals over (see above). A request wakes a main thread
// blocked in WaitMessage. Idempotent; callable while watching already.
void WatchStopRequests();
// Gives the signals back their former action (a request already taken in
// stays pending).
void UnwatchStopRequests();
// True once for each request that arrived while watching.
bool TakeStopRequest();

}  // namespace plat

#endif
