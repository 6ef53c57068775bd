// Starts and stops the engine; the tile demo proper replaces this.
#include "brimel.h"

int main() {
  gLog->Print(gEng->Version());
  return 0;
}
