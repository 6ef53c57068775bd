// The entry unit: fills the ten handles before main() runs and releases them
// after it returns, and carries the marker every program built on the engine
// exports. Programs link it (Brimel::entry); using any handle pulls it in.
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
