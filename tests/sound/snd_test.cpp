// The sample table and the positional model, heard through the recorded output.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "snd_rig.h"
#include "wav_builder.h"

using audio_rig::Gain;
using audio_rig::Hold;
namespace wb = wav_builder;

namespace {

// A 1000 Hz tone recorded at 44100 Hz, long enough to loop smoothly (whole
// periods), at 80% of full scale.
const double kAmp = 26000;
std::string ToneWav() {
  wb::WavLayout s;
  s.data = wb::Tone(1000, 44100, kAmp, 4410);
  return wb::Build(s);
}
// A constant level: voices add up exactly whatever their phase.
std::string ShortWav(int16_t level = 1000) {
  wb::WavLayout s;
  s.data = wb::Level(level, 64);
  return wb::Build(s);
}

TEST_F(SndTest, InitOpensTheDeviceAndReportsTheStream) {
  EXPECT_EQ(Load("a", ShortWav()), -1);  // nothing works before Init
  EXPECT_EQ(snd_->Play(0, false, 0, 0, 0), -1);
  EXPECT_FALSE(snd_->Free(0));
  Init();
  auto lines = SoundLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "DirectSound Initialized");
  EXPECT_TRUE(lines[1] == "Ogg Vorbis ready" || lines[1] == "Can't initialize Ogg Vorbis") << lines[1];
  EXPECT_EQ(Load("a", ShortWav()), 0);
}

// Linux's ways of having no device; the Windows suite runs its sound tests
// without one in win32_media.
#ifndef _WIN32
TEST_F(SndTest, WithoutAnOutputDeviceSoundStaysOff) {
  audio_rig::RecordTo("/nonexistent-folder/out.raw");
  Init();
  EXPECT_EQ(SoundLines(), std::vector<std::string>{"Fatal Error \"DirectSoundCreate\""});
  EXPECT_EQ(Load("a", ShortWav()), -1);
  snd_->Volume(50);
  Service();
  EXPECT_EQ(SoundLines().size(), 1u);
}

TEST_F(SndTest, WithoutAudioSupportInitIsSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Init();
  EXPECT_TRUE(SoundLines().empty());
  EXPECT_EQ(Load("a", ShortWav()), -1);
}
#endif

// When the device refuses a duplicate, the play fails and the entry it had
// chosen stays empty.
TEST_F(SndTest, RefusedDuplicateLeavesNoChannel) {
  Init();
  int32_t s = Load("a", ShortWav());
  ASSERT_EQ(snd_->Play(s, true, 0, 0, 0), s);
  plat::snd::CloseDevice();  // every later duplicate is refused
  EXPECT_EQ(snd_->Play(s, true, 0, 0, 0), -1);
  EXPECT_FALSE(snd_->Free(s + 1));
  Service();
  EXPECT_EQ(snd_->Play(s, true, 0, 0, 0), s);  // the sample's own entry, now idle
}

// Every sound plays at the engine's frequency, whatever its header says.
TEST_F(SndTest, PitchFollowsTheEngineFrequency) {
  Init();
  int32_t s = Load("tone", ToneWav());
  ASSERT_EQ(s, 0);
  Service();
  ASSERT_EQ(snd_->Play(s, true, 0, 0, 0), s);
  uint64_t slow = Hold(8820);
  snd_->Freq(44100);
  uint64_t own = Hold(8820);
  auto r = Close();
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_NEAR(r.Pitch(slow, 8820, ch), 500, 10);
    EXPECT_NEAR(r.Pitch(own, 8820, ch), 1000, 10);
    EXPECT_NEAR(r.Rms(slow, 8820, ch), kAmp / std::sqrt(2.0), kAmp * 0.01);
    EXPECT_NEAR(r.Rms(own, 8820, ch), kAmp / std::sqrt(2.0), kAmp * 0.01);
  }
}

