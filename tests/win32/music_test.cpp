// Music by name on Windows: the system's media player plays the file on an
// output of its own, beside the engine's sound stream, and its end notice
// reaches the program's message procedure through the main window. Under
// Wine each output is recorded to a file of its own format
// (with-audio-files.sh): the stream at 44.1 kHz stereo, the music in its
// file's format (here 22.05 kHz mono).
//
// Built twice: as win32_music, alone in its folder, and as win32_ogg, beside
// the Ogg Vorbis DLLs (OGG_DLLS), where the Ogg stream plays too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "brimel.h"
#include "music/audio_capture.h"
#include "platform/music_player.h"
#include "platform/sound_device.h"
#include "sound/wav_builder.h"
#include "support/engine.h"
#include "support/recording.h"
#include "support/testing.h"

namespace {

constexpr int kMusicRate = 22050;
constexpr int kMusicFrames = 6615;  // 0.3 s

// A sawtooth that is never zero, so the silence between plays shows.
std::vector<int16_t> MusicSamples() {
  std::vector<int16_t> s(kMusicFrames);
  for (int i = 0; i < kMusicFrames; ++i) s[i] = static_cast<int16_t>(1000 + (i % 100) * 60);
  return s;
}

std::string MusicWav() {
  std::vector<int16_t> s = MusicSamples();
  wav_builder::WavLayout w;
  w.rate = kMusicRate;
  w.data.assign(reinterpret_cast<const char*>(s.data()), s.size() * 2);
  return wav_builder::Build(w);
}

std::vector<int16_t> ReadSamples(const std::string& file) {
  std::string bytes = testing_support::ReadFile(file);
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

// The whole plays of `ref` in a mono recording.
struct Plays {
  int whole = 0;
};
Plays CountPlays(const std::vector<int16_t>& rec, const std::vector<int16_t>& ref) {
  Plays p;
  size_t f = 0;
  while (f < rec.size()) {
    if (rec[f] == 0) {
      ++f;
      continue;
    }
    size_t n = 0;
    while (n < ref.size() && f + n < rec.size() && rec[f + n] == ref[n]) ++n;
    if (n == ref.size()) ++p.whole;
    f += std::max<size_t>(n, 1);
  }
  return p;
}

// The program: its procedures keep what reaches them.
struct Program {
  IEng* eng = nullptr;
  std::vector<int32_t> notices;  // lParam of each end notice
  size_t wanted = 0;             // the loop ends after this many notices
  uint64_t noticeFrame = 0;      // stream frames mixed at the last notice
  uint64_t giveUp = 0;
};
Program program;

void OnMessage(uint32_t msg, uint32_t wParam, int32_t lParam) {
  if (msg != MM_MCINOTIFY || wParam != MCI_NOTIFY_SUCCESSFUL) return;
  program.notices.push_back(lParam);
  program.noticeFrame = plat::snd::MixedFrames();
}

// Ends the main loop a quarter of a second of output after the wanted notice,
// so a notice too many would still arrive.
void OnUpdate() {
  uint64_t now = plat::snd::MixedFrames();
  if ((program.notices.size() >= program.wanted && now > program.noticeFrame + 11025) || now > program.giveUp)
    program.eng->Quit();
}

class WinMusic : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    testing_support::RecordSoundTo(dir_.Path() + "/out.raw");
    program = Program{};
    h_ = std::make_unique<testing_support::EngineHandles>();
    ASSERT_EQ(h_->OpenWindow("music"), "");
    ASSERT_TRUE(plat::snd::DeviceOpen());
    program.eng = h_->eng;
    h_->eng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&OnUpdate));
    h_->eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&OnMessage));
    testing_support::WriteFile("tone.wav", MusicWav());
  }
  // Plays `name` and runs the main loop until `notices` end notices came or
  // 20 s of output passed.
  void PlayAndRun(const char* name, bool loop, size_t notices) {
    program.wanted = notices;
    program.giveUp = plat::snd::MixedFrames() + 20 * 44100;
    h_->snd->PlayMusic(name, loop);
    h_->eng->MainLoop(60);
  }
  // Every play the player started, one after the other: the system opens
  // an output for each.
  std::vector<int16_t> MusicRecording() {
    std::vector<int16_t> all;
    for (const std::string& file : testing_support::SoundRecordings(dir_.Path() + "/music.raw", kMusicRate, 1)) {
      std::vector<int16_t> one = ReadSamples(file);
      all.insert(all.end(), one.begin(), one.end());
    }
    return all;
  }

  testing_support::ScopedWorkDir dir_;
  std::unique_ptr<testing_support::EngineHandles> h_;
};

