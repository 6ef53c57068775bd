// Joysticks through the multimedia joystick services, whose records the
// contract copies: the ranges, button mask and hat angle pass through as the
// driver gives them.
#include "platform/joystick.h"

#include "platform/win32/win32.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat {

namespace {

constexpr int kMaxAxes = 6;
constexpr uint32_t kCapBits = JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV |
                              JOYCAPS_HASPOV | JOYCAPS_POV4DIR | JOYCAPS_POVCTS;

struct Opened {
  bool open = false;
  JoyCaps caps{};
};

// By id; the service has nothing to start or stop, so the list alone is its
// state.
std::vector<Opened>& Joysticks() {
  static std::vector<Opened> opened;
  return opened;
}

// A range the driver leaves empty (an axis the device lacks) becomes the
// full 16-bit one, whose middle the axis then reads.
void Range(UINT low, UINT high, uint32_t& min, uint32_t& max) {
  if (low < high) {
    min = low, max = high;
  } else {
    min = 0, max = 0xFFFF;
  }
}

uint32_t Middle(uint32_t min, uint32_t max) { return min + (max - min) / 2; }

bool ReadPos(uint32_t id, JOYINFOEX& info) {
  std::memset(&info, 0, sizeof info);
  info.dwSize = sizeof info;
  info.dwFlags = JOY_RETURNALL;
  return joyGetPosEx(id, &info) == JOYERR_NOERROR;
}

}  // namespace

// The multimedia joystick services answer on any thread; under Wine their
// first call loads the joystick driver, a tenth of a second of start-up.
// The driver's library is loaded here, on the main thread: under Wine its
// start, run on the probe's thread while the main thread loads the GL
// driver's libraries, deadlocked on the loader's lock (3 starts in 10).
bool JoyProbeOffMainThread() {
  static const bool loaded = ::LoadLibraryW(L"dinput8.dll") != nullptr;
  return loaded;
}

uint32_t JoyNumDevs() {
  const uint32_t n = joyGetNumDevs();
  std::vector<Opened>& opened = Joysticks();
  if (opened.size() < n) opened.resize(n);
  return n;
}

bool JoyGetDevCaps(uint32_t id, JoyCaps& caps) {
  std::vector<Opened>& opened = Joysticks();
  if (id >= opened.size()) return false;
  JOYCAPSA jc{};
  JOYINFOEX info;
  // The driver describes every id it has a slot for; only a device that
  // answers a position request is there.
  if (joyGetDevCapsA(id, &jc, sizeof jc) != JOYERR_NOERROR || !ReadPos(id, info)) return false;

  std::memset(&caps, 0, sizeof caps);
  std::memcpy(caps.name, jc.szPname, std::min<size_t>(sizeof jc.szPname, kJoyNameMax));
  caps.name[kJoyNameMax] = '\0';
  Range(jc.wXmin, jc.wXmax, caps.xMin, caps.xMax);
  Range(jc.wYmin, jc.wYmax, caps.yMin, caps.yMax);
  Range(jc.wZmin, jc.wZmax, caps.zMin, caps.zMax);
  Range(jc.wRmin, jc.wRmax, caps.rMin, caps.rMax);
  Range(jc.wUmin, jc.wUmax, caps.uMin, caps.uMax);
  Range(jc.wVmin, jc.wVmax, caps.vMin, caps.vMax);
  caps.numAxes = std::min<uint32_t>(jc.wNumAxes, kMaxAxes);
  caps.numButtons = std::min<uint32_t>(jc.wNumButtons, kJoyMaxButtons);
  caps.caps = jc.wCaps & kCapBits;
  opened[id].open = true;
  opened[id].caps = caps;
  return true;
}

bool JoyGetPos(uint32_t id, JoyPos& pos) {
  std::vector<Opened>& opened = Joysticks();
  if (id >= opened.size() || !opened[id].open) return false;
  JOYINFOEX info;
  if (!ReadPos(id, info)) return false;
  const JoyCaps& c = opened[id].caps;
  // Axes the device lacks read the middle of their range.
  pos.xPos = info.dwXpos;
  pos.yPos = info.dwYpos;
  pos.zPos = c.caps & JOYCAPS_HASZ ? info.dwZpos : Middle(c.zMin, c.zMax);
  pos.rPos = c.caps & JOYCAPS_HASR ? info.dwRpos : Middle(c.rMin, c.rMax);
  pos.uPos = c.caps & JOYCAPS_HASU ? info.dwUpos : Middle(c.uMin, c.uMax);
  pos.vPos = c.caps & JOYCAPS_HASV ? info.dwVpos : Middle(c.vMin, c.vMax);
  pos.buttons = c.numButtons >= 32 ? info.dwButtons
                                   : info.dwButtons & ((uint32_t{1} << c.numButtons) - 1);
  pos.pov = (c.caps & JOYCAPS_HASPOV) && info.dwPOV <= 35999 ? info.dwPOV : JOY_POVCENTERED;
  return true;
}

void JoyShutdown() { Joysticks().clear(); }

}  // namespace plat
