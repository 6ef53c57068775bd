// The entry unit: fills the ten handles before main() runs and releases them
// after it returns; with its system part (platform/<backend>/entry.cpp) it
// carries the marker every program built on the engine exports. Programs link
// it (Brimel::entry).
//
// The program's main is wrapped at link time (--wrap=main), so the engine
// starts after every static object of the program and of the engine library
// is constructed, and ends before any of them is destroyed. A constructor of
// a static object of our own would run at a point fixed by the link order,
// possibly before globals the subsystems' constructors use.
#include <cstdlib>

#include "brimel.h"
#include "platform/entry.h"

IEng* gEng = nullptr;
ILog* gLog = nullptr;
IWnd* gWnd = nullptr;
IOGL* gOGL = nullptr;
IInp* gInp = nullptr;
IVBO* gVBO = nullptr;
ITex* gTex = nullptr;
IVFP* gVFP = nullptr;
ISnd* gSnd = nullptr;
IVec* gVec = nullptr;

namespace {

template <class I>
void ReleaseHandle(I*& handle) {
  if (handle) handle->Release();
  handle = nullptr;
}

void StartEngine() {
  gEng = GetEngine("log.txt");
  gLog = gEng->Log();
  gWnd = gEng->Wnd();
  gOGL = gEng->OGL();
  gInp = gEng->Inp();
  gVBO = gEng->VBO();
  gTex = gEng->Tex();
  gVFP = gEng->VFP();
  gVec = gEng->Vec();
  gSnd = gEng->Snd();
}

// Each release destroys its object, so this order is the order of the
// destructors; the log goes last and its close line ends the file.
void StopEngine() {
  ReleaseHandle(gSnd);
  ReleaseHandle(gVec);
  ReleaseHandle(gVFP);
  ReleaseHandle(gTex);
  ReleaseHandle(gVBO);
  ReleaseHandle(gInp);
  ReleaseHandle(gOGL);
  ReleaseHandle(gWnd);
  ReleaseHandle(gEng);
  ReleaseHandle(gLog);
}

}  // namespace

extern "C" int __wrap_main(int argc, char** argv, char** envp) {
  plat::PrepareProcess();
  StartEngine();
  // A program that leaves through exit() skips the return below; the exit
  // handler still ends the engine, before the static objects are destroyed.
  std::atexit(StopEngine);
  int result = plat::CallProgramMain(argc, argv, envp);
  StopEngine();
  return result;
}
