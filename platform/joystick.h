// Joysticks: device capabilities and positions in the classic multimedia
// joystick form (unsigned axis positions within a stated range, a button bit
// mask, a hat angle in hundredths of a degree).
#ifndef BRIMEL_PLATFORM_JOYSTICK_H
#define BRIMEL_PLATFORM_JOYSTICK_H

#include <cstdint>

namespace plat {

// Capability bits of JoyCaps::caps.
constexpr uint32_t JOYCAPS_HASZ = 0x1;
constexpr uint32_t JOYCAPS_HASR = 0x2;
constexpr uint32_t JOYCAPS_HASU = 0x4;
constexpr uint32_t JOYCAPS_HASV = 0x8;
constexpr uint32_t JOYCAPS_HASPOV = 0x10;
constexpr uint32_t JOYCAPS_POV4DIR = 0x20;  // the hat reports compass points only
constexpr uint32_t JOYCAPS_POVCTS = 0x40;   // the hat reports any angle

// Hat position when centred (low 16 bits of JoyPos::pov).
constexpr uint32_t JOY_POVCENTERED = 0xFFFF;

constexpr int kJoyNameMax = 32;
constexpr int kJoyMaxButtons = 32;

struct JoyCaps {
  char name[kJoyNameMax + 1];  // device name, zero-terminated, at most 32 characters
  // Range of each axis position. An axis the device lacks has a range too,
  // and reads its middle.
  uint32_t xMin, xMax, yMin, yMax, zMin, zMax, rMin, rMax, uMin, uMax, vMin, vMax;
  uint32_t numButtons;  // 0-32
  uint32_t caps;        // JOYCAPS_* bits
  uint32_t numAxes;     // 0-6
};

struct JoyPos {
  uint32_t xPos, yPos, zPos, rPos, uPos, vPos;
  uint32_t buttons;  // bit b set while button b is down
  uint32_t pov;      // hundredths of a degree clockwise from up (0-35999); JOY_POVCENTERED
};

// Whether the start-up probe (JoyNumDevs, then JoyGetDevCaps and JoyGetPos
// of each id) may run on a thread of its own while the main thread makes the
// window and its GL context; asked on the main thread, which it prepares
// for that. Once the probe is done, every call belongs to the main thread
// again.
bool JoyProbeOffMainThread();

// Number of joystick ids to ask about: ids 0 .. JoyNumDevs() - 1. Starts the
// joystick service on first use; 0 when it cannot start.
uint32_t JoyNumDevs();

// Opens joystick `id` and fills its capabilities; false when there is no such
// device or it cannot be opened.
bool JoyGetDevCaps(uint32_t id, JoyCaps& caps);

// Reads the current state of an opened joystick; false when the id was never
// opened or the device no longer answers (unplugged).
bool JoyGetPos(uint32_t id, JoyPos& pos);

// Closes every opened joystick and stops the service.
void JoyShutdown();

}  // namespace plat

#endif
