// A MIDI song played by the music player itself: the sequencer hands each
// event to the backend's synthesizer at its own frame of the output, so a
// looping song starts over exactly where its last event falls, and the end of
// every pass is known to the frame. Used on the audio thread; whoever calls
// it keeps the calls apart (the music player holds its own lock around each).
//
// The synthesizer is the backend's: FluidSynth on Linux, rendering into the
// mix; the system's MIDI output on Windows, which sounds on its own (its
// events are sent as the mix reaches them).
#ifndef BRIMEL_PLATFORM_MIDI_SYNTH_H
#define BRIMEL_PLATFORM_MIDI_SYNTH_H

#include <cstdint>
#include <memory>

#include "platform/midi_file.h"

namespace plat::midi {

// The backend's synthesizer.
class Synth {
 public:
  // Made in two steps. Begin, on the thread that owns the audio output,
  // makes what is quick to make; null when the system has no synthesizer.
  // Load, on any thread, makes the rest (on Linux the library, a few
  // milliseconds, and its instruments, a few hundred) and says whether the
  // synthesizer can play.
  static std::unique_ptr<Synth> Begin(uint32_t rate);
  virtual ~Synth() = default;
  virtual bool Load() = 0;
  // Programs and controllers to their initial state, every voice silent.
  virtual void Reset() = 0;
  // One event; a system exclusive's body is `sysex`.
  virtual void Send(const Event& e, const uint8_t* sysex) = 0;
  // Renders `frames` frames of interleaved signed 16-bit stereo into `out`,
  // overwriting it; false when they are silent and no voice sounds any more.
  virtual bool Render(int16_t* out, int frames) = 0;
};

class Sequencer {
 public:
  // The two steps of the synthesizer (Synth::Begin and Synth::Load): keep
  // the object for later songs.
  static std::unique_ptr<Sequencer> Begin(uint32_t rate);
  bool Load() { return synth_->Load(); }

  // Plays `song` from its first event on a synthesizer reset to its initial
  // state (programs, controllers, no voice). The song must stay valid and
  // unchanged until the next Start or Halt.
  void Start(const Song* song, bool loop);
  // Silent at once: every voice ends and no further event is sent.
  void Halt();
  // Renders `frames` frames of interleaved signed 16-bit stereo into `out`,
  // overwriting it, and returns how many passes ended within them. A pass
  // ends at the song's last event; looping, the next pass begins in the same
  // frame with all controllers reset (notes still sounding ring on). Without
  // a loop the instruments' release goes on after the end until they are
  // silent. A song of no length is played once, also when looping.
  int Render(int16_t* out, int frames);
  // Whether the song is still being played: events are left, or it loops.
  bool Playing() const;

 private:
  explicit Sequencer(std::unique_ptr<Synth> synth) : synth_(std::move(synth)) {}
  void Send(const Event& e);

  std::unique_ptr<Synth> synth_;
  const Song* song_ = nullptr;
  bool loop_ = false;
  bool ended_ = true;      // no event is left to send in this play
  bool sounding_ = false;  // the synthesizer may still produce sound
  size_t next_ = 0;        // next event to send
  uint64_t pos_ = 0;       // frames since the start of the pass
};

}  // namespace plat::midi

#endif
