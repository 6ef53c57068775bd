#include <algorithm>
#include <cstring>

#include "platform/midi_synth.h"

namespace plat::midi {

namespace {

constexpr int kBlock = 512;  // frames rendered per call into the synthesizer
constexpr int kChannels = 16;
constexpr uint8_t kResetAllControllers = 121;

}  // namespace

std::unique_ptr<Sequencer> Sequencer::Begin(uint32_t rate) {
  std::unique_ptr<Synth> synth = Synth::Begin(rate);
  if (!synth) return nullptr;
  return std::unique_ptr<Sequencer>(new Sequencer(std::move(synth)));
}

void Sequencer::Start(const Song* song, bool loop) {
  synth_->Reset();
  song_ = song;
  loop_ = loop;
  ended_ = song == nullptr;
  sounding_ = song != nullptr;
  next_ = 0;
  pos_ = 0;
}

void Sequencer::Halt() {
  synth_->Reset();
  song_ = nullptr;
  ended_ = true;
  sounding_ = false;
}

bool Sequencer::Playing() const { return song_ && (!ended_ || loop_); }

void Sequencer::Send(const Event& e) {
  synth_->Send(e, e.status == 0xF0 ? song_->sysex.data() + e.sysex : nullptr);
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
          for (int ch = 0; ch < kChannels; ++ch)
            synth_->Send(Event{pos_, static_cast<uint8_t>(0xB0 | ch), kResetAllControllers, 0, 0, 0}, nullptr);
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
    // After the last event the release tails (and the effects after them)
    // fade out; once nothing sounds the synthesizer is no longer run.
    if (!synth_->Render(out, n) && ended_) sounding_ = false;
    pos_ += static_cast<uint64_t>(n);
    out += 2 * n;
    frames -= n;
  }
  return passes;
}

}  // namespace plat::midi
