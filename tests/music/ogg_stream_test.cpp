// The Ogg Vorbis stream against what the mixer really produced: SDL's disk
// driver records the output, and the recording is compared sample for sample
// with libvorbisfile's own decode of the file (a 44100 Hz stream passes the
// mixer unchanged at full volume).
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "core/sys_main.h"
#include "music/audio_capture.h"
#include "platform/sound_device.h"
#include "sound/s_ogg.h"
#include "support/testing.h"

using namespace music_test;
using testing_support::FixturePath;

namespace {

constexpr size_t kHalfFrames = TOGG::HALF_BYTES / 4;  // 44100 Hz stereo

std::string Fixture(const std::string& name) { return FixturePath("music/" + name); }

class OggStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordTo(dir_.Path() + "/out.raw");
    ASSERT_TRUE(plat::snd::OpenDevice());
    ASSERT_TRUE(OggReady());
  }
  void TearDown() override { plat::snd::CloseDevice(); }

  TOGG* Open(const std::string& name) {
    TOGG* ogg = TOGG::Create(new TFileStream(Fixture(name)));
    EXPECT_TRUE(ogg->Ok()) << name;
    return ogg;
  }
  // Closes the device (which flushes the recording) and reads it.
  std::vector<int16_t> Recording() {
    plat::snd::CloseDevice();
    return ReadPcm(dir_.Path() + "/out.raw");
  }
  bool PlayedAhead(double seconds) {
    return WaitMixed(plat::snd::MixedFrames() + static_cast<uint64_t>(seconds * 44100));
  }

  testing_support::ScopedWorkDir dir_;
};

TEST_F(OggStreamTest, LoopingStreamRunsOnAcrossTheEndOfTheFileWithoutAGap) {
  Decoded ref = DecodeOgg(Fixture("loop441.ogg"));
  ASSERT_EQ(ref.Frames(), 22050u);
  TOGG* ogg = Open("loop441.ogg");
  ogg->Play(true);
  ASSERT_TRUE(PlayedAhead(2.2));
  EXPECT_TRUE(ogg->IsPlaying());
  ogg->Destroy();

  std::vector<int16_t> rec = Recording();
  int64_t start = FindExact(rec, ref.pcm, 0);
  ASSERT_GE(start, 0);
  // Three passes of a 0.5 s file: every seam falls inside a half, and the
  // pass after each seam is the file again from its first sample.
  EXPECT_GE(MatchingFrames(rec, static_cast<size_t>(start), ref.pcm, true, SIZE_MAX), 3 * ref.Frames());
}

struct OneShotCase {
  const char* file;
  size_t frames;
};

class OggOneShotTest : public OggStreamTest, public ::testing::WithParamInterface<OneShotCase> {};

TEST_P(OggOneShotTest, PlaysWholeThenStopsAndALaterPlayStartsFromTheBeginning) {
  Decoded ref = DecodeOgg(Fixture(GetParam().file));
  ASSERT_EQ(ref.Frames(), GetParam().frames);
  TOGG* ogg = Open(GetParam().file);
  ogg->Play(false);
  ASSERT_TRUE(WaitFor([&] { return plat::snd::MixedFrames() > 0 && !ogg->IsPlaying(); }));
  uint64_t stoppedAt = plat::snd::MixedFrames();
  ogg->Play(false);
  EXPECT_TRUE(ogg->IsPlaying());
  ASSERT_TRUE(WaitFor([&] { return !ogg->IsPlaying(); }));
  ASSERT_TRUE(PlayedAhead(0.05));
  ogg->Destroy();

  std::vector<int16_t> rec = Recording();
  size_t n = ref.Frames();
  int64_t first = FindExact(rec, ref.pcm, 0);
  ASSERT_GE(first, 0);
  EXPECT_EQ(MatchingFrames(rec, static_cast<size_t>(first), ref.pcm, false, SIZE_MAX), n);
  size_t end = static_cast<size_t>(first) + n;
  // Silence after the last sample, and the stop comes with the next half.
  EXPECT_GT(SilentFrames(rec, end), 0u);
  EXPECT_LE(stoppedAt, end + kHalfFrames + 2048);

  int64_t second = FindExact(rec, ref.pcm, end);
  ASSERT_GE(second, 0) << "the second play did not start from the beginning";
  EXPECT_EQ(MatchingFrames(rec, static_cast<size_t>(second), ref.pcm, false, SIZE_MAX), n);
  EXPECT_GT(SilentFrames(rec, static_cast<size_t>(second) + n), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, OggOneShotTest,
                         ::testing::Values(OneShotCase{"short.ogg", 4410},  // less than one half
                                           OneShotCase{"loop441.ogg", 22050}),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 4); });

