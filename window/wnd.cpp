#include "window/wnd.h"

// Placeholder until the window system lands: no window can be made.
TWnd::TWnd() = default;
TWnd::~TWnd() {
  if (Registry.Wnd == this) Registry.Wnd = nullptr;
}
bool TWnd::Create(const char*, bool) { return false; }
bool TWnd::Attach(TWindowHandle) { return false; }
TWindowHandle TWnd::Handle() { return handle_; }
void TWnd::SetCaption(const char*) {}
int32_t TWnd::Width() { return 0; }
int32_t TWnd::Height() { return 0; }
bool TWnd::SetMode(bool, int32_t, int32_t, int32_t, int32_t) { return false; }
void TWnd::Minimize(bool) {}
bool TWnd::Active() { return active_; }
void TWnd::ApplyMode() {}
