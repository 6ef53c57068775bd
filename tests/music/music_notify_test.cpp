// The player's end notice travels as MM_MCINOTIFY through the main window's
// message queue and procedure to TSnd::MusicNotify; a looping track goes on
// by itself, a track without a loop stays finished with its device open.
#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "music/audio_capture.h"
#include "platform/messages.h"
#include "platform/music_player.h"
#include "platform/sound_device.h"
#include "sound/snd.h"
#include "support/testing.h"

using namespace music_test;

namespace {

// Frames of the recording that carry sound.
size_t SoundingFrames(const std::vector<int16_t>& rec) {
  size_t n = 0;
  for (size_t f = 0; f * 2 + 1 < rec.size(); ++f) n += rec[f * 2] != 0 || rec[f * 2 + 1] != 0;
  return n;
}

class MusicNotifyTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { RecordTo(dir_.Path() + "/out.raw"); }
  void TearDown() override {
    if (eng_) eng_->Release();
  }
  testing_support::ScopedWorkDir dir_;
  IEng* eng_ = nullptr;
};

TEST_P(MusicNotifyTest, LoopingPlayerMusicGoesOnPastEachEndNotice) {
  bool loop = GetParam();
  eng_ = GetEngine("log.txt");
  IWnd* wnd = eng_->Wnd();
  ASSERT_TRUE(wnd->Create("music", false));
  ASSERT_TRUE(plat::snd::DeviceOpen());
  ISnd* snd = eng_->Snd();
  snd->PlayMusic(testing_support::FixturePath("music/short.wav").c_str(), loop);  // 0.3 s
  uint16_t device = plat::music::Current();
  ASSERT_NE(device, 0);
  // The main loop's part: pump the queue while about 1.6 s play.
  uint64_t until = plat::snd::MixedFrames() + static_cast<uint64_t>(1.6 * 44100);
  ASSERT_TRUE(WaitFor([&] {
    plat::PumpMessages();
    return plat::snd::MixedFrames() >= until;
  }));
  EXPECT_EQ(plat::music::IsPlaying(device), loop);
  EXPECT_EQ(plat::music::Current(), device) << "a finished track keeps its device open";
  snd->StopMusic();
  EXPECT_EQ(plat::music::Current(), 0);
  snd->Release();
  wnd->Release();
  plat::snd::CloseDevice();
  // The track lasts 0.3 s (13230 frames): about five plays in 1.6 s when it
  // loops, exactly one otherwise.
  double plays = static_cast<double>(SoundingFrames(ReadPcm(dir_.Path() + "/out.raw"))) / 13230.0;
  if (loop) {
    EXPECT_GE(plays, 3.5);
  } else {
    EXPECT_NEAR(plays, 1.0, 0.2);
  }
}

INSTANTIATE_TEST_SUITE_P(Loop, MusicNotifyTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("On") : std::string("Off"); });

}  // namespace
