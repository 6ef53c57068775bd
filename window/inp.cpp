#include "window/inp.h"

#include <algorithm>
#include <string>

#include "core/log.h"
#include "core/sys_main.h"
#include "platform/cursor.h"
#include "window/wnd.h"

namespace {

constexpr int32_t kJoyKeysPerDevice = 32;

void InpLog(std::string_view msg) { LogTagged(TAG_INPUT, msg); }

std::string JoyLine(uint32_t id, std::string_view what) {
  return "- Joystick (" + std::to_string(id) + ") " + std::string(what);
}

}  // namespace

float JoyAxisScale(uint32_t pos, uint32_t min, uint32_t max) {
  // An empty range (or one given upside down) has no meaningful position.
  if (max <= min) return 0;
  double p = static_cast<double>(pos), lo = static_cast<double>(min), hi = static_cast<double>(max);
  return static_cast<float>((p - lo) / (hi - lo) * 200.0 - 100.0);
}

TInp::TInp() {
  InpLog("Keyboard ready");
  mdx_ = mdy_ = 0;
  capture_ = false;
  InpLog("Mouse    ready");

  // The probe's lines keep their place in the log, right after the mouse's,
  // whichever thread finds the joysticks and however long it takes.
  TLog* log = Registry.Log;
  const uint64_t ticket = log ? log->HoldPlace() : 0;
  auto probe = [this, log, ticket] {
    probed_ = ProbeJoysticks();
    if (log) log->FillPlace(ticket, probed_.lines);
  };
  if (plat::JoyProbeOffMainThread()) {
    probe_ = std::thread(probe);
  } else {
    probe();
    TakeProbe();
  }
}

TInp::Probe TInp::ProbeJoysticks() {
  Probe found;
  auto line = [&found](std::string_view msg) { found.lines.push_back(std::string(TAG_INPUT) + std::string(msg)); };
  uint32_t n = plat::JoyNumDevs();
  for (uint32_t id = 0; id < n; ++id) {
    TJoyData joy{};
    if (!plat::JoyGetDevCaps(id, joy.caps)) continue;
    joy.id = id;
    if (!plat::JoyGetPos(id, joy.info)) {
      line(JoyLine(id, "init error"));
      continue;
    }
    line(JoyLine(id, "found"));
    line(std::string("-- Driver  : ") + joy.caps.name);
    line("-- Buttons : " + std::to_string(joy.caps.numButtons));
    line("-- Axis    : " + std::to_string(joy.caps.numAxes));
    found.joys.push_back(joy);
  }
  line(found.joys.empty() ? "Joystick not ready" : "Joystick ready");
  return found;
}

void TInp::TakeProbe() {
  if (probe_.joinable()) probe_.join();
  joys_ = std::move(probed_.joys);
  joyReady_ = !joys_.empty();
  keys_.assign(KEY_JOY_FIRST + kJoyKeysPerDevice * joys_.size(), 0);
}

TInp::~TInp() {
  Ready();
  plat::JoyShutdown();
  if (Registry.Inp == this) Registry.Inp = nullptr;
}

void TInp::Reset() {
  Ready();
  std::fill(keys_.begin(), keys_.end(), 0);
}

bool TInp::Down(int32_t key) {
  Ready();
  return key >= 0 && static_cast<size_t>(key) < keys_.size() && keys_[key] != 0;
}

int32_t TInp::LastKey() { return lastKey_; }

void TInp::MDelta(TVector3& delta) { delta = {mdx_, mdy_, mdz_}; }

int32_t TInp::WDelta() { return wheel_; }

int32_t TInp::JCount() {
  Ready();
  return static_cast<int32_t>(joys_.size());
}

void TInp::JAxis(int32_t joystick, TJoyAxes& axes) {
  Ready();
  if (joystick < 0 || static_cast<size_t>(joystick) >= joys_.size()) {
    axes = {};
    return;
  }
  const float* a = joys_[joystick].axes;
  axes = {a[0], a[1], a[2], a[3], a[4], a[5]};
}

