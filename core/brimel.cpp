// The entry unit: fills the ten handles before main() runs and releases them
// after it returns. Programs link it (Brimel::entry); the marker symbol that
// every such program exports lives beside it in marker.S.
#include "brimel.h"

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

struct EntryUnit {
  EntryUnit() {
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
  ~EntryUnit() {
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
};

// Runs after the engine library's own static state is set up (it has none
// that needs construction) and before main().
EntryUnit entryUnit;

}  // namespace
