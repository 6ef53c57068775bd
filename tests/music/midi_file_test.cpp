// Standard MIDI Files read into timed events: the times the sequencer plays
// them at (tempo map, time-code divisions, tracks side by side), the length
// of a pass, and what is refused or tolerated.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/midi_file.h"
#include "support/testing.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRate = 44100;

void Append(Bytes& b, std::initializer_list<int> v) {
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
}

void Be32(Bytes& b, uint32_t v) { Append(b, {int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)}); }

Bytes Header(int format, int tracks, int division) {
  Bytes b{'M', 'T', 'h', 'd'};
  Be32(b, 6);
  Append(b, {0, format, tracks >> 8, tracks & 0xFF, division >> 8, division & 0xFF});
  return b;
}

void Chunk(Bytes& file, const char* id, const Bytes& body) {
  file.insert(file.end(), id, id + 4);
  Be32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
}

Bytes Track(std::initializer_list<int> events) {
  Bytes b;
  Append(b, events);
  return b;
}

struct Expected {
  uint64_t frame;
  int status;
  int data1;
};

struct ReadCase {
  const char* name;
  Bytes file;
  std::vector<Expected> events;
  uint64_t length;
};

class MidiReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MidiReadTest, EventsComeAtTheirFramesAndThePassEndsAtTheLastEvent) {
  const ReadCase& c = GetParam();
  plat::midi::Song song;
  ASSERT_TRUE(plat::midi::Read(c.file.data(), c.file.size(), kRate, song));
  ASSERT_EQ(song.events.size(), c.events.size());
  for (size_t i = 0; i < c.events.size(); ++i) {
    EXPECT_EQ(song.events[i].frame, c.events[i].frame) << "event " << i;
    EXPECT_EQ(song.events[i].status, c.events[i].status) << "event " << i;
    EXPECT_EQ(song.events[i].data1, c.events[i].data1) << "event " << i;
  }
  EXPECT_EQ(song.length, c.length);
}

Bytes File(const Bytes& header, std::initializer_list<Bytes> tracks) {
  Bytes f = header;
  for (const Bytes& t : tracks) Chunk(f, "MTrk", t);
  return f;
}

