// What every unit of this backend does before it starts an SDL subsystem.
#ifndef BRIMEL_PLATFORM_SDL_SDL_START_H
#define BRIMEL_PLATFORM_SDL_SDL_START_H

#include <SDL.h>

namespace plat {

// Interrupt and termination requests are the engine's (platform/stop_request.h);
// SDL would otherwise take them over as a quit event of its own as soon as the
// first of its subsystems starts, whichever that is.
inline void LeaveStopSignalsAlone() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

}  // namespace plat

#endif
