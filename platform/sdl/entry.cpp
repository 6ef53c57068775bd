// The entry unit's ELF part: the marker as the program's one dynamic symbol,
// and glibc's allocator tuned for the renderer.
#include <malloc.h>

#include "platform/entry.h"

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

// The program's main, by the name the link's --wrap=main gives it.
extern "C" int __real_main(int argc, char** argv, char** envp);

namespace plat {

// The software renderer allocates and frees large scratch blocks every frame.
// With glibc's defaults each of them is a fresh mapping, handed back to the
// kernel and faulted in again page by page, which costs the demo two thirds of
// its frame rate here (bench/demo/run.sh). Keeping such blocks in the heap
// avoids that; the price is up to 64 MiB of freed memory kept for reuse.
void PrepareProcess() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

int CallProgramMain(int argc, char** argv, char** envp) { return __real_main(argc, argv, envp); }

}  // namespace plat