float TInp::JPOV(int32_t joystick) {
  Ready();
  if (joystick < 0 || static_cast<size_t>(joystick) >= joys_.size()) return 0;
  return joys_[joystick].pov;
}

void TInp::MCapture(bool capture) {
  // The cursor's show counter changes once per change of state, so repeated
  // calls with the same value leave it balanced.
  if (capture != capture_) plat::ShowCursor(capture_);
  capture_ = capture;
  Poll();
  // The jump to the centre is not movement.
  mdx_ = mdy_ = 0;
}

void TInp::Poll() {
  Ready();
  PollMouse();
  if (joyReady_)
    for (size_t j = 0; j < joys_.size(); ++j) PollJoystick(j);
}

void TInp::PollMouse() {
  if (!capture_ || !Registry.Wnd || !Registry.Wnd->Active()) return;
  plat::ScreenRect r;
  int32_t x, y;
  if (!plat::GetWindowRect(Registry.Wnd->Handle(), r) || !plat::GetCursorPos(x, y)) return;
  int32_t halfW = (r.right - r.left) / 2;
  int32_t halfH = (r.bottom - r.top) / 2;
  mdx_ = static_cast<float>((x - r.left) - halfW);
  mdy_ = static_cast<float>((y - r.top) - halfH);
  plat::SetCursorPos(r.left + halfW, r.top + halfH);
}

void TInp::PollJoystick(size_t j) {
  TJoyData& joy = joys_[j];
  const size_t firstKey = KEY_JOY_FIRST + kJoyKeysPerDevice * j;
  if (!plat::JoyGetPos(joy.id, joy.info)) {
    // A device that stops answering reads centred and released until it
    // answers again; last key is left alone.
    joy.pov = 0;
    std::fill(std::begin(joy.axes), std::end(joy.axes), 0.0f);
    std::fill_n(keys_.begin() + firstKey, kJoyKeysPerDevice, 0);
    return;
  }
  const plat::JoyCaps& c = joy.caps;
  const plat::JoyPos& p = joy.info;
  joy.axes[0] = JoyAxisScale(p.xPos, c.xMin, c.xMax);
  joy.axes[1] = JoyAxisScale(p.yPos, c.yMin, c.yMax);
  joy.axes[2] = (c.caps & plat::JOYCAPS_HASZ) ? JoyAxisScale(p.zPos, c.zMin, c.zMax) : 0;
  joy.axes[3] = (c.caps & plat::JOYCAPS_HASR) ? JoyAxisScale(p.rPos, c.rMin, c.rMax) : 0;
  joy.axes[4] = (c.caps & plat::JOYCAPS_HASU) ? JoyAxisScale(p.uPos, c.uMin, c.uMax) : 0;
  joy.axes[5] = (c.caps & plat::JOYCAPS_HASV) ? JoyAxisScale(p.vPos, c.vMin, c.vMax) : 0;

  uint32_t hat = p.pov & 0xFFFF;
  joy.pov = ((c.caps & plat::JOYCAPS_HASPOV) && hat != plat::JOY_POVCENTERED)
                ? static_cast<float>(hat) / 100.0f
                : -1.0f;

  uint32_t buttons = std::min<uint32_t>(c.numButtons, kJoyKeysPerDevice);
  for (uint32_t b = 0; b < buttons; ++b) {
    int32_t k = static_cast<int32_t>(firstKey + b);
    bool down = (p.buttons >> b) & 1u;
    // Only transitions are written, so a held button is last key only in
    // the step in which it went down.
    if (down && keys_[k] == 0) SetKey(k, true);
    else if (!down && keys_[k] != 0) SetKey(k, false);
  }
}

void TInp::SetKey(int32_t key, bool down) {
  Ready();
  // Callers pass what the window system reports; an index no entry covers
  // (a mouse with more extra buttons than the map has) is dropped.
  if (key < 0 || static_cast<size_t>(key) >= keys_.size()) return;
  keys_[key] = down ? 1 : 0;
  if (down) lastKey_ = key;
}

void TInp::EndUpdate() {
  lastKey_ = -1;
  wheel_ = 0;
  mdx_ = mdy_ = 0;
}