TEST_F(OggStreamTest, PlayOnAPlayingStreamRestartsItFromTheBeginning) {
  Decoded ref = DecodeOgg(Fixture("two_tones.ogg"));
  ASSERT_EQ(ref.Frames(), 88200u);
  TOGG* ogg = Open("two_tones.ogg");
  ogg->Play(false);
  // Into the second tone: the first half-second of lead-in, then over 1 s.
  ASSERT_TRUE(PlayedAhead(1.6));
  ASSERT_TRUE(ogg->IsPlaying());
  ogg->Play(false);
  ASSERT_TRUE(PlayedAhead(1.0));
  ogg->Destroy();

  std::vector<int16_t> rec = Recording();
  int64_t first = FindExact(rec, ref.pcm, 0);
  ASSERT_GE(first, 0);
  int64_t second = FindExact(rec, ref.pcm, static_cast<size_t>(first) + 1);
  ASSERT_GE(second, 0);
  size_t before = static_cast<size_t>(second - first);
  EXPECT_GT(before, 44100u) << "restarted before the second tone";
  EXPECT_GE(MatchingFrames(rec, static_cast<size_t>(first), ref.pcm, false, SIZE_MAX) + 2, before);
  // From the restart on, the file in order: nothing left over from before the
  // restart sounds between the first two halves.
  EXPECT_GE(MatchingFrames(rec, static_cast<size_t>(second), ref.pcm, false, SIZE_MAX), 4 * kHalfFrames);
}

TEST_F(OggStreamTest, MonoFileAt22050HzPlaysAtItsPitch) {
  TOGG* ogg = Open("mono22050.ogg");
  ogg->Play(false);
  ASSERT_TRUE(WaitFor([&] { return plat::snd::MixedFrames() > 0 && !ogg->IsPlaying(); }));
  ogg->Destroy();

  std::vector<int16_t> rec = Recording();
  size_t start = FirstSound(rec);
  ASSERT_LT(start * 2, rec.size());
  size_t last = rec.size() / 2;
  while (last > start && rec[(last - 1) * 2] == 0) --last;
  // 1 s of sound at the device rate, and 441 Hz.
  EXPECT_NEAR(static_cast<double>(last - start), 44100.0, 600.0);
  EXPECT_NEAR(Frequency(rec, start + 2000, last - 2000), 441.0, 3.0);
  // Both channels carry the mono signal.
  EXPECT_EQ(rec[(start + 1000) * 2], rec[(start + 1000) * 2 + 1]);
}

TEST_F(OggStreamTest, StopAndDestroyWhilePlayingEndTheWorkerEveryTime) {
  for (int i = 0; i < 40; ++i) {
    TOGG* ogg = Open(i % 2 ? "two_tones.ogg" : "short.ogg");
    ogg->Play(i % 3 == 0);
    // From at once up to a few mixing periods, so the end meets the worker
    // waiting, refilling or not yet started.
    ASSERT_TRUE(WaitMixed(plat::snd::MixedFrames() + static_cast<uint64_t>(i % 4) * 600));
    if (i % 2) {
      ogg->Stop();
      EXPECT_FALSE(ogg->IsPlaying());
      if (i % 4 == 1) ogg->Play(true);
    }
    ogg->Destroy();
  }
  // The device and the stream machinery are still sound afterwards.
  Decoded ref = DecodeOgg(Fixture("loop441.ogg"));
  TOGG* ogg = Open("loop441.ogg");
  ogg->Play(true);
  ASSERT_TRUE(PlayedAhead(1.0));
  ogg->Destroy();
  std::vector<int16_t> rec = Recording();
  int64_t start = FindExact(rec, ref.pcm, 0);
  ASSERT_GE(start, 0);
  EXPECT_GE(MatchingFrames(rec, static_cast<size_t>(start), ref.pcm, true, SIZE_MAX), ref.Frames());
}

TEST_F(OggStreamTest, TwoStreamsPlayingAtOnceEachGetTheirOwnWakeUps) {
  TOGG* a = Open("loop441.ogg");
  TOGG* b = Open("two_tones.ogg");
  a->Play(true);
  ASSERT_TRUE(PlayedAhead(0.1));
  b->Play(true);
  ASSERT_TRUE(PlayedAhead(2.0));
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_TRUE(b->IsPlaying());
  // Each half that began to play had been refilled: no worker took the
  // other's signal.
  EXPECT_EQ(a->Underruns(), 0);
  EXPECT_EQ(b->Underruns(), 0);
  a->Stop();
  ASSERT_TRUE(PlayedAhead(0.5));
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_EQ(b->Underruns(), 0);
  b->Destroy();
  a->Destroy();
}