// Distance and direction from the listener become volume and pan: with the
// defaults, 100 units to the side is pan 1000 and half volume (-1000), 200
// units is silence.
TEST_F(SndTest, PositionSetsPanAndVolume) {
  Init();
  int32_t s = Load("tone", ToneWav());
  snd_->Freq(44100);
  Service();  // the listener's right is worked out by the service
  int32_t ch = snd_->Play(s, true, 0, 0, 0);
  ASSERT_EQ(ch, s);
  struct Case {
    float x, y, z;
    double left, right;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 1},
      {100, 0, 0, Gain(-2000), Gain(-1000)},
      {-100, 0, 0, Gain(-1000), Gain(-2000)},
      {0, 0, -100, Gain(-1000), Gain(-1000)},  // straight ahead: centred
      {200, 0, 0, 0, 0},
      {0, 500, 0, 0, 0},
  };
  std::vector<uint64_t> marks;
  for (const Case& c : cases) {
    snd_->SetPos(ch, c.x, c.y, c.z);
    marks.push_back(Hold(4410));
  }
  // The service keeps a moved listener in step: from (100, 0, 0) the source
  // at (200, 0, 0) is 100 units to the right again.
  snd_->SetPos(ch, 200, 0, 0);
  snd_->ListenerPos(100, 0, 0);
  Service();
  uint64_t moved = Hold(4410);
  auto r = Close();
  const double full = kAmp / std::sqrt(2.0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_NEAR(r.Rms(marks[i], 4410, 0), full * cases[i].left, full * 0.01) << i;
    EXPECT_NEAR(r.Rms(marks[i], 4410, 1), full * cases[i].right, full * 0.01) << i;
  }
  EXPECT_NEAR(r.Rms(moved, 4410, 0), full * Gain(-2000), full * 0.01);
  EXPECT_NEAR(r.Rms(moved, 4410, 1), full * Gain(-1000), full * 0.01);
}

// The master volume reaches playing sounds at once, each at its own
// distance-based level; 150 is taken as 100 and 0 silences everything.
TEST_F(SndTest, MasterVolumeAppliesToPlayingSounds) {
  Init();
  int32_t s = Load("tone", ToneWav());
  snd_->Freq(44100);
  Service();
  int32_t near = snd_->Play(s, true, 0, 0, 0);
  uint64_t full = Hold(4410);
  snd_->Volume(50);  // 100% at the listener x 50% master: -1000
  uint64_t half = Hold(4410);
  snd_->Volume(150);
  uint64_t back = Hold(4410);
  int32_t far = snd_->Play(s, true, 100, 0, 0);  // a second voice, 50% by distance
  ASSERT_NE(far, near);
  snd_->Volume(0);
  uint64_t silent = Hold(4410);
  Service();
  uint64_t afterPass = Hold(4410);
  auto r = Close();
  const double rms = kAmp / std::sqrt(2.0);
  EXPECT_NEAR(r.Rms(full, 4410, 0), rms, rms * 0.01);
  EXPECT_NEAR(r.Rms(half, 4410, 0), rms * Gain(-1000), rms * 0.01);
  EXPECT_NEAR(r.Rms(back, 4410, 0), rms, rms * 0.01);
  EXPECT_EQ(r.Rms(silent, 4410, 0) + r.Rms(silent, 4410, 1), 0.0);
  EXPECT_EQ(r.Rms(afterPass, 4410, 0) + r.Rms(afterPass, 4410, 1), 0.0);
}

TEST_F(SndTest, SameNameIsOneEntryNeedingOneFreePerLoad) {
  Init();
  int32_t a = Load("same", ShortWav(), 1);
  EXPECT_EQ(Load("same", ShortWav(), 2), a);
  EXPECT_EQ(Load("Same", ShortWav()), a + 1);  // names match case-sensitively
  EXPECT_TRUE(snd_->Free(a));
  EXPECT_EQ(snd_->Play(a, false, 0, 0, 0), a);
  EXPECT_TRUE(snd_->Free(a));
  EXPECT_EQ(snd_->Play(a, false, 0, 0, 0), -1);
  EXPECT_FALSE(snd_->Free(a));
  int loaded = 0;
  for (const std::string& l : SoundLines()) loaded += l == "Loaded \"same\"";
  EXPECT_EQ(loaded, 1);  // the second load did not read the data again
}

TEST_F(SndTest, FirstPlayUsesTheSampleThenDuplicates) {
  Init();
  int32_t s = Load("loop", ShortWav(8000));
  int32_t first = snd_->Play(s, true, 0, 0, 0);
  int32_t second = snd_->Play(s, true, 0, 0, 0);
  int32_t third = snd_->Play(s, true, 0, 0, 0);
  EXPECT_EQ(first, s);
  EXPECT_NE(second, s);
  EXPECT_NE(third, s);
  EXPECT_NE(third, second);
  // Stopped, and seen stopped by the service, the same entries sound again,
  // lowest first.
  snd_->Stop(-1);
  Service();
  EXPECT_EQ(snd_->Play(s, true, 0, 0, 0), s);
  EXPECT_EQ(snd_->Play(s, true, 0, 0, 0), second);
  // A channel is not a sample: it cannot be played, and freeing the sample
  // leaves it sounding.
  EXPECT_EQ(snd_->Play(second, false, 0, 0, 0), -1);
  uint64_t before = Hold(2205);
  snd_->Stop(s);
  Service();
  EXPECT_TRUE(snd_->Free(s));
  uint64_t after = Hold(2205);
  auto r = Close();
  EXPECT_EQ(r.At(before, 0), 16000);  // two voices
  EXPECT_EQ(r.At(before + 2000, 1), 16000);
  EXPECT_EQ(r.At(after, 0), 8000);
  EXPECT_EQ(r.At(after + 2000, 1), 8000);
}

