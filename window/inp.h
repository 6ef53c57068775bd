// TInp: keyboard, mouse and joystick state.
#ifndef BRIMEL_WINDOW_INP_H
#define BRIMEL_WINDOW_INP_H

#include <string>
#include <thread>
#include <vector>

#include "core/com.h"
#include "platform/joystick.h"

// One joystick in use.
struct TJoyData {
  uint32_t id;         // the system's joystick id
  plat::JoyCaps caps;  // ranges, buttons, capability bits, name
  plat::JoyPos info;   // the position of the last poll
  float axes[6];       // X, Y, Z, R, U, V scaled to -100 .. +100; 0 for an axis the device lacks
  float pov;           // hat angle in degrees, -1 when centred or absent
};

// An axis position within its range [min, max] scaled to -100 .. +100; 0 for
// an empty range.
float JoyAxisScale(uint32_t pos, uint32_t min, uint32_t max);

class TInp final : public TInterface<IInp> {
 public:
  TInp();
  ~TInp() override;

  void Reset() override;
  bool Down(int32_t key) override;
  int32_t LastKey() override;
  void MDelta(TVector3& delta) override;
  int32_t WDelta() override;
  int32_t JCount() override;
  void JAxis(int32_t joystick, TJoyAxes& axes) override;
  float JPOV(int32_t joystick) override;
  void MCapture(bool capture) override;

  // Start of an update step: mouse movement and joysticks.
  void Poll();
  // A key, mouse or joystick button changed; indices outside the array are ignored.
  void SetKey(int32_t key, bool down);
  // End of an update step: last key -1, wheel and mouse movement 0.
  void EndUpdate();
  // Notches of the last wheel message (replaces, does not add).
  void SetWheel(int32_t notches) { wheel_ = notches; }
  bool Captured() const { return capture_; }

 private:
  // What the joystick probe found, and its log lines.
  struct Probe {
    std::vector<TJoyData> joys;
    std::vector<std::string> lines;
  };
  static Probe ProbeJoysticks();
  // The joystick table and the key array exist once the probe is done: every
  // operation that reads them waits for a probe still running first.
  void Ready() {
    if (probe_.joinable()) TakeProbe();
  }
  void TakeProbe();
  void PollMouse();
  void PollJoystick(size_t j);

  // The probe on a thread of its own, where the system allows it (see
  // platform/joystick.h), while the main thread goes on to the window.
  std::thread probe_;
  Probe probed_;
  bool joyReady_ = false;
  std::vector<TJoyData> joys_;
  std::vector<uint8_t> keys_;
  float mdx_ = 0, mdy_ = 0, mdz_ = 0;
  int32_t wheel_ = 0;
  bool capture_ = false;
  int32_t lastKey_ = 0;
};

#endif  // BRIMEL_WINDOW_INP_H
