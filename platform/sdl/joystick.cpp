#include "platform/joystick.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sdl/sdl_start.h"

namespace plat {

namespace {

// SDL's axes are signed 16-bit. The lowest value is folded onto its neighbour
// so that the range is symmetric: -32767 .. 32767 become 0 .. 65534, and a
// centred stick (0) sits exactly in the middle.
constexpr uint32_t kAxisMax = 65534;
constexpr uint32_t kAxisMiddle = kAxisMax / 2;
constexpr int kMaxAxes = 6;

struct Service {
  bool started = false;
  std::vector<SDL_Joystick*> opened;  // by id; null until opened
};

Service& State() {
  static Service s;
  return s;
}

bool Start() {
  Service& s = State();
  if (s.started) return true;
  // The joystick is read whatever window has the keyboard focus, as the
  // multimedia joystick services do; SDL would otherwise freeze the state
  // while none of its windows is focused.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  LeaveStopSignalsAlone();
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  // Positions are polled, never delivered as events: keep them out of the
  // window's message queue.
  SDL_JoystickEventState(SDL_IGNORE);
  s.started = true;
  return true;
}

uint32_t AxisPos(SDL_Joystick* j, int axis) {
  if (axis >= SDL_JoystickNumAxes(j)) return kAxisMiddle;
  int v = std::max<int>(SDL_JoystickGetAxis(j, axis), -32767);
  return static_cast<uint32_t>(v + 32767);
}

uint32_t HatPos(SDL_Joystick* j) {
  if (SDL_JoystickNumHats(j) < 1) return JOY_POVCENTERED;
  switch (SDL_JoystickGetHat(j, 0)) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOY_POVCENTERED;
  }
}

}  // namespace

// SDL starts its subsystems on the main thread only (the joystick service
// starts with the probe), beside the video one the window starts.
bool JoyProbeOffMainThread() { return false; }

uint32_t JoyNumDevs() {
  if (!Start()) return 0;
  int n = SDL_NumJoysticks();
  if (n < 0) n = 0;
  Service& s = State();
  if (s.opened.size() < static_cast<size_t>(n)) s.opened.resize(n, nullptr);
  return static_cast<uint32_t>(n);
}

bool JoyGetDevCaps(uint32_t id, JoyCaps& caps) {
  if (!Start()) return false;
  Service& s = State();
  if (id >= s.opened.size()) return false;
  SDL_Joystick*& j = s.opened[id];
  if (!j) j = SDL_JoystickOpen(static_cast<int>(id));
  if (!j) return false;

  std::memset(&caps, 0, sizeof caps);
  const char* name = SDL_JoystickName(j);
  if (name) std::strncpy(caps.name, name, kJoyNameMax);  // caps.name[32] stays 0
  caps.xMax = caps.yMax = caps.zMax = caps.rMax = caps.uMax = caps.vMax = kAxisMax;

  int axes = std::clamp(SDL_JoystickNumAxes(j), 0, kMaxAxes);
  caps.numAxes = static_cast<uint32_t>(axes);
  if (axes > 2) caps.caps |= JOYCAPS_HASZ;
  if (axes > 3) caps.caps |= JOYCAPS_HASR;
  if (axes > 4) caps.caps |= JOYCAPS_HASU;
  if (axes > 5) caps.caps |= JOYCAPS_HASV;
  if (SDL_JoystickNumHats(j) > 0) caps.caps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
  caps.numButtons = static_cast<uint32_t>(std::clamp(SDL_JoystickNumButtons(j), 0, kJoyMaxButtons));
  return true;
}

bool JoyGetPos(uint32_t id, JoyPos& pos) {
  Service& s = State();
  if (!s.started || id >= s.opened.size() || !s.opened[id]) return false;
  SDL_Joystick* j = s.opened[id];
  SDL_JoystickUpdate();
  if (!SDL_JoystickGetAttached(j)) return false;

  pos.xPos = AxisPos(j, 0);
  pos.yPos = AxisPos(j, 1);
  pos.zPos = AxisPos(j, 2);
  pos.rPos = AxisPos(j, 3);
  pos.uPos = AxisPos(j, 4);
  pos.vPos = AxisPos(j, 5);
  pos.buttons = 0;
  int buttons = std::min(SDL_JoystickNumButtons(j), kJoyMaxButtons);
  for (int b = 0; b < buttons; ++b)
    if (SDL_JoystickGetButton(j, b)) pos.buttons |= 1u << b;
  pos.pov = HatPos(j);
  return true;
}

void JoyShutdown() {
  Service& s = State();
  if (!s.started) return;
  for (SDL_Joystick*& j : s.opened) {
    if (j) SDL_JoystickClose(j);
    j = nullptr;
  }
  s.opened.clear();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  s.started = false;
}

}  // namespace plat
