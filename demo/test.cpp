// The tile demo: random tiles of "pattern.bmp" over a 640x480 window, the
// frame rate in the title and the log once a second, Escape to end.
#include "brimel.h"
#include "demo/tiles.h"

int main() {
  demo::Setup();
  gEng->MainLoop(1);
  return 0;
}
