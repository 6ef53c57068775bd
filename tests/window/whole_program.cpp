// A whole program on the engine: opens the window, draws until Escape, a
// close request or a frame limit, and exits through the entry unit's
// shutdown. Arguments: [frames] (0 = until Escape or close) [any]: with a
// second argument the loop runs even without a window, as the demo's does.
#include <cstdlib>

#include "brimel.h"

namespace {
int frameLimit = 0;
int frames = 0;

void OnRender() {
  gOGL->Clear(true, true, false);
  if (frameLimit > 0 && ++frames >= frameLimit) gEng->Quit();
}

void OnMessage(uint32_t msg, uint32_t wParam, int32_t) {
  if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
    gLog->Print("escape");
    gEng->Quit();
  }
  if (msg == WM_CLOSE) gLog->Print("close request");
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) frameLimit = std::atoi(argv[1]);
  bool anyway = argc > 2;
  if (!gWnd->Create("Brimel whole program", false) && !anyway) return 3;
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&OnRender));
  gEng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&OnMessage));
  gLog->Print("ready");
  gEng->MainLoop(60);
  return 0;
}
