// Music through ISnd: the name rule, the two back-ends side by side, Ogg data
// that cannot be played, and the library check. The sound device is opened by
// TSnd::Init, as IWnd.Create does; the output is recorded by SDL's disk driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "core/log.h"
#include "music/audio_capture.h"
#include "platform/music_player.h"
#include "platform/sound_device.h"
#include "platform/vorbisfile.h"
#include "sound/snd.h"
#include "support/testing.h"

using namespace music_test;
using testing_support::FixturePath;
using testing_support::ReadLogMessages;

namespace {

constexpr size_t kHalfFrames = 8192;  // one half of the stream buffer, 44100 Hz stereo

std::string Fixture(const std::string& name) { return FixturePath("music/" + name); }

void CopyFixture(const std::string& name, const std::string& as) {
  std::filesystem::copy_file(Fixture(name), as, std::filesystem::copy_options::overwrite_existing);
}

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordTo(dir_.Path() + "/out.raw"); }
  // Releasing the sound object also ends whatever music still plays.
  void TearDown() override {
    if (snd_) snd_->Release();
    if (eng_) eng_->Release();
    if (log_) log_->Release();
  }
  // The engine with its log, and the sound device as IWnd.Create opens it.
  void Start() {
    eng_ = GetEngine("log.txt");
    log_ = eng_->Log();
    snd_ = eng_->Snd();
    Registry.Snd->Init();
    ASSERT_TRUE(plat::snd::DeviceOpen());
  }
  std::vector<int16_t> Recording() {
    plat::snd::CloseDevice();
    return ReadPcm(dir_.Path() + "/out.raw");
  }
  bool PlayedAhead(double seconds) {
    return WaitMixed(plat::snd::MixedFrames() + static_cast<uint64_t>(seconds * 44100));
  }
  std::vector<std::string> Log() { return ReadLogMessages(dir_.Path() + "/log.txt"); }

  testing_support::ScopedWorkDir dir_;
  IEng* eng_ = nullptr;
  ILog* log_ = nullptr;
  ISnd* snd_ = nullptr;
};

