// Music by name on Windows: the player decodes the file with Media Foundation
// (under Wine through GStreamer) and plays it in the engine's own stream, as
// on Linux; its end notice reaches the program's message procedure through
// the main window. Under Wine the stream is recorded to a file
// (with-audio-files.sh), 44.1 kHz stereo.
//
// Built twice: as win32_music, alone in its folder, and as win32_ogg, beside
// the DLLs the engine loads at run time (OGG_DLLS): the Ogg Vorbis decoder,
// and the resampler that music at another rate than the device's needs.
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

constexpr int kRate = 44100;
constexpr int kMusicFrames = 13230;  // 0.3 s

// A sawtooth that is never zero, so the silence between plays shows.
std::vector<int16_t> MusicSamples() {
  std::vector<int16_t> s(kMusicFrames);
  for (int i = 0; i < kMusicFrames; ++i) s[i] = static_cast<int16_t>(1000 + (i % 100) * 60);
  return s;
}

std::string MonoWav(const std::vector<int16_t>& s, int rate) {
  wav_builder::WavLayout w;
  w.rate = rate;
  w.data.assign(reinterpret_cast<const char*>(s.data()), s.size() * 2);
  return wav_builder::Build(w);
}

// A mono file as the stream plays it: the same sample on both sides.
std::vector<int16_t> Stereo(const std::vector<int16_t>& mono) {
  std::vector<int16_t> s;
  for (int16_t v : mono) s.insert(s.end(), {v, v});
  return s;
}

std::vector<int16_t> ReadSamples(const std::string& file) {
  std::string bytes = testing_support::ReadFile(file);
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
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
  if ((program.notices.size() >= program.wanted && now > program.noticeFrame + kRate / 4) || now > program.giveUp)
    program.eng->Quit();
}

class WinMusic : public ::testing::Test {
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
    testing_support::WriteFile("tone.wav", MonoWav(MusicSamples(), kRate));
  }
  // Plays `name` and runs the main loop until `notices` end notices came or
  // 20 s of output passed; returns the frames mixed when the call returned.
  uint64_t PlayAndRun(const std::string& name, bool loop, size_t notices) {
    program.wanted = notices;
    program.giveUp = plat::snd::MixedFrames() + 20 * kRate;
    h_->snd->PlayMusic(name.c_str(), loop);
    uint64_t at = plat::snd::MixedFrames();
    h_->eng->MainLoop(60);
    return at;
  }
  // Stops everything and returns the stream as recorded.
  std::vector<int16_t> Finish() {
    h_->snd->StopMusic();
    EXPECT_EQ(plat::music::Current(), 0);
    h_->Release();  // closes the player and the stream
    return ReadSamples(testing_support::SoundRecording(dir_.Path() + "/out.raw"));
  }

  testing_support::ScopedWorkDir dir_;
  std::unique_ptr<testing_support::EngineHandles> h_;
};

class WinMusicLoop : public WinMusic, public ::testing::WithParamInterface<bool> {};

// Sample for sample, pass after pass with nothing between them, one notice
// for each pass and none after the last.
TEST_P(WinMusicLoop, WavByNamePlaysWholeAndEachEndIsNoticed) {
  const bool loop = GetParam();
  uint64_t at = PlayAndRun("tone.wav", loop, loop ? 3 : 1);
  const uint16_t device = plat::music::Current();
  ASSERT_NE(device, 0);
  EXPECT_EQ(plat::music::IsPlaying(device), loop);
  std::vector<int16_t> rec = Finish();

  if (loop) {
    ASSERT_GE(program.notices.size(), 3u);
  } else {
    ASSERT_EQ(program.notices.size(), 1u) << "one notice, and none after it";
  }
  for (int32_t n : program.notices) EXPECT_EQ(n, device);
  std::vector<int16_t> ref = Stereo(MusicSamples());
  int64_t start = music_test::FindExact(rec, ref, static_cast<size_t>(at));
  ASSERT_GE(start, 0) << "the file's first frames are not in the stream";
  size_t played = music_test::MatchingFrames(rec, static_cast<size_t>(start), ref, loop, SIZE_MAX);
  if (loop) {
    EXPECT_GE(played, program.notices.size() * kMusicFrames) << "a seam is not seamless";
  } else {
    EXPECT_EQ(played, static_cast<size_t>(kMusicFrames));
    EXPECT_EQ(music_test::SilentFrames(rec, static_cast<size_t>(start) + played),
              rec.size() / 2 - static_cast<size_t>(start) - played)
        << "sound after the end";
  }
}

