// The synthesizer on Linux: FluidSynth, rendering into the mix. The library
// is loaded with the first MIDI track, on the thread that loads the
// synthesizer (system_library.h): a program that plays no MIDI never pays for
// it and the GLib and instrument libraries it brings along.
#include "platform/midi_synth.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/sdl/system_library.h"

namespace plat::midi {

namespace {

constexpr int kMaxBlock = 512;  // frames the sequencer renders at a time

#define BRIMEL_FLUID_ENTRIES(X)                                                                        \
  X(fluid_audio_driver_register) X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) \
  X(fluid_settings_dupstr) X(fluid_free) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_is_soundfont)  \
  X(fluid_synth_sfload) X(fluid_synth_system_reset) X(fluid_synth_noteoff) X(fluid_synth_noteon)         \
  X(fluid_synth_key_pressure) X(fluid_synth_cc) X(fluid_synth_program_change)                           \
  X(fluid_synth_channel_pressure) X(fluid_synth_pitch_bend) X(fluid_synth_sysex)                        \
  X(fluid_synth_write_float) X(fluid_synth_get_active_voice_count)

struct Fluid {
  BRIMEL_FLUID_ENTRIES(BRIMEL_ENTRY_DECLARE)
};

// The library's entry points; null when it is missing or lacks one. None of
// FluidSynth's audio drivers is registered: the mix renders the synthesizer
// itself, and without them its settings ask no audio system anything (its
// SDL driver would read SDL's device list, which belongs to the thread that
// owns the audio), so they can be made on the loading thread.
const Fluid* LoadFluid() {
  static const Fluid* const loaded = LoadTable<Fluid>("libfluidsynth.so.3", [](void* library, Fluid& table) {
    bool ok = true;
    BRIMEL_FLUID_ENTRIES(BRIMEL_ENTRY_RESOLVE)
    const char* noDrivers[] = {nullptr};
    return ok && table.fluid_audio_driver_register(noDrivers) == FLUID_OK;
  });
  return loaded;
}

// Only where LoadFluid has answered.
const Fluid& Fl() { return *LoadFluid(); }

// The sound fonts named in SDL_SOUNDFONTS (a list split by colons), as SDL
// programs are used to naming them; when it is not set, FluidR3 where it is
// installed. True when at least one loaded.
bool LoadNamedSoundFonts(fluid_synth_t* synth) {
  const char* named = std::getenv("SDL_SOUNDFONTS");
  std::string list = named && *named ? named : "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  bool any = false;
  std::istringstream paths(list);
  for (std::string path; std::getline(paths, path, ':');)
    if (access(path.c_str(), R_OK) == 0 && Fl().fluid_is_soundfont(path.c_str()))
      any = Fl().fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED || any;
  return any;
}

int16_t ToS16(float x) {
  x = std::clamp(x * 32768.0f, -32768.0f, 32767.0f);
  return static_cast<int16_t>(std::lrint(x));
}

class FluidSynth : public Synth {
 public:
  explicit FluidSynth(uint32_t rate) : rate_(rate) {}
  ~FluidSynth() override {
    if (synth_) Fl().delete_fluid_synth(synth_);
    if (settings_) Fl().delete_fluid_settings(settings_);
  }

  bool Load() override {
    if (!LoadFluid()) return false;
    settings_ = Fl().new_fluid_settings();
    if (!settings_) return false;
    Fl().fluid_settings_setnum(settings_, "synth.sample-rate", static_cast<double>(rate_));
    synth_ = Fl().new_fluid_synth(settings_);
    if (!synth_) return false;
    // The sound fonts asked for, else FluidSynth's own default.
    if (LoadNamedSoundFonts(synth_)) return true;
    char* fallback = nullptr;
    bool loaded = Fl().fluid_settings_dupstr(settings_, "synth.default-soundfont", &fallback) == FLUID_OK &&
                  fallback && *fallback && Fl().fluid_synth_sfload(synth_, fallback, 1) != FLUID_FAILED;
    Fl().fluid_free(fallback);
    return loaded;
  }

  void Reset() override { Fl().fluid_synth_system_reset(synth_); }

  void Send(const Event& e, const uint8_t* sysex) override {
    fluid_synth_t* s = synth_;
    int ch = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0x80: Fl().fluid_synth_noteoff(s, ch, e.data1); break;
      case 0x90: Fl().fluid_synth_noteon(s, ch, e.data1, e.data2); break;  // velocity 0 releases
      case 0xA0: Fl().fluid_synth_key_pressure(s, ch, e.data1, e.data2); break;
      case 0xB0: Fl().fluid_synth_cc(s, ch, e.data1, e.data2); break;
      case 0xC0: Fl().fluid_synth_program_change(s, ch, e.data1); break;
      case 0xD0: Fl().fluid_synth_channel_pressure(s, ch, e.data1); break;
      case 0xE0: Fl().fluid_synth_pitch_bend(s, ch, e.data2 << 7 | e.data1); break;
      case 0xF0:
        Fl().fluid_synth_sysex(s, reinterpret_cast<const char*>(sysex), static_cast<int>(e.length), nullptr, nullptr,
                          nullptr, 0);
        break;
      default: break;
    }
  }

  bool Render(int16_t* out, int frames) override {
    bool silent = true;
    while (frames > 0) {
      int n = std::min(frames, kMaxBlock);
      Fl().fluid_synth_write_float(synth_, n, scratch_, 0, 2, scratch_, 1, 2);
      for (int i = 0; i < 2 * n; ++i) {
        out[i] = ToS16(scratch_[i]);
        silent = silent && out[i] == 0;
      }
      out += 2 * n;
      frames -= n;
    }
    return !silent || Fl().fluid_synth_get_active_voice_count(synth_) > 0;
  }

 private:
  uint32_t rate_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  float scratch_[2 * kMaxBlock];
};

}  // namespace

// Nothing to ask of the owner's thread: the library, the settings and the
// synthesizer all come with Load.
std::unique_ptr<Synth> Synth::Begin(uint32_t rate) { return std::make_unique<FluidSynth>(rate); }

}  // namespace plat::midi
