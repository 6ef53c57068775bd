// The entry unit's browser part. The marker every program built on the
// engine carries is an export of its module, and the page starts the
// program through the wrapped main (platform/web/start.js).
#include <emscripten.h>

#include "platform/entry.h"

extern "C" EMSCRIPTEN_KEEPALIVE void brimel_based_on_brimel() {}

namespace plat {

void PrepareProcess() {}

}  // namespace plat