INSTANTIATE_TEST_SUITE_P(Loop, WinMusicLoop, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Looping" : "Once"; });

// The system's decoders: FLAC and MP3 of the same 44.1 kHz stereo file. The
// FLAC is lossless, so the stream holds the file exactly; the MP3 is heard
// for about its length. (How soon after the call is the benchmark's to
// measure: the system opens the file on the track's worker, under Wine in
// a tenth of a second or more.)
struct FormatCase {
  const char* name;
  const char* fixture;
  bool exact;
};

class WinMusicFormat : public WinMusic, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(WinMusicFormat, PlaysOnceFromTheStartWithOneNotice) {
  const FormatCase& c = GetParam();
  std::string file = testing_support::FixturePath(std::string("music/") + c.fixture);
  std::vector<int16_t> ref = music_test::ReadWav(testing_support::FixturePath("music/loop441.wav")).pcm;
  ASSERT_FALSE(ref.empty());
  uint64_t at = PlayAndRun(file, false, 1);
  std::vector<int16_t> rec = Finish();
  EXPECT_EQ(program.notices.size(), 1u);
  size_t frames = ref.size() / 2;
  if (c.exact) {
    int64_t start = music_test::FindExact(rec, ref, static_cast<size_t>(at));
    ASSERT_GE(start, 0) << "the file's first frames are not in the stream";
    EXPECT_EQ(music_test::MatchingFrames(rec, static_cast<size_t>(start), ref, false, SIZE_MAX), frames);
  } else {
    size_t first = music_test::FirstSound(rec, static_cast<size_t>(at));
    ASSERT_LT(first * 2, rec.size()) << "no sound";
    size_t last = rec.size() / 2;
    while (last > first && rec[2 * last - 2] == 0 && rec[2 * last - 1] == 0) --last;
    EXPECT_NEAR(static_cast<double>(last - first), static_cast<double>(frames), 2304.0);
  }
}

INSTANTIATE_TEST_SUITE_P(System, WinMusicFormat,
                         ::testing::Values(FormatCase{"flac", "loop441.flac", true},
                                           FormatCase{"mp3", "loop441.mp3", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Once the system has opened the file (on the track's worker, which under
// Wine takes a tenth of a second or more: the call does not wait for it),
// a play starts in the stream's next buffer: at the file's first frame for
// the lossless files, after the decoder's own delay for the MP3 (MCI left
// about 400 ms of silence at its head).
struct OnsetCase {
  const char* name;
  const char* fixture;  // "" for tone.wav
  bool exact;
};

class WinMusicOnset : public WinMusic, public ::testing::WithParamInterface<OnsetCase> {};

TEST_P(WinMusicOnset, AnOpenFilePlaysInTheNextBuffer) {
  const OnsetCase& c = GetParam();
  std::string file = *c.fixture ? testing_support::FixturePath(std::string("music/") + c.fixture) : "tone.wav";
  uint16_t device = plat::music::Open(file.c_str());
  ASSERT_NE(device, 0);
  ASSERT_TRUE(music_test::WaitMixed(plat::snd::MixedFrames() + 2 * kRate));  // time to open it
  ASSERT_EQ(plat::music::Current(), device) << "the system could not open it";
  uint64_t at = plat::snd::MixedFrames();
  ASSERT_TRUE(plat::music::Play(device, h_->wnd->Handle(), true, false));
  ASSERT_TRUE(music_test::WaitMixed(at + kRate / 2));
  plat::music::Close(device);
  std::vector<int16_t> rec = Finish();
  // Wine's output takes the mix in buffers of 40 ms (1764 frames); the call
  // may come just after one was mixed.
  constexpr size_t kBuffer = 1764 + 1024;
  size_t first;
  if (c.exact) {
    std::vector<int16_t> ref = *c.fixture ? music_test::ReadWav(testing_support::FixturePath("music/loop441.wav")).pcm
                                          : Stereo(MusicSamples());
    int64_t found = music_test::FindExact(rec, ref, static_cast<size_t>(at));
    ASSERT_GE(found, 0) << "the file's first frames are not in the stream";
    first = static_cast<size_t>(found);
  } else {
    first = music_test::FirstSound(rec, static_cast<size_t>(at));
    ASSERT_LT(first * 2, rec.size()) << "no sound";
  }
  // An MP3 decoder's delay: up to two of its frames.
  EXPECT_LT(first, at + kBuffer + (c.exact ? 0 : 2304));
}

INSTANTIATE_TEST_SUITE_P(System, WinMusicOnset,
                         ::testing::Values(OnsetCase{"wav", "", true}, OnsetCase{"flac", "loop441.flac", true},
                                           OnsetCase{"mp3", "loop441.mp3", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file at another rate than the device's is resampled by libsoxr, a DLL
// beside the program; without it the file is refused like one that cannot
// be read: no music and no notice.
TEST_F(WinMusic, MusicAtAnotherRateNeedsTheResampler) {
  testing_support::WriteFile("slow.wav", MonoWav(MusicSamples(), kRate / 2));
#ifdef OGG_DLLS
  uint64_t at = PlayAndRun("slow.wav", false, 1);
  std::vector<int16_t> rec = Finish();
  ASSERT_EQ(program.notices.size(), 1u);
  size_t first = music_test::FirstSound(rec, static_cast<size_t>(at));
  ASSERT_LT(first * 2, rec.size()) << "no sound";
  // Twice as many frames at the device's rate, and the end notice no sooner
  // than they were played.
  size_t last = rec.size() / 2;
  while (last > first && rec[2 * last - 2] == 0 && rec[2 * last - 1] == 0) --last;
  EXPECT_NEAR(static_cast<double>(last - first), 2.0 * kMusicFrames, 64.0);
  EXPECT_GE(program.noticeFrame + 2048, static_cast<uint64_t>(first) + 2 * kMusicFrames);
#else
  PlayAndRun("slow.wav", false, 0);
  // The file is opened on the track's worker; its device closes once the
  // track found it cannot play it.
  EXPECT_TRUE(music_test::WaitFor([] { return plat::music::Current() == 0; }));
  EXPECT_TRUE(program.notices.empty());
  std::vector<int16_t> rec = Finish();
  EXPECT_EQ(music_test::FirstSound(rec) * 2, rec.size()) << "sound without a resampler";
#endif
}

// MIDI has no synthesizer under Wine (no MIDI output): the player refuses
// it; the program hears nothing and gets no notice, while the stream plays
// on.
TEST_F(WinMusic, UnplayableFileGivesNoMusicAndNoNotice) {
  std::string mid = testing_support::FixturePath("music/notes.mid");
  ASSERT_EQ(plat::music::Open(mid.c_str()), 0);
  PlayAndRun(mid, true, 0);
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
// Everything at once, all mixed into the engine's stream: a looping sample
// and looping music by name, each a level of its own, and a looping Ogg
// stream over them. Each is heard whole: the stream less the two levels is
// the Ogg file, sample for sample, pass after pass.
TEST_F(WinMusic, SamplesOggAndMusicByNamePlayTogether) {
  constexpr int16_t kLevel = 1000, kMusicLevel = 500;
  std::string level = wav_builder::Build([&] {
    wav_builder::WavLayout w;
    w.data = wav_builder::Level(kLevel, 4410);
    return w;
  }());
  int32_t sample = h_->snd->LoadMem("level", level.data(), static_cast<int32_t>(level.size()), 0);
  ASSERT_EQ(h_->snd->Play(sample, true, 0, 0, 0), sample);
  testing_support::WriteFile("level.wav", MonoWav(std::vector<int16_t>(kMusicFrames, kMusicLevel), kRate));
  h_->snd->PlayMusic("level.wav", true);
  std::string ogg = testing_support::FixturePath("music/loop441.ogg");
  PlayAndRun(ogg, true, 3);
  std::vector<int16_t> rec = Finish();

  EXPECT_GE(program.notices.size(), 3u) << "the music's passes";
  std::vector<int16_t> ref = music_test::DecodeOgg(ogg).pcm;
  ASSERT_FALSE(ref.empty());
  for (int16_t& v : rec) v = static_cast<int16_t>(v - kLevel - kMusicLevel);
  int64_t start = music_test::FindExact(rec, ref, 0);
  ASSERT_GE(start, 0) << "the Ogg stream over the two levels";
  EXPECT_GE(music_test::MatchingFrames(rec, static_cast<size_t>(start), ref, true, 3 * ref.size() / 2),
            3 * ref.size() / 2 / 2)
      << "two passes of the Ogg file and the music's seams, gapless";
}
#endif

}  // namespace
