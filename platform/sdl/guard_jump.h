// How a guard (core/sys_main.h) saves the point a fault returns to, on POSIX
// systems: the fault's signal handler leaves by siglongjmp. The signal mask
// is not saved.
#ifndef BRIMEL_PLATFORM_SDL_GUARD_JUMP_H
#define BRIMEL_PLATFORM_SDL_GUARD_JUMP_H

#include <csetjmp>

namespace plat {
using GuardJumpBuffer = sigjmp_buf;
}

#define BRIMEL_GUARD_SAVE(buffer) sigsetjmp(buffer, 0)

#endif
