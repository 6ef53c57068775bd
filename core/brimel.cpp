// The entry unit: fills the ten handles before main() runs and releases them
// after it returns, and carries the marker every program built on the engine
// exports. Programs link it (Brimel::entry).
//
// The program's main is wrapped at link time (--wrap=main), so the engine
// starts after every static object of the program and of the engine library
// is constructed, and ends before any of them is destroyed. A constructor of
// a static object of our own would run at a point fixed by the link order,
// possibly before globals the subsystems' constructors use.
#include <malloc.h>

#include <cstdlib>

#include "brimel.h"

// The marker: one exported symbol naming an empty routine. Its name holds line
// breaks, which only a quoted assembler name can spell; core/entry.map and the
// link options of Brimel::entry make it the program's only dynamic symbol.
__asm__(
    "\t.pushsection .text\n"
    "\t.p2align 4\n"
    "\t.type .Lbrimel_marker, @function\n"
    ".Lbrimel_marker:\n"
    "\tret\n"
    "\t.globl \"\\r\\n\\r\\n<<< Based on Brimel >>>\\r\\n\\r\\n\"\n"
    "\t.set \"\\r\\n\\r\\n<<< Based on Brimel >>>\\r\\n\\r\\n\", .Lbrimel_marker\n"
    "\t.popsection\n");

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

extern "C" int __real_main(int argc, char** argv, char** envp);

// The software renderer allocates and frees large scratch blocks every frame.
// With glibc's defaults each of them is a fresh mapping, handed back to the
// kernel and faulted in again page by page, which costs the demo two thirds of
// its frame rate here (bench/demo/run.sh). Keeping such blocks in the heap
// avoids that; the price is up to 64 MiB of freed memory kept for reuse.
void TuneAllocator() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

extern "C" int __wrap_main(int argc, char** argv, char** envp) {
  TuneAllocator();
  StartEngine();
  // A program that leaves through exit() skips the return below; the exit
  // handler still ends the engine, before the static objects are destroyed.
  std::atexit(StopEngine);
  int result = __real_main(argc, argv, envp);
  StopEngine();
  return result;
}
