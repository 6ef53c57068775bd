// How a guard (core/sys_main.h) saves the point a fault returns to, in the
// browser: nowhere. A WebAssembly trap cannot be caught by the program that
// raised it, so no fault ever comes back to a guard; guards there catch C++
// exceptions only, and saving a jump point would only cost every call.
#ifndef BRIMEL_PLATFORM_WEB_GUARD_JUMP_H
#define BRIMEL_PLATFORM_WEB_GUARD_JUMP_H

namespace plat {
using GuardJumpBuffer = int;
}

#define BRIMEL_GUARD_SAVE(buffer) ((void)(buffer), 0)

#endif
