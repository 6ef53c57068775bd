// How a guard (core/sys_main.h) saves the point a fault returns to, on
// Windows: the vectored exception handler resumes the faulting thread in a
// routine that jumps back with __builtin_longjmp, which restores registers
// only. Nothing is unwound through the faulting frames, whose unwind data a
// fault may have left unusable.
#ifndef BRIMEL_PLATFORM_WIN32_GUARD_JUMP_H
#define BRIMEL_PLATFORM_WIN32_GUARD_JUMP_H

namespace plat {
using GuardJumpBuffer = void* [5];
}

#define BRIMEL_GUARD_SAVE(buffer) __builtin_setjmp(buffer)

#endif
