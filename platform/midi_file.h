// Standard MIDI Files read into one list of timed events, so that a
// synthesizer can be driven sample by sample: the music player renders MIDI
// itself, which lets a looping song start over exactly at the end of its last
// event and report every pass. Pure code: no system library.
#ifndef BRIMEL_PLATFORM_MIDI_FILE_H
#define BRIMEL_PLATFORM_MIDI_FILE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::midi {

struct Event {
  uint64_t frame;   // output frame from the start of the song
  uint8_t status;   // channel message (0x80-0xEF), or 0xF0 for a system exclusive
  uint8_t data1;
  uint8_t data2;
  uint32_t sysex;   // 0xF0: offset of the message body in Song::sysex
  uint32_t length;  // 0xF0: its length (without F0 and the closing F7)
};

struct Song {
  std::vector<Event> events;  // in time order; simultaneous events in file order
  std::vector<uint8_t> sysex;
  // Frame of the song's last event (an end-of-track mark counts): where one
  // pass ends and, looping, the next begins.
  uint64_t length = 0;
};

// Reads a Standard MIDI File (format 0, 1 or 2; tracks of format 2 are played
// together, as format 1) with its tempo map, at `rate` output frames per
// second. Tolerates what players commonly tolerate: other chunks between the
// tracks, running status that goes on after a meta or system exclusive event,
// a last track cut short or without its end-of-track mark (the track then
// ends at its last whole event). False for data that is not a MIDI file
// (no "MThd" header, no track, a zero division) and for a zero rate.
bool Read(const uint8_t* data, size_t size, uint32_t rate, Song& song);

}  // namespace plat::midi

#endif