// The service empties a channel idle more than 3000 ms; a younger one stays
// and is reused by the next play of its sample.
TEST_F(SndTest, IdleChannelsAreReleasedAfterThreeSeconds) {
  Init();
  int32_t a = Load("a", ToneWav());
  int32_t b = Load("b", ShortWav());
  ASSERT_EQ(snd_->Play(a, true, 0, 0, 0), a);
  int32_t oldChannel = snd_->Play(a, true, 0, 0, 0);
  ASSERT_EQ(snd_->Play(b, true, 0, 0, 0), b);
  int32_t youngChannel = snd_->Play(b, true, 0, 0, 0);
  snd_->Stop(oldChannel);
  Service();  // the old channel is seen stopped now
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  snd_->Stop(youngChannel);
  Service();
  std::this_thread::sleep_for(std::chrono::milliseconds(1900));
  Service();  // old: more than 3 s idle; young: about 2 s
  // The young channel is reused; the next duplicate goes to the lowest
  // empty entry, which is where the old channel was.
  EXPECT_EQ(snd_->Play(b, true, 0, 0, 0), youngChannel);
  EXPECT_EQ(snd_->Play(b, true, 0, 0, 0), oldChannel);
}

// 64 entries in all: a full table refuses loads and duplicates quietly. A
// freed sample's entry is handed out again, and channels still sounding the
// freed sample never pass for channels of the new one.
TEST_F(SndTest, FullTableAndReuseOfFreedEntries) {
  Init();
  for (int i = 0; i < 64; ++i) ASSERT_EQ(Load(("s" + std::to_string(i)).c_str(), ShortWav(int16_t(i + 1))), i);
  size_t lines = SoundLines().size();
  EXPECT_EQ(Load("one more", ShortWav()), -1);
  EXPECT_EQ(snd_->Play(5, true, 0, 0, 0), 5);
  EXPECT_EQ(snd_->Play(5, true, 0, 0, 0), -1);  // needs a duplicate: no entry
  EXPECT_EQ(SoundLines().size(), lines);

  // Free sample 7, then fill its entry with a channel of sample 5, free
  // sample 5 and load a new sample: it takes entry 5, whose channel (entry 7)
  // is not reused for it.
  EXPECT_TRUE(snd_->Free(7));
  EXPECT_EQ(snd_->Play(5, true, 0, 0, 0), 7);
  snd_->Stop(-1);
  Service();
  EXPECT_TRUE(snd_->Free(5));
  EXPECT_EQ(Load("new", ShortWav(-500)), 5);
  EXPECT_EQ(snd_->Play(5, true, 0, 0, 0), 5);
  EXPECT_EQ(snd_->Play(5, true, 0, 0, 0), 7);  // a fresh duplicate on the idle channel
  snd_->Freq(44100);
  uint64_t mark = Hold(2048);
  auto r = Close();
  // Two voices of the new sample at -500 each; the old sample's 6 is gone.
  EXPECT_EQ(r.At(mark, 0), -1000);
  EXPECT_EQ(r.At(mark + 1000, 1), -1000);
}

// Marking and freeing are separate: samples loaded again between the two
// keep one reference and survive.
TEST_F(SndTest, MarkAndFreeByGroup) {
  Init();
  int32_t a = Load("a", ShortWav(), 1);
  int32_t b = Load("b", ShortWav(), 1 | 4);
  int32_t c = Load("c", ShortWav(), 2);
  int32_t d = Load("d", ShortWav(), 1);
  snd_->FreeGroup(1);  // nothing marked: nothing freed
  for (int32_t e : {a, b, c, d}) EXPECT_EQ(snd_->Play(e, false, 0, 0, 0), e);
  snd_->Stop(-1);
  Service();
  snd_->MarkGroup(1);
  EXPECT_EQ(Load("d", ShortWav(), 1), d);  // still wanted
  snd_->FreeGroup(1);
  EXPECT_EQ(snd_->Play(a, false, 0, 0, 0), -1);
  EXPECT_EQ(snd_->Play(b, false, 0, 0, 0), -1);
  EXPECT_EQ(snd_->Play(c, false, 0, 0, 0), c);
  EXPECT_EQ(snd_->Play(d, false, 0, 0, 0), d);
  // The survivor keeps its mark: the next free of the group takes it.
  snd_->FreeGroup(1);
  EXPECT_EQ(snd_->Play(d, false, 0, 0, 0), -1);
  snd_->MarkGroup(-1);
  snd_->FreeGroup(-1);
  EXPECT_EQ(snd_->Play(c, false, 0, 0, 0), -1);
}

}  // namespace
