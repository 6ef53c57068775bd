// The entry unit's PE part: the marker as the one name in the program's
// export table.
#include "platform/entry.h"

// GNU ld's export directives cannot spell a name with spaces and line
// breaks, so the export directory is written out here: ld takes an .edata
// section of the objects as the program's export table. One function (an
// empty routine), one name, ordinal base 1.
__asm__(
    "\t.section .edata,\"dr\"\n"
    "\t.p2align 2\n"
    "\t.long 0\n"                       // characteristics
    "\t.long 0\n"                       // time stamp
    "\t.short 0\n"                      // major version
    "\t.short 0\n"                      // minor version
    "\t.rva .Lbrimel_module_name\n"
    "\t.long 1\n"                       // ordinal base
    "\t.long 1\n"                       // number of functions
    "\t.long 1\n"                       // number of names
    "\t.rva .Lbrimel_functions\n"
    "\t.rva .Lbrimel_names\n"
    "\t.rva .Lbrimel_ordinals\n"
    ".Lbrimel_functions:\n"
    "\t.rva .Lbrimel_marker\n"
    ".Lbrimel_names:\n"
    "\t.rva .Lbrimel_marker_name\n"
    ".Lbrimel_ordinals:\n"
    "\t.short 0\n"
    ".Lbrimel_module_name:\n"
    "\t.asciz \"test.exe\"\n"
    ".Lbrimel_marker_name:\n"
    "\t.asciz \"\\r\\n\\r\\n<<< Based on Brimel >>>\\r\\n\\r\\n\"\n"
    "\t.text\n"
    "\t.p2align 4\n"
    ".Lbrimel_marker:\n"
    "\tret\n");

// The program's main, by the name the link's --wrap=main gives it.
extern "C" int __real_main(int argc, char** argv, char** envp);

namespace plat {

// Nothing to tune: the system's heap serves the renderer well as it is.
void PrepareProcess() {}

int CallProgramMain(int argc, char** argv, char** envp) { return __real_main(argc, argv, envp); }

}  // namespace plat
