// Fuzz target for the MIDI file reader: any bytes must give a clean result,
// and a song it accepts must be one the sequencer can walk: events in time
// order, none after the end of the pass, system exclusive bodies inside the
// song's own bytes.
// fuzz-sources: platform/midi_file.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  plat::midi::Song song;
  if (!plat::midi::Read(data, size, 44100, song)) {
    if (!song.events.empty() || song.length != 0) abort();
    return 0;
  }
  uint64_t last = 0;
  for (const plat::midi::Event& e : song.events) {
    if (e.frame < last || e.frame > song.length) abort();
    last = e.frame;
    if (e.status == 0xF0) {
      if (e.length == 0 || e.sysex > song.sysex.size() || e.length > song.sysex.size() - e.sysex) abort();
    } else if (e.status < 0x80 || e.status > 0xEF || (e.data1 | e.data2) & 0x80) {
      abort();
    }
  }
  return 0;
}
