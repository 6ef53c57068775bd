// A MIDI song played through FluidSynth by the music player itself: each event
// goes to the synthesizer at its own frame of the output, so a looping song
// starts over exactly where its last event falls, and the end of every pass
// is known to the frame. Used on the audio thread; whoever calls it keeps the
// calls apart (the music player holds its own lock around each).
#ifndef BRIMEL_PLATFORM_MIDI_SYNTH_H
#define BRIMEL_PLATFORM_MIDI_SYNTH_H

#include <cstdint>
#include <memory>

#include "platform/midi_file.h"

namespace plat::midi {

class Sequencer {
 public:
  // A synthesizer at `rate` frames per second is made in two steps. Begin,
  // on the thread that owns SDL's audio (FluidSynth's settings ask SDL for
  // its audio devices), makes the settings; null when it cannot. Load, on
  // any thread, makes the synthesizer with the instruments of the sound
  // fonts SDL_SOUNDFONTS names, else of FluidSynth's default sound font, and
  // says whether one loaded (the object is of no use otherwise). Loading
  // takes a few hundred milliseconds: keep the object for later songs.
  static std::unique_ptr<Sequencer> Begin(uint32_t rate);
  bool Load();
  ~Sequencer();
  Sequencer(const Sequencer&) = delete;
  Sequencer& operator=(const Sequencer&) = delete;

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
  struct Impl;
  explicit Sequencer(std::unique_ptr<Impl> impl);
  void Send(const Event& e);
  void RenderSynth(int16_t* out, int frames);

  std::unique_ptr<Impl> impl_;
  const Song* song_ = nullptr;
  bool loop_ = false;
  bool ended_ = true;      // no event is left to send in this play
  bool sounding_ = false;  // the synthesizer may still produce sound
  size_t next_ = 0;        // next event to send
  uint64_t pos_ = 0;       // frames since the start of the pass
};

}  // namespace plat::midi

#endif
