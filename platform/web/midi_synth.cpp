// MIDI in the browser: the page has no synthesizer to send events to (Web
// MIDI reaches outside devices only, behind a permission), so MIDI music is
// refused, as on a system without a MIDI output.
#include "platform/midi_synth.h"

namespace plat::midi {

std::unique_ptr<Synth> Synth::Begin(uint32_t) { return nullptr; }

}  // namespace plat::midi
