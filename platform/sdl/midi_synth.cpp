// The synthesizer on Linux: FluidSynth, rendering into the mix.
#include "platform/midi_synth.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace plat::midi {

namespace {

constexpr int kMaxBlock = 512;  // frames the sequencer renders at a time

// The sound fonts named in SDL_SOUNDFONTS (a list split by colons), as SDL
// programs are used to naming them; when it is not set, FluidR3 where it is
// installed. True when at least one loaded.
bool LoadNamedSoundFonts(fluid_synth_t* synth) {
  const char* named = std::getenv("SDL_SOUNDFONTS");
  std::string list = named && *named ? named : "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  bool any = false;
  std::istringstream paths(list);
  for (std::string path; std::getline(paths, path, ':');)
    if (access(path.c_str(), R_OK) == 0 && fluid_is_soundfont(path.c_str()))
      any = fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED || any;
  return any;
}

int16_t ToS16(float x) {
  x = std::clamp(x * 32768.0f, -32768.0f, 32767.0f);
  return static_cast<int16_t>(std::lrint(x));
}

class FluidSynth : public Synth {
 public:
  explicit FluidSynth(fluid_settings_t* settings) : settings_(settings) {}
  ~FluidSynth() override {
    if (synth_) delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }

  bool Load() override {
    synth_ = new_fluid_synth(settings_);
    if (!synth_) return false;
    // The sound fonts asked for, else FluidSynth's own default.
    if (LoadNamedSoundFonts(synth_)) return true;
    char* fallback = nullptr;
    bool loaded = fluid_settings_dupstr(settings_, "synth.default-soundfont", &fallback) == FLUID_OK &&
                  fallback && *fallback && fluid_synth_sfload(synth_, fallback, 1) != FLUID_FAILED;
    fluid_free(fallback);
    return loaded;
  }

  void Reset() override { fluid_synth_system_reset(synth_); }

  void Send(const Event& e, const uint8_t* sysex) override {
    fluid_synth_t* s = synth_;
    int ch = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0x80: fluid_synth_noteoff(s, ch, e.data1); break;
      case 0x90: fluid_synth_noteon(s, ch, e.data1, e.data2); break;  // velocity 0 releases
      case 0xA0: fluid_synth_key_pressure(s, ch, e.data1, e.data2); break;
      case 0xB0: fluid_synth_cc(s, ch, e.data1, e.data2); break;
      case 0xC0: fluid_synth_program_change(s, ch, e.data1); break;
      case 0xD0: fluid_synth_channel_pressure(s, ch, e.data1); break;
      case 0xE0: fluid_synth_pitch_bend(s, ch, e.data2 << 7 | e.data1); break;
      case 0xF0:
        fluid_synth_sysex(s, reinterpret_cast<const char*>(sysex), static_cast<int>(e.length), nullptr, nullptr,
                          nullptr, 0);
        break;
      default: break;
    }
  }

  bool Render(int16_t* out, int frames) override {
    bool silent = true;
    while (frames > 0) {
      int n = std::min(frames, kMaxBlock);
      fluid_synth_write_float(synth_, n, scratch_, 0, 2, scratch_, 1, 2);
      for (int i = 0; i < 2 * n; ++i) {
        out[i] = ToS16(scratch_[i]);
        silent = silent && out[i] == 0;
      }
      out += 2 * n;
      frames -= n;
    }
    return !silent || fluid_synth_get_active_voice_count(synth_) > 0;
  }

 private:
  fluid_settings_t* settings_;
  fluid_synth_t* synth_ = nullptr;
  float scratch_[2 * kMaxBlock];
};

}  // namespace

std::unique_ptr<Synth> Synth::Begin(uint32_t rate) {
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return nullptr;
  fluid_settings_setnum(settings, "synth.sample-rate", static_cast<double>(rate));
  return std::make_unique<FluidSynth>(settings);
}

}  // namespace plat::midi
