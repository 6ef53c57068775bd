// Start-up probe: an engine program that prints the monotonic time (ns) right
// after its first frame was presented, then ends. With a picture's file name
// it loads that picture as a texture before its first frame, as a game does.
#include <time.h>

#include <cstdio>

#include "brimel.h"

namespace {
int frames = 0;
void Render() {
  if (++frames == 2) {  // the first frame's swap is done
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    std::fflush(stdout);
    gEng->Quit();
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (!gWnd->Create("startup", false)) return 1;
  if (argc > 1 && gTex->Load(argv[1], false, false, 0) == 0) return 1;
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&Render));
  gEng->MainLoop(60);
  return 0;
}
