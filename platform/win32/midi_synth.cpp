// The synthesizer on Windows: the system's MIDI output (the MIDI mapper, to
// the synthesizer the user chose). It sounds on its own, beside the mix: each
// event is sent as the mixer reaches its frame, so its timing follows the
// mixer's periods, and the sequencer's passes and notices stay counted in
// the mix's frames as on Linux. Where the system has no MIDI output (Wine
// without a sequencer) there is no synthesizer and MIDI is refused.
#include "platform/midi_synth.h"

#include "platform/win32/win32.h"

#include <mmsystem.h>

#include <cstring>

namespace plat::midi {

namespace {

constexpr int kChannels = 16;
constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kResetAllControllers = 121;
constexpr uint8_t kBank = 0;

DWORD Short(uint8_t status, uint8_t data1, uint8_t data2) {
  return static_cast<DWORD>(status) | static_cast<DWORD>(data1) << 8 | static_cast<DWORD>(data2) << 16;
}

class SystemOutput : public Synth {
 public:
  ~SystemOutput() override {
    if (out_) {
      midiOutReset(out_);
      midiOutClose(out_);
    }
  }

  bool Load() override { return midiOutOpen(&out_, MIDI_MAPPER, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR; }

  void Reset() override {
    if (!out_) return;
    midiOutReset(out_);  // every note off
    for (uint8_t ch = 0; ch < kChannels; ++ch) {
      const uint8_t cc = static_cast<uint8_t>(0xB0 | ch);
      midiOutShortMsg(out_, Short(cc, kAllSoundOff, 0));
      midiOutShortMsg(out_, Short(cc, kResetAllControllers, 0));
      midiOutShortMsg(out_, Short(cc, kBank, 0));
      midiOutShortMsg(out_, Short(static_cast<uint8_t>(0xC0 | ch), 0, 0));
    }
  }

  // System exclusive messages are not sent: the output takes them only in
  // buffers it hands back later, which the audio thread cannot wait for.
  void Send(const Event& e, const uint8_t*) override {
    if (!out_ || e.status == 0xF0) return;
    midiOutShortMsg(out_, Short(e.status, e.data1, e.data2));
  }

  // The output sounds beside the mix: nothing to render, and nothing the
  // mix could wait for.
  bool Render(int16_t* out, int frames) override {
    std::memset(out, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
    return false;
  }

 private:
  HMIDIOUT out_ = nullptr;
};

}  // namespace

std::unique_ptr<Synth> Synth::Begin(uint32_t) {
  if (midiOutGetNumDevs() == 0) return nullptr;
  return std::make_unique<SystemOutput>();
}

}  // namespace plat::midi
