#include "platform/sdl/midi_synth.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace plat::midi {

namespace {

constexpr int kBlock = 512;        // frames rendered per call into the synthesizer
constexpr int kChannels = 16;
constexpr int kResetAllControllers = 121;

// The sound fonts named in SDL_SOUNDFONTS (a list split by colons), as SDL
// programs are used to naming them; when it is not set, FluidR3 where it is
// installed. True when at least one loaded.
bool LoadNamedSoundFonts(fluid_synth_t* synth) {
  const char* named = std::getenv("SDL_SOUNDFONTS");
  std::string list = named && *named ? named : "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  bool any = false;
  std::istringstream paths(list);
  for (std::string path; std::getline(paths, path, ':');)
    if (access(path.c_str(), R_OK) == 0 && fluid_is_soundfont(path.c_str())) any = fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED || any;
  return any;
}

int16_t ToS16(float x) {
  x = std::clamp(x * 32768.0f, -32768.0f, 32767.0f);
  return static_cast<int16_t>(std::lrint(x));
}

}  // namespace

struct Sequencer::Impl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  float scratch[2 * kBlock];

  ~Impl() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

std::unique_ptr<Sequencer> Sequencer::Begin(uint32_t rate) {
  auto impl = std::make_unique<Impl>();
  impl->settings = new_fluid_settings();
  if (!impl->settings) return nullptr;
  fluid_settings_setnum(impl->settings, "synth.sample-rate", static_cast<double>(rate));
  return std::unique_ptr<Sequencer>(new Sequencer(std::move(impl)));
}

bool Sequencer::Load() {
  impl_->synth = new_fluid_synth(impl_->settings);
  if (!impl_->synth) return false;
  // The sound fonts asked for, else FluidSynth's own default.
  if (LoadNamedSoundFonts(impl_->synth)) return true;
  char* fallback = nullptr;
  bool loaded = fluid_settings_dupstr(impl_->settings, "synth.default-soundfont", &fallback) == FLUID_OK &&
                fallback && *fallback && fluid_synth_sfload(impl_->synth, fallback, 1) != FLUID_FAILED;
  fluid_free(fallback);
  return loaded;
}

Sequencer::Sequencer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Sequencer::~Sequencer() = default;

void Sequencer::Start(const Song* song, bool loop) {
  fluid_synth_system_reset(impl_->synth);
  song_ = song;
  loop_ = loop;
  ended_ = song == nullptr;
  sounding_ = song != nullptr;
  next_ = 0;
  pos_ = 0;
}

void Sequencer::Halt() {
  fluid_synth_system_reset(impl_->synth);
  song_ = nullptr;
  ended_ = true;
  sounding_ = false;
}

bool Sequencer::Playing() const { return song_ && (!ended_ || loop_); }

void Sequencer::Send(const Event& e) {
  fluid_synth_t* s = impl_->synth;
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
      fluid_synth_sysex(s, reinterpret_cast<const char*>(song_->sysex.data() + e.sysex),
                        static_cast<int>(e.length), nullptr, nullptr, nullptr, 0);
      break;
    default: break;
  }
}

int Sequencer::Render(int16_t* out, int frames) {
  int passes = 0;
  while (frames > 0) {
    if (!ended_) {
      const std::vector<Event>& events = song_->events;
      while (next_ < events.size() && events[next_].frame <= pos_) Send(events[next_++]);
      if (next_ == events.size() && pos_ >= song_->length) {
        ++passes;
        if (loop_ && song_->length > 0) {
          // The next pass, in this very frame. What the last pass left in the
          // controllers (a bend, the pedal) does not carry over into it.
          for (int ch = 0; ch < kChannels; ++ch) fluid_synth_cc(impl_->synth, ch, kResetAllControllers, 0);
          next_ = 0;
          pos_ = 0;
          continue;
        }
        ended_ = true;
      }
    }
    if (!sounding_) {
      std::memset(out, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
      break;
    }
    int n = std::min(frames, kBlock);
    if (!ended_) {
      uint64_t until = next_ < song_->events.size() ? song_->events[next_].frame : song_->length;
      n = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(n), until - pos_));
    }
    RenderSynth(out, n);
    pos_ += static_cast<uint64_t>(n);
    out += 2 * n;
    frames -= n;
  }
  return passes;
}

void Sequencer::RenderSynth(int16_t* out, int frames) {
  float* buf = impl_->scratch;
  fluid_synth_write_float(impl_->synth, frames, buf, 0, 2, buf, 1, 2);
  bool silent = true;
  for (int i = 0; i < 2 * frames; ++i) {
    out[i] = ToS16(buf[i]);
    silent = silent && out[i] == 0;
  }
  // After the last event the release tails (and the effects after them) fade
  // out; once nothing sounds the synthesizer is no longer run.
  if (ended_ && silent && fluid_synth_get_active_voice_count(impl_->synth) == 0) sounding_ = false;
}

}  // namespace plat::midi