// 96 ticks a quarter note at the default 120 beats a minute: a tick is 1/192 s.
INSTANTIATE_TEST_SUITE_P(
    Files, MidiReadTest,
    ::testing::Values(
        // The test fixture's shape: three notes of a quarter each, the end
        // of track with the last release.
        ReadCase{"three_notes",
                 File(Header(0, 1, 96), {Track({0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0x90, 64, 100, 96, 0x80,
                                                 64, 0, 0, 0xFF, 0x2F, 0})}),
                 {{0, 0x90, 60}, {22050, 0x80, 60}, {22050, 0x90, 64}, {44100, 0x80, 64}},
                 44100},
        // Running status (the second and third events have no status byte);
        // a long delta written in two bytes (0x81 0x40 = 192); the end of
        // track a quarter after the last note makes the pass that long.
        ReadCase{"running_status_and_trailing_rest",
                 File(Header(0, 1, 96), {Track({0, 0x91, 60, 100, 0x81, 0x40, 60, 0, 0, 62, 90, 96, 0xFF, 0x2F, 0})}),
                 {{0, 0x91, 60}, {44100, 0x91, 60}, {44100, 0x91, 62}},
                 66150},
        // Tempo doubled after one quarter: the next quarter lasts half as long.
        ReadCase{"tempo_change",
                 File(Header(0, 1, 96), {Track({0, 0xC0, 5, 96, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90, 0, 0x90, 60, 100, 96,
                                                 0x80, 60, 0, 0, 0xFF, 0x2F, 0})}),
                 {{0, 0xC0, 5}, {22050, 0x90, 60}, {33075, 0x80, 60}},
                 33075},
        // Format 1: the tempo in the first track applies to the second;
        // events at the same time keep the order of the tracks; the pass
        // lasts as long as the longest track.
        ReadCase{"two_tracks",
                 File(Header(1, 2, 96),
                      {Track({0, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40, 0, 0xB0, 7, 100, 0, 0xFF, 0x2F, 0}),
                       Track({0, 0x90, 60, 100, 0, 0xB1, 10, 64, 48, 0x80, 60, 0, 0, 0xFF, 0x2F, 0})}),
                 {{0, 0xB0, 7}, {0, 0x90, 60}, {0, 0xB1, 10}, {22050, 0x80, 60}},
                 22050},
        // Time code: 25 frames of 40 ticks a second, a millisecond a tick.
        ReadCase{"time_code",
                 File(Header(0, 1, 0xE728), {Track({0, 0x90, 60, 100, 0x87, 0x68, 0x80, 60, 0, 0, 0xFF, 0x2F, 0})}),
                 {{0, 0x90, 60}, {44100, 0x80, 60}},
                 44100},
        // A system exclusive message is kept (its body), a meta event that
        // is not the tempo or the end is passed over, and a track without
        // its end-of-track mark ends at its last event.
        ReadCase{"sysex_and_no_end_mark",
                 File(Header(0, 1, 96), {Track({0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0, 0xFF, 0x03, 2, 'h', 'i',
                                                 48, 0x90, 60, 100})}),
                 {{0, 0xF0, 0}, {11025, 0x90, 60}},
                 11025},
        // Running status goes on after a meta event (a text) and after a
        // system exclusive one, as common players take it.
        ReadCase{"running_status_across_meta_and_sysex",
                 File(Header(0, 1, 96), {Track({0, 0x90, 60, 100, 48, 0xFF, 0x01, 1, 'x', 0, 60, 0, 0, 0xF0, 2, 0x7D,
                                                 0xF7, 48, 62, 100, 0, 0xFF, 0x2F, 0})}),
                 {{0, 0x90, 60}, {11025, 0x90, 60}, {11025, 0xF0, 0}, {22050, 0x90, 62}},
                 22050}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MidiFileTest, SystemExclusiveBodyIsKeptWithoutItsFrame) {
  Bytes file = File(Header(0, 1, 96), {Track({0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0, 0xFF, 0x2F, 0})});
  plat::midi::Song song;
  ASSERT_TRUE(plat::midi::Read(file.data(), file.size(), kRate, song));
  ASSERT_EQ(song.events.size(), 1u);
  const plat::midi::Event& e = song.events[0];
  ASSERT_EQ(e.length, 4u);
  EXPECT_EQ(Bytes(song.sysex.begin() + e.sysex, song.sysex.begin() + e.sysex + e.length), (Bytes{0x7E, 0x7F, 0x09, 0x01}));
}

TEST(MidiFileTest, DamagedTracksEndAtTheirLastWholeEventAndOtherChunksArePassedOver) {
  Bytes file = Header(1, 3, 96);
  Chunk(file, "MTrk", Track({0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0}));
  Chunk(file, "XFIH", Track({1, 2, 3, 4}));
  // A system message that has no place in a file ends the track before it.
  Chunk(file, "MTrk", Track({0, 0x90, 62, 100, 48, 0xF4, 0x80, 62, 0}));
  // The last track is cut in the middle of its second event.
  Chunk(file, "MTrk", Track({0, 0x90, 64, 100, 0x81, 0x40, 0x80, 64}));
  file.resize(file.size() - 1);
  plat::midi::Song song;
  ASSERT_TRUE(plat::midi::Read(file.data(), file.size(), kRate, song));
  std::vector<int> keys;
  for (const auto& e : song.events) keys.push_back(e.data1);
  EXPECT_EQ(keys, (std::vector<int>{60, 62, 64, 60}));
  EXPECT_EQ(song.length, 22050u);
}

TEST(MidiFileTest, FixtureOfTheMusicTestsIsThreeNotesOfHalfASecond) {
  std::string bytes = testing_support::ReadFile(testing_support::FixturePath("music/notes.mid"));
  plat::midi::Song song;
  ASSERT_TRUE(plat::midi::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kRate, song));
  EXPECT_EQ(song.events.size(), 6u);
  EXPECT_EQ(song.length, 66150u);
}

TEST(MidiFileTest, WhatIsNotAMidiFileIsRefused) {
  Bytes good = File(Header(0, 1, 96), {Track({0, 0x90, 60, 100, 0, 0xFF, 0x2F, 0})});
  plat::midi::Song song;
  ASSERT_TRUE(plat::midi::Read(good.data(), good.size(), kRate, song));
  Bytes noTrack = Header(0, 0, 96);
  Bytes zeroDivision = File(Header(0, 1, 0), {Track({0, 0x90, 60, 100})});
  Bytes shortHeader = good;
  shortHeader[7] = 5;
  Bytes riff = good;
  riff[0] = 'R';
  for (const Bytes* b : {&noTrack, &zeroDivision, &shortHeader, &riff}) {
    EXPECT_FALSE(plat::midi::Read(b->data(), b->size(), kRate, song));
    EXPECT_TRUE(song.events.empty());
  }
  EXPECT_FALSE(plat::midi::Read(good.data(), 13, kRate, song));
  EXPECT_FALSE(plat::midi::Read(nullptr, 0, kRate, song));
  EXPECT_FALSE(plat::midi::Read(good.data(), good.size(), 0, song));
}

}  // namespace
