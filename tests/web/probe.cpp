// A small program for the web suite, written against the public header as
// any program is: it logs every message its procedure gets, one line each
// ("msg <id> <wParam> <lParam>"), draws a frame a step, and ends on Escape.
#include <GL/gl.h>

#include <cstdio>

#include "brimel.h"

namespace {

void OnMessage(uint32_t msg, uint32_t wParam, int32_t lParam) {
  switch (msg) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
    case WM_SYSCHAR: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_MOUSEWHEEL: {
      char line[64];
      std::snprintf(line, sizeof line, "msg %u %u %d", msg, wParam, lParam);
      gLog->Print(line);
      break;
    }
    default: break;
  }
  if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) gEng->Quit();
}

void Render() {
  glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
  gOGL->Clear(true, true, false);
}

}  // namespace

int main() {
  gWnd->Create("probe", false);
  gEng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&OnMessage));
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&Render));
  gEng->MainLoop(30);
  return 0;
}
