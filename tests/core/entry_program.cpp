// A program on the entry unit: the handles are there when main starts.
//   (no argument)  prints one line and returns
//   exit           prints one line and leaves through exit()
//   marker         finds the exported marker routine and calls it
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brimel.h"

int main(int argc, char** argv) {
  if (!gEng || !gLog || !gWnd || !gOGL || !gInp || !gVBO || !gTex || !gVFP || !gSnd || !gVec) return 10;
  gLog->Print("program body");
  if (argc > 1 && std::strcmp(argv[1], "exit") == 0) std::exit(3);
  if (argc > 1 && std::strcmp(argv[1], "marker") == 0) {
    void* routine = dlsym(RTLD_DEFAULT, "\r\n\r\n<<< Based on Brimel >>>\r\n\r\n");
    if (!routine) return 11;
    reinterpret_cast<void (*)()>(routine)();
    std::puts("marker returned");
  }
  return 0;
}