TEST_P(WinMusic, WavByNamePlaysWholeAndEachEndIsNoticed) {
  const bool loop = GetParam();
  PlayAndRun("tone.wav", loop, loop ? 3 : 1);
  const uint16_t device = plat::music::Current();
  ASSERT_NE(device, 0);
  EXPECT_EQ(plat::music::IsPlaying(device), loop);
  h_->snd->StopMusic();
  EXPECT_EQ(plat::music::Current(), 0);
  h_->Release();  // closes the player and the stream

  if (loop) {
    ASSERT_GE(program.notices.size(), 3u);
  } else {
    EXPECT_EQ(program.notices.size(), 1u) << "one notice, and none after it";
  }
  for (int32_t n : program.notices) EXPECT_EQ(n, device);
  // Every notice stands for a whole play, sample for sample.
  Plays plays = CountPlays(MusicRecording(), MusicSamples());
  if (loop) {
    EXPECT_GE(plays.whole, static_cast<int>(program.notices.size()));
  } else {
    EXPECT_EQ(plays.whole, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Loop, WinMusic, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Looping" : "Once"; });

// MIDI has no synthesizer under Wine: the system opens the file but has no
// output to play it on, so the player refuses it; the program hears nothing
// and gets no notice, while the stream plays on.
TEST_F(WinMusic, UnplayableFileGivesNoMusicAndNoNotice) {
  std::string mid = testing_support::FixturePath("music/notes.mid");
  ASSERT_EQ(plat::music::Open(mid.c_str()), 0);
  PlayAndRun(mid.c_str(), true, 0);
  EXPECT_EQ(plat::music::Current(), 0);
  EXPECT_TRUE(program.notices.empty());
  EXPECT_TRUE(plat::snd::DeviceOpen());
}

// The sound system's lines once the window opened the device: the Ogg
// Vorbis decoder is the DLL beside the program, or there is none.
TEST_F(WinMusic, OggIsReadyOnlyWithTheDllBesideTheProgram) {
  h_->Release();
  std::vector<std::string> lines;
  for (const std::string& line : testing_support::ReadLogMessages(dir_.Path() + "/log.txt"))
    if (line.rfind("Sound   : ", 0) == 0) lines.push_back(line.substr(10));
#ifdef OGG_DLLS
  const char* ogg = "Ogg Vorbis ready";
#else
  const char* ogg = "Can't initialize Ogg Vorbis";
#endif
  EXPECT_EQ(lines, (std::vector<std::string>{"DirectSound Initialized", ogg}));
}

#ifdef OGG_DLLS
// Everything at once: a looping sample and a looping Ogg stream mixed into
// the engine's stream, music by name on the system's own output beside it.
// Each is heard whole: the stream holds the Ogg file's samples over the
// sample's level, pass after pass, and the music output the music's plays.
TEST_F(WinMusic, SamplesOggAndMusicByNamePlayTogether) {
  constexpr int16_t kLevel = 1000;
  std::string level = wav_builder::Build([&] {
    wav_builder::WavLayout w;
    w.data = wav_builder::Level(kLevel, 4410);
    return w;
  }());
  int32_t sample = h_->snd->LoadMem("level", level.data(), static_cast<int32_t>(level.size()), 0);
  ASSERT_EQ(h_->snd->Play(sample, true, 0, 0, 0), sample);
  std::string ogg = testing_support::FixturePath("music/loop441.ogg");
  h_->snd->PlayMusic(ogg.c_str(), true);
  PlayAndRun("tone.wav", true, 3);
  h_->Release();

  EXPECT_GE(CountPlays(MusicRecording(), MusicSamples()).whole, 3);
  std::vector<int16_t> ref = music_test::DecodeOgg(ogg).pcm;
  ASSERT_FALSE(ref.empty());
  std::vector<int16_t> rec = ReadSamples(testing_support::SoundRecording(dir_.Path() + "/out.raw"));
  for (int16_t& v : rec) v = static_cast<int16_t>(v - kLevel);
  int64_t start = music_test::FindExact(rec, ref, 0);
  ASSERT_GE(start, 0) << "the Ogg stream over the sample's level";
  EXPECT_GE(music_test::MatchingFrames(rec, static_cast<size_t>(start), ref, true, 3 * ref.size() / 2),
            3 * ref.size() / 2 / 2)
      << "two passes of the Ogg file, gapless";
}
#endif

}  // namespace
