// An outside program: the handles are ready before main runs.
#include <brimel.h>

#include <cstdio>

int main() {
  std::printf("%s\n", gEng->Version());
  gLog->Print("consumer ran");
  return 0;
}