TEST_F(OggStreamTest, TheSharedWorkerRefillsEachOfTwoStreamsSampleForSample) {
  // Both streams are refilled by the one worker; the first is silent, so the
  // recording is the second alone and must be its file, loop after loop.
  Decoded ref = DecodeOgg(Fixture("loop441.ogg"));
  TOGG* quiet = Open("two_tones.ogg");
  TOGG* heard = Open("loop441.ogg");
  quiet->SetVolume(0);
  quiet->Play(true);
  ASSERT_TRUE(PlayedAhead(0.05));
  heard->Play(true);
  ASSERT_TRUE(PlayedAhead(2.5));
  EXPECT_TRUE(quiet->IsPlaying());
  EXPECT_EQ(quiet->Underruns(), 0);
  EXPECT_EQ(heard->Underruns(), 0);
  // The worker decoded into both: the quiet one is refilled as well.
  EXPECT_GT(quiet->RefilledBytes(), 0);
  EXPECT_GT(heard->RefilledBytes(), 0);
  // Destroyed while the other plays on, in the order that leaves the worker
  // serving the later one.
  quiet->Destroy();
  ASSERT_TRUE(PlayedAhead(0.5));
  EXPECT_EQ(heard->Underruns(), 0);
  heard->Destroy();

  std::vector<int16_t> rec = Recording();
  int64_t start = FindExact(rec, ref.pcm, 0);
  ASSERT_GE(start, 0);
  // About 3 s: the file's 0.5 s at least five times over, every seam exact.
  EXPECT_GE(MatchingFrames(rec, static_cast<size_t>(start), ref.pcm, true, SIZE_MAX), 5 * ref.Frames());
}

// Threads of this process, or -1 where the system does not list them. A
// Windows build under Wine may see a /proc, the host's, whose list holds
// Wine's own threads too: no count there.
int ThreadCount() {
#ifdef _WIN32
  return -1;
#endif
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/self/task", error);
  if (error) return -1;
  return static_cast<int>(std::distance(tasks, std::filesystem::directory_iterator{}));
}

TEST_F(OggStreamTest, PlaysStartNoThreadsAndTheWorkerEndsWhenTold) {
  if (ThreadCount() < 0) GTEST_SKIP() << "no thread list";
  OggStartWorker();
  const int withWorker = ThreadCount();
  for (int i = 0; i < 30; ++i) {
    TOGG* ogg = Open(i % 2 ? "two_tones.ogg" : "short.ogg");
    ogg->Play(i % 3 == 0);
    EXPECT_EQ(ThreadCount(), withWorker) << "play " << i;
    ASSERT_TRUE(WaitMixed(plat::snd::MixedFrames() + static_cast<uint64_t>(i % 3) * 1024));
    ogg->Stop();
    ogg->Play(true);
    EXPECT_EQ(ThreadCount(), withWorker) << "replay " << i;
    ogg->Destroy();
  }
  OggEndWorker();
  EXPECT_TRUE(WaitFor([&] { return ThreadCount() == withWorker - 1; }));
  // The next play starts it again, and the stream is refilled by it.
  TOGG* ogg = Open("loop441.ogg");
  ogg->Play(true);
  EXPECT_EQ(ThreadCount(), withWorker);
  ASSERT_TRUE(PlayedAhead(1.0));
  EXPECT_EQ(ogg->Underruns(), 0);
  ogg->Destroy();
}

TEST_F(OggStreamTest, DamagedDataEndsTheStreamAfterTheSoundBeforeIt) {
  std::string bytes = testing_support::ReadFile(Fixture("two_tones.ogg"));
  ASSERT_GT(bytes.size(), 6000u);
  bytes[bytes.size() * 95 / 100] ^= 0x5A;  // breaks one page near the end
  Decoded ref = DecodeOgg(Fixture("two_tones.ogg"));
  TOGG* ogg = TOGG::Create(new TMemoryStream(bytes.data(), static_cast<int32_t>(bytes.size())));
  ASSERT_TRUE(ogg->Ok());
  ogg->Play(false);
  ASSERT_TRUE(WaitFor([&] { return !ogg->IsPlaying(); }));
  ogg->Destroy();
  std::vector<int16_t> rec = Recording();
  int64_t start = FindExact(rec, ref.pcm, 0);
  ASSERT_GE(start, 0);
  size_t played = MatchingFrames(rec, static_cast<size_t>(start), ref.pcm, false, SIZE_MAX);
  EXPECT_GE(played, 60000u);
  EXPECT_LT(played, ref.Frames());
  EXPECT_GT(SilentFrames(rec, static_cast<size_t>(start) + played), 0u);
}

TEST_F(OggStreamTest, AHoleInTheDataIsSkippedAndWhatFollowsPlays) {
  // The reference decode skips the hole as well (its reads that fail write
  // nothing), so the stream must give exactly the same samples.
  Decoded ref = DecodeOgg(Fixture("hole.ogg"));
  ASSERT_GT(ref.Frames(), 100000u);
  ASSERT_LT(ref.Frames(), 5u * 44100);
  TOGG* ogg = Open("hole.ogg");
  ogg->Play(false);
  ASSERT_TRUE(WaitFor([&] { return !ogg->IsPlaying(); }, 20));
  ogg->Destroy();
  std::vector<int16_t> rec = Recording();
  int64_t start = FindExact(rec, ref.pcm, 0);
  ASSERT_GE(start, 0);
  EXPECT_EQ(MatchingFrames(rec, static_cast<size_t>(start), ref.pcm, false, SIZE_MAX), ref.Frames());
}

}  // namespace