bool HasLine(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// ---- the name rule ----------------------------------------------------------

struct NameCase {
  const char* fixture;
  const char* name;
  bool ogg;
};

class MusicNameTest : public MusicTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(MusicNameTest, LastThreeCharactersChooseTheBackEnd) {
  const NameCase& c = GetParam();
  Start();
  CopyFixture(c.fixture, c.name);
  snd_->PlayMusic(c.name, false);
  if (!c.ogg) {
    EXPECT_NE(plat::music::Current(), 0);
    EXPECT_TRUE(plat::music::IsPlaying(plat::music::Current()));
    return;
  }
  EXPECT_EQ(plat::music::Current(), 0);
  ASSERT_TRUE(PlayedAhead(0.8));
  snd_->StopMusic();
  Decoded ref = DecodeOgg(Fixture(c.fixture));
  std::vector<int16_t> rec = Recording();
  int64_t start = FindExact(rec, ref.pcm, 0);
  ASSERT_GE(start, 0) << "not streamed";
  EXPECT_GE(MatchingFrames(rec, static_cast<size_t>(start), ref.pcm, false, SIZE_MAX), 2 * kHalfFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MusicNameTest,
    ::testing::Values(NameCase{"two_tones.ogg", "music.OGG", true}, NameCase{"two_tones.ogg", "music.ogg", true},
                      NameCase{"two_tones.ogg", "fogg", true}, NameCase{"short.wav", "tune.wav", false},
                      NameCase{"notes.mid", "tune.mid", false}, NameCase{"short.wav", "gg", false}),
    [](const auto& info) {
      std::string n;
      for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// ---- how soon the music starts -----------------------------------------------

struct OnsetCase {
  const char* name;
  const char* fixture;
  bool memory;  // PlayMusicMem instead of PlayMusic
};

class MusicOnsetTest : public MusicTest, public ::testing::WithParamInterface<OnsetCase> {};

// Frames of the file before its first sound, at the device rate.
size_t LeadingSilence(const Decoded& d) {
  size_t f = 0;
  while (f < d.Frames() && std::all_of(d.pcm.begin() + static_cast<long>(f * d.channels),
                                       d.pcm.begin() + static_cast<long>((f + 1) * d.channels),
                                       [](int16_t v) { return v == 0; }))
    ++f;
  return f * 44100 / static_cast<size_t>(d.rate);
}

TEST_P(MusicOnsetTest, FirstSoundComesWithinAMixingPeriodOfTheCall) {
  const OnsetCase& c = GetParam();
  std::string file = Fixture(c.fixture);
  bool wav = file.ends_with(".wav");
  Decoded ref = wav ? ReadWav(file) : DecodeOgg(file);
  ASSERT_GT(ref.Frames(), 0u);
  std::string bytes = testing_support::ReadFile(file);
  Start();
  ASSERT_TRUE(PlayedAhead(0.1));  // the device runs at its own pace already
  uint64_t before = plat::snd::MixedFrames();
  if (c.memory) {
    snd_->PlayMusicMem(bytes.data(), static_cast<int32_t>(bytes.size()), false);
  } else {
    snd_->PlayMusic(file.c_str(), false);
  }
  uint64_t at = plat::snd::MixedFrames();
  ASSERT_TRUE(PlayedAhead(0.2));
  snd_->StopMusic();
  std::vector<int16_t> rec = Recording();
  size_t first = FirstSound(rec, static_cast<size_t>(before));
  ASSERT_LT(first * 2, rec.size()) << "no sound";
  // Counted from the call's return. One mixing period is 1024 frames
  // (23 ms); the call may return just after one began, and the file is
  // opened and its first frames decoded on a worker meanwhile. How long that
  // and the call take is the benchmark's to measure (bench/music).
#ifdef BRIMEL_SANITIZED
  constexpr double kOnsetMs = 100.0;
#else
  constexpr double kOnsetMs = 30.0;
#endif
  double onsetMs = (static_cast<double>(first) - static_cast<double>(at + LeadingSilence(ref))) / 44.1;
  EXPECT_LT(onsetMs, kOnsetMs);
}

INSTANTIATE_TEST_SUITE_P(Files, MusicOnsetTest,
                         ::testing::Values(OnsetCase{"ogg_44100_stereo", "two_tones.ogg", false},
                                           OnsetCase{"ogg_22050_mono", "mono22050.ogg", false},
                                           OnsetCase{"ogg_from_memory", "two_tones.ogg", true},
                                           OnsetCase{"wav_44100_stereo", "loop441.wav", false},
                                           OnsetCase{"wav_22050_mono", "short.wav", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the two back-ends together ------------------------------------------

TEST_F(MusicTest, OggStartedOverPlayerMusicLeavesItAndStopMusicStopsBoth) {
  Start();
  snd_->StopMusic();  // nothing playing: nothing happens
  snd_->PlayMusic(Fixture("long.wav").c_str(), true);
  uint16_t device = plat::music::Current();
  ASSERT_NE(device, 0);
  snd_->PlayMusic(Fixture("two_tones.ogg").c_str(), true);
  ASSERT_TRUE(PlayedAhead(0.6));
  EXPECT_EQ(plat::music::Current(), device);
  EXPECT_TRUE(plat::music::IsPlaying(device));
  snd_->StopMusic();
  EXPECT_EQ(plat::music::Current(), 0);
  uint64_t stoppedAt = plat::snd::MixedFrames();
  ASSERT_TRUE(PlayedAhead(0.3));
  // The same Ogg file again: a new stream from its first sample.
  uint64_t againAt = plat::snd::MixedFrames();
  snd_->PlayMusic(Fixture("two_tones.ogg").c_str(), false);
  ASSERT_TRUE(PlayedAhead(1.0));
  snd_->StopMusic();

  Decoded ref = DecodeOgg(Fixture("two_tones.ogg"));
  std::vector<int16_t> rec = Recording();
  // Both back-ends fell silent with StopMusic (a mixing period of slack).
  size_t quietFrom = static_cast<size_t>(stoppedAt) + 2048;
  EXPECT_GE(SilentFrames(rec, quietFrom), static_cast<size_t>(againAt - quietFrom));
  int64_t again = FindExact(rec, ref.pcm, static_cast<size_t>(againAt));
  ASSERT_GE(again, 0);
  EXPECT_GE(MatchingFrames(rec, static_cast<size_t>(again), ref.pcm, false, SIZE_MAX), 2 * kHalfFrames);
}

TEST_F(MusicTest, SecondPlayerFileClosesTheFirstAndStopsTheOggStream) {
  Start();
  snd_->PlayMusic(Fixture("long.wav").c_str(), false);
  uint16_t first = plat::music::Current();
  snd_->PlayMusic(Fixture("two_tones.ogg").c_str(), true);
  ASSERT_TRUE(PlayedAhead(0.3));
  snd_->PlayMusic(Fixture("short.wav").c_str(), false);  // 0.3 s
  uint16_t second = plat::music::Current();
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  ASSERT_TRUE(WaitFor([&] { return !plat::music::IsPlaying(second); }));
  uint64_t endedAt = plat::snd::MixedFrames();
  ASSERT_TRUE(PlayedAhead(0.5));
  // Ended without a loop: the device stays open until StopMusic.
  EXPECT_EQ(plat::music::Current(), second);
  snd_->StopMusic();
  EXPECT_EQ(plat::music::Current(), 0);
  std::vector<int16_t> rec = Recording();
  size_t from = static_cast<size_t>(endedAt) + 2048;
  EXPECT_GE(SilentFrames(rec, from), 0.4 * 44100 - 2048) << "the Ogg stream still sounds";
}

// The first MIDI file's instruments load on a thread of their own; a play
// stopped, or replaced, before they are loaded never sounds once they are.
TEST_F(MusicTest, MidiStoppedWhileItsInstrumentsLoadNeverSounds) {
  Start();
  snd_->PlayMusic(Fixture("notes.mid").c_str(), true);
  uint16_t device = plat::music::Current();
  ASSERT_NE(device, 0);
  EXPECT_TRUE(plat::music::IsPlaying(device)) << "a play waiting for its instruments";
  snd_->StopMusic();
  uint64_t stoppedAt = plat::snd::MixedFrames();
  ASSERT_TRUE(PlayedAhead(1.0));  // the instruments are loaded by then
  std::vector<int16_t> rec = Recording();
  ASSERT_GT(rec.size() / 2, stoppedAt + 44100);
  EXPECT_EQ(SilentFrames(rec, static_cast<size_t>(stoppedAt) + 1024), rec.size() / 2 - stoppedAt - 1024);
}

TEST_F(MusicTest, MidiPlaysThroughTheSoundfont) {
  Start();
  snd_->PlayMusic(Fixture("notes.mid").c_str(), false);
  ASSERT_TRUE(PlayedAhead(1.0));
  snd_->StopMusic();
  std::vector<int16_t> rec = Recording();
  double energy = 0;
  for (int16_t s : rec) energy += static_cast<double>(s) * s;
  ASSERT_FALSE(rec.empty());
  EXPECT_GT(std::sqrt(energy / static_cast<double>(rec.size())), 100.0);
}

// A file that is MIDI by its name or its header but that the reader refuses
// is refused: no device, so no music and no notice, and nothing logged. No
// other decoder is asked to play it.
struct UnreadableCase {
  const char* name;
  std::string bytes;
};

class UnreadableMidiTest : public MusicTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableMidiTest, IsRefused) {
  const auto& [name, bytes] = GetParam();
  Start();
  std::vector<std::string> before = Log();
  testing_support::WriteFile(name, bytes);
  snd_->PlayMusic(name, true);
  EXPECT_EQ(plat::music::Current(), 0);
  ASSERT_TRUE(PlayedAhead(0.5));
  EXPECT_EQ(Log(), before);
  std::vector<int16_t> rec = Recording();
  ASSERT_GT(rec.size(), 0u);
  EXPECT_EQ(SilentFrames(rec, 0), rec.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableMidiTest,
    ::testing::Values(UnreadableCase{"empty.mid", ""}, UnreadableCase{"text.MID", "not a song at all"},
                      UnreadableCase{"wave.midi", testing_support::ReadFile(Fixture("short.wav"))},
                      UnreadableCase{"header_only.wav", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14)}),
    [](const auto& info) {
      std::string n;
      for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// ---- Ogg data that cannot be played ----------------------------------------

struct BadCase {
  const char* name;
  const char* file;  // fixture, or null for a memory block
  std::string bytes;
  bool nullBlock;
};

class UnplayableOggTest : public MusicTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(UnplayableOggTest, PlaysNothingAndLogsNothing) {
  const BadCase& c = GetParam();
  Start();
  std::vector<std::string> before = Log();
  ASSERT_TRUE(HasLine(before, "Sound   : Ogg Vorbis ready"));
  if (c.file) {
    snd_->PlayMusic(Fixture(c.file).c_str(), true);
  } else {
    snd_->PlayMusicMem(c.nullBlock ? nullptr : c.bytes.data(), static_cast<int32_t>(c.bytes.size()), true);
  }
  ASSERT_TRUE(PlayedAhead(0.8));
  snd_->StopMusic();
  EXPECT_EQ(Log(), before);
  std::vector<int16_t> rec = Recording();
  ASSERT_GT(rec.size(), 0u);
  EXPECT_EQ(SilentFrames(rec, 0), rec.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Data, UnplayableOggTest,
    ::testing::Values(BadCase{"garbage_file", "garbage.ogg", "", false},
                      BadCase{"empty_file", "empty.ogg", "", false},
                      BadCase{"truncated_file", "truncated.ogg", "", false},
                      BadCase{"missing_file", "no-such-file.ogg", "", false},
                      BadCase{"garbage_block", nullptr, std::string(4000, '\x5A'), false},
                      BadCase{"truncated_block", nullptr, testing_support::ReadFile(Fixture("two_tones.ogg")).substr(0, 200), false},
                      BadCase{"empty_block", nullptr, "", false}, BadCase{"null_block", nullptr, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the decoder library ------------------------------------------------------

TEST_F(MusicTest, MissingDecoderLibraryCannotInitializeOggAndOggPlaysNothing) {
  ASSERT_EQ(plat::vorbis::Load("libvorbisfile-not-installed.so.3"), nullptr);
  Start();
  std::vector<std::string> log = Log();
  EXPECT_TRUE(HasLine(log, "Sound   : Can't initialize Ogg Vorbis"));
  EXPECT_FALSE(HasLine(log, "Sound   : Ogg Vorbis ready"));
  snd_->PlayMusic(Fixture("two_tones.ogg").c_str(), true);
  ASSERT_TRUE(PlayedAhead(0.8));
  EXPECT_EQ(Log(), log);
  std::vector<int16_t> rec = Recording();
  EXPECT_EQ(SilentFrames(rec, 0), rec.size() / 2);
}

TEST_F(MusicTest, DecoderLibraryComesFromTheSystemNeverTheWorkingDirectory) {
  // A planted file of the library's name next to the program is never taken,
  // nor is a name that points into the working directory.
  testing_support::WriteFile("libvorbisfile.so.3", std::string(4096, '\0'));
  EXPECT_EQ(plat::vorbis::Load("./libvorbisfile.so.3"), nullptr);
}

TEST_F(MusicTest, DecoderLibraryLoadsFromASystemFolder) {
  testing_support::WriteFile("libvorbisfile.so.3", std::string(4096, '\0'));
  const plat::vorbis::Api* api = plat::vorbis::Load();
  ASSERT_NE(api, nullptr);
  std::string path = plat::vorbis::LoadedPath();
  EXPECT_EQ(path.front(), '/');
  EXPECT_NE(std::filesystem::path(path).parent_path(), std::filesystem::current_path());
}

}  // namespace
