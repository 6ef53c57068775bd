// The engine's base library in the browser: the guards' frame stack. The
// clock and files are the POSIX ones (platform/sdl/posix_files.cpp) over
// Emscripten's in-memory file system.
#include "core/sys_main.h"

namespace guard_detail {
Frame*& Top() {
  thread_local Frame* top = nullptr;
  return top;
}
}  // namespace guard_detail

// A WebAssembly trap (an access out of bounds, an integer division by zero)
// ends the program; nothing in the module can catch it. Guards there turn
// C++ exceptions into failures only.
void InstallFaultHooks() {}
