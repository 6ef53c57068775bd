#include "window/inp.h"

// Placeholder until input lands.
TInp::TInp() : keys_(264, 0) {}
TInp::~TInp() {
  if (Registry.Inp == this) Registry.Inp = nullptr;
}
void TInp::Reset() { std::fill(keys_.begin(), keys_.end(), 0); }
bool TInp::Down(int32_t key) {
  return key >= 0 && static_cast<size_t>(key) < keys_.size() && keys_[key] != 0;
}
int32_t TInp::LastKey() { return lastKey_; }
void TInp::MDelta(TVector3& delta) { delta = {mdx_, mdy_, mdz_}; }
int32_t TInp::WDelta() { return wheel_; }
int32_t TInp::JCount() { return 0; }
void TInp::JAxis(int32_t, TJoyAxes& axes) { axes = {}; }
float TInp::JPOV(int32_t) { return 0; }
void TInp::MCapture(bool capture) { capture_ = capture; }
void TInp::Poll() {}
void TInp::SetKey(int32_t key, bool down) {
  if (key < 0 || static_cast<size_t>(key) >= keys_.size()) return;
  keys_[key] = down ? 1 : 0;
  if (down) lastKey_ = key;
}
void TInp::EndUpdate() {
  lastKey_ = -1;
  wheel_ = 0;
  mdx_ = mdy_ = 0;
}
