// Joysticks in the browser: the page's gamepads (the Gamepad API), in the
// classic joystick form. Axes -1..1 map onto 0..65535; a standard-mapping
// pad's direction buttons (12-15) make the hat.
#include "platform/joystick.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

constexpr uint32_t kAxisMax = 65535;
// Both the size of `opened` and the bound on ids: a pad index at or above it is refused before
// anything is looked up.
constexpr int kMaxPads = 4;

// Set by a successful JoyGetDevCaps and required by JoyGetPos, so a pad must be asked for its
// capabilities before its position can be read.
bool opened[kMaxPads] = {};

// Pages have the Gamepad API; a module run outside a browser (its tests under
// Node.js) has none.
EM_JS(int, brimel_has_gamepads, (), {
  return typeof navigator !== "undefined" && typeof navigator.getGamepads === "function" ? 1 : 0;
});

// Emscripten answers pad counts and states from a snapshot that this call refreshes, so each query
// below samples first.
bool Sample() {
  return brimel_has_gamepads() && emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS;
}

bool Status(uint32_t id, EmscriptenGamepadEvent& pad) {
  return id < kMaxPads && emscripten_get_gamepad_status(static_cast<int>(id), &pad) ==
                              EMSCRIPTEN_RESULT_SUCCESS && pad.connected;
}

// An axis the pad lacks reads 32768, the same value a centred stick gives: (0 + 1) * 0.5 * 65535 +
// 0.5 = 32768. The added 0.5 rounds to nearest, and -1 and 1 land on exactly 0 and 65535.
uint32_t Axis(const EmscriptenGamepadEvent& pad, int i) {
  if (i >= pad.numAxes) return kAxisMax / 2 + 1;
  double v = std::clamp(pad.axis[i], -1.0, 1.0);
  return static_cast<uint32_t>((v + 1.0) * 0.5 * kAxisMax + 0.5);
}

bool Standard(const EmscriptenGamepadEvent& pad) { return std::strcmp(pad.mapping, "standard") == 0; }

}  // namespace

// The Gamepad API belongs to the page's main thread.
bool JoyProbeOffMainThread() { return false; }

uint32_t JoyNumDevs() {
  if (!Sample()) return 0;
  // The clamp also turns a negative error result into no devices.
  return static_cast<uint32_t>(std::clamp(emscripten_get_num_gamepads(), 0, kMaxPads));
}

bool JoyGetDevCaps(uint32_t id, JoyCaps& caps) {
  EmscriptenGamepadEvent pad;
  if (!Sample() || !Status(id, pad)) return false;
  caps = {};
  std::strncpy(caps.name, pad.id, kJoyNameMax);
  // strncpy leaves no terminator when the id fills the whole length.
  caps.name[kJoyNameMax] = 0;
  caps.xMax = caps.yMax = caps.zMax = caps.rMax = caps.uMax = caps.vMax = kAxisMax;
  caps.numAxes = static_cast<uint32_t>(std::min(pad.numAxes, 6));
  caps.numButtons = static_cast<uint32_t>(std::min(pad.numButtons, kJoyMaxButtons));
  if (caps.numAxes > 2) caps.caps |= JOYCAPS_HASZ;
  if (caps.numAxes > 3) caps.caps |= JOYCAPS_HASR;
  if (caps.numAxes > 4) caps.caps |= JOYCAPS_HASU;
  if (caps.numAxes > 5) caps.caps |= JOYCAPS_HASV;
  // Button 15 exists only when there are at least 16 buttons.
  if (Standard(pad) && pad.numButtons > 15) caps.caps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
  opened[id] = true;
  return true;
}

bool JoyGetPos(uint32_t id, JoyPos& pos) {
  EmscriptenGamepadEvent pad;
  // The range check comes first because `id` indexes `opened`.
  if (id >= kMaxPads || !opened[id] || !Sample() || !Status(id, pad)) return false;
  pos = {};
  pos.xPos = Axis(pad, 0);
  pos.yPos = Axis(pad, 1);
  pos.zPos = Axis(pad, 2);
  pos.rPos = Axis(pad, 3);
  pos.uPos = Axis(pad, 4);
  pos.vPos = Axis(pad, 5);
  for (int b = 0; b < std::min(pad.numButtons, kJoyMaxButtons); ++b)
    if (pad.digitalButton[b]) pos.buttons |= 1u << b;
  pos.pov = JOY_POVCENTERED;
  if (Standard(pad) && pad.numButtons > 15) {
    const bool up = pad.digitalButton[12], down = pad.digitalButton[13];
    const bool left = pad.digitalButton[14], right = pad.digitalButton[15];
    // Hundredths of a degree clockwise from up: up with right is 4500. With opposite buttons held,
    // up wins over down and right over left.
    if (up) pos.pov = right ? 4500 : left ? 31500 : 0;
    else if (down) pos.pov = right ? 13500 : left ? 22500 : 18000;
    else if (right) pos.pov = 9000;
    else if (left) pos.pov = 27000;
  }
  return true;
}

void JoyShutdown() { std::fill(std::begin(opened), std::end(opened), false); }

}  // namespace plat
