// The entry unit's browser part. The marker every program built on the
// engine carries is an export of its module, and the page starts the
// program through the wrapped main (platform/web/start.js).
#include <emscripten.h>

#include "platform/entry.h"

extern "C" EMSCRIPTEN_KEEPALIVE void brimel_based_on_brimel() {}

// The program's main, by the name the link's --wrap=main gives it. In
// WebAssembly every main takes (argc, argv) (the compiler gives one without
// parameters a shim of that form), and a call must match exactly.
extern "C" int __real_main(int argc, char** argv);

namespace plat {

void PrepareProcess() {}

int CallProgramMain(int argc, char** argv, char**) { return __real_main(argc, argv); }

}  // namespace plat
