// The mixer behind the sound buffers, recorded through SDL's disk driver.
#include "platform/sound_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "audio_rig.h"
#include "support/testing.h"

namespace snd = plat::snd;
using audio_rig::Hold;
using audio_rig::Recording;

namespace {

class SoundDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    audio_rig::RecordTo(Out());
    ASSERT_TRUE(snd::OpenDevice());
    ASSERT_EQ(snd::DeviceRate(), 44100u);
  }
  void TearDown() override { snd::CloseDevice(); }
  std::string Out() const { return dir_.Path() + "/out.raw"; }
  Recording Close() {
    snd::CloseDevice();
    return audio_rig::ReadRecording(Out());
  }
  // A buffer filled with `data`.
  snd::Buffer* Filled(const snd::PcmFormat& f, const std::vector<uint8_t>& data) {
    snd::Buffer* b = snd::CreateBuffer(f, static_cast<uint32_t>(data.size()));
    EXPECT_NE(b, nullptr);
    void *p1, *p2;
    uint32_t l1, l2;
    EXPECT_TRUE(snd::Lock(b, 0, snd::BufferBytes(b), &p1, &l1, &p2, &l2));
    std::memcpy(p1, data.data(), l1);
    EXPECT_TRUE(snd::Unlock(b, p1, l1, p2, l2));
    return b;
  }
  testing_support::ScopedWorkDir dir_;
};

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& v) {
  std::vector<uint8_t> out(v.size() * 2);
  std::memcpy(out.data(), v.data(), out.size());
  return out;
}

// Index of the first frame whose left sample is not 0, from `from` on.
size_t FirstSound(const Recording& r, size_t from) {
  while (from < r.Frames() && r.At(from, 0) == 0 && r.At(from, 1) == 0) ++from;
  return from;
}

TEST_F(SoundDevice, LockSplitsAtTheWrapAndShowsTheCurrentContent) {
  snd::Buffer* b = snd::CreateBuffer({1, 44100, 16}, 16);
  ASSERT_NE(b, nullptr);
  void *p1, *p2;
  uint32_t l1, l2;
  ASSERT_TRUE(snd::Lock(b, 12, 8, &p1, &l1, &p2, &l2));
  EXPECT_EQ(l1, 4u);
  EXPECT_EQ(l2, 4u);
  ASSERT_NE(p2, nullptr);
  // A second lock on the same buffer waits for the first to end.
  void *q1, *q2;
  uint32_t m1, m2;
  EXPECT_FALSE(snd::Lock(b, 0, 4, &q1, &m1, &q2, &m2));
  std::memcpy(p1, "\x01\x02\x03\x04", 4);
  std::memcpy(p2, "\x05\x06\x07\x08", 4);
  EXPECT_FALSE(snd::Unlock(b, p2, l1, nullptr, 0));  // not the lock's parts
  ASSERT_TRUE(snd::Unlock(b, p1, l1, p2, l2));

  ASSERT_TRUE(snd::Lock(b, 0, 16, &p1, &l1, &p2, &l2));
  EXPECT_EQ(l1, 16u);
  EXPECT_EQ(l2, 0u);
  EXPECT_EQ(p2, nullptr);
  const uint8_t expect[16] = {5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(p1, expect, 16), 0);
  ASSERT_TRUE(snd::Unlock(b, p1, l1, p2, l2));

  // A duplicate sees the same data, also what the source gets later.
  snd::Buffer* d = snd::DuplicateBuffer(b);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(snd::Lock(b, 4, 2, &p1, &l1, &p2, &l2));
  std::memcpy(p1, "\x09\x0a", 2);
  ASSERT_TRUE(snd::Unlock(b, p1, l1, p2, l2));
  ASSERT_TRUE(snd::Lock(d, 0, 16, &p1, &l1, &p2, &l2));
  EXPECT_EQ(static_cast<uint8_t*>(p1)[4], 9);
  EXPECT_EQ(static_cast<uint8_t*>(p1)[12], 1);
  snd::Unlock(d, p1, l1, p2, l2);

  for (auto [offset, bytes] : {std::pair{0u, 0u}, {0u, 17u}, {16u, 1u}})
    EXPECT_FALSE(snd::Lock(b, offset, bytes, &p1, &l1, &p2, &l2)) << offset << "+" << bytes;
  snd::ReleaseBuffer(d);
  snd::ReleaseBuffer(b);
}

TEST_F(SoundDevice, RefusesUnsupportedFormats) {
  for (snd::PcmFormat f : {snd::PcmFormat{0, 44100, 16}, {3, 44100, 16}, {2, 44100, 24},
                           {1, 44100, 4}, {1, 0, 16}, {1, 50, 8}})
    EXPECT_EQ(snd::CreateBuffer(f, 1024), nullptr) << f.channels << " " << f.rate << " " << f.bitsPerSample;
  EXPECT_EQ(snd::CreateBuffer({2, 44100, 16}, 3), nullptr);  // less than one frame
}

// Played at the device rate, each format's samples come out exactly, once,
// followed by silence; the buffer then stops at position 0.
TEST_F(SoundDevice, PlaysEachFormatOnceAtTheDeviceRate) {
  struct Case {
    snd::PcmFormat format;
    std::vector<uint8_t> data;
    std::vector<int16_t> left, right;
  };
  const Case cases[] = {
      {{1, 44100, 16}, Pcm16({1000, -2000, 3000}), {1000, -2000, 3000}, {1000, -2000, 3000}},
      {{2, 44100, 16}, Pcm16({100, -100, 200, -200}), {100, 200}, {-100, -200}},
      {{1, 44100, 8}, {0x81, 0x7F, 0xFF}, {256, -256, 32512}, {256, -256, 32512}},
      {{2, 44100, 8}, {0x00, 0x90, 0x80, 0x70}, {-32768, 0}, {4096, -4096}},
  };
  std::vector<std::pair<uint64_t, const Case*>> starts;
  for (const Case& c : cases) {
    snd::Buffer* b = Filled(c.format, c.data);
    uint64_t mark = Hold(0);
    ASSERT_TRUE(snd::Play(b, false));
    starts.push_back({mark, &c});
    ASSERT_TRUE(audio_rig::WaitMixed(mark + 4096));
    EXPECT_FALSE(snd::IsPlaying(b));
    uint32_t play = 1, write = 0;
    ASSERT_TRUE(snd::GetPosition(b, &play, &write));
    EXPECT_EQ(play, 0u);
    snd::ReleaseBuffer(b);
  }
  Recording r = Close();
  for (auto [mark, c] : starts) {
    size_t at = FirstSound(r, mark - audio_rig::kSettle);
    ASSERT_LT(at + c->left.size() + 100, r.Frames());
    for (size_t i = 0; i < c->left.size(); ++i) {
      EXPECT_EQ(r.At(at + i, 0), c->left[i]) << "frame " << i;
      EXPECT_EQ(r.At(at + i, 1), c->right[i]) << "frame " << i;
    }
    EXPECT_EQ(r.Rms(at + c->left.size(), 100, 0), 0.0);
  }
}

// At half the device rate every output frame falls on a sample or halfway
// between two, so the interpolated values are exact.
TEST_F(SoundDevice, ResamplesByInterpolation) {
  snd::Buffer* b = Filled({1, 22050, 16}, Pcm16({0, 1000, 3000, 2000}));
  uint64_t mark = Hold(0);
  ASSERT_TRUE(snd::Play(b, false));
  ASSERT_TRUE(audio_rig::WaitMixed(mark + 4096));
  Recording r = Close();
  size_t at = FirstSound(r, mark - audio_rig::kSettle) - 1;  // the first frame is 0
  const int16_t expect[] = {0, 500, 1000, 2000, 3000, 2500, 2000, 2000, 0};
  for (size_t i = 0; i < std::size(expect); ++i) EXPECT_EQ(r.At(at + i, 0), expect[i]) << "frame " << i;
  snd::ReleaseBuffer(b);
}

// Volume and pan follow the decibel curves: a positive pan takes its amount
// off the left side, a negative one off the right.
TEST_F(SoundDevice, VolumeAndPanInHundredthsOfADecibel) {
  struct Case {
    int volume, pan;
    double left, right;
  };
  const Case cases[] = {
      {0, 0, 1, 1},
      {-1000, 0, audio_rig::Gain(-1000), audio_rig::Gain(-1000)},
      {0, 1000, audio_rig::Gain(-1000), 1},
      {-1000, 1000, audio_rig::Gain(-2000), audio_rig::Gain(-1000)},
      {0, -2000, 1, audio_rig::Gain(-2000)},
      {0, 10000, 0, 1},
      {-10000, 0, 0, 0},
      {-20000, 0, 0, 0},  // clamped to silence
  };
  const int16_t level = 20000;
  snd::Buffer* b = Filled({1, 44100, 16}, Pcm16(std::vector<int16_t>(512, level)));
  ASSERT_TRUE(snd::Play(b, true));
  std::vector<uint64_t> marks;
  for (const Case& c : cases) {
    snd::SetVolume(b, c.volume);
    snd::SetPan(b, c.pan);
    marks.push_back(Hold(1024));
  }
  Recording r = Close();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_NEAR(r.Rms(marks[i], 1024, 0), level * c.left, 1.0) << c.volume << "/" << c.pan;
    EXPECT_NEAR(r.Rms(marks[i], 1024, 1), level * c.right, 1.0) << c.volume << "/" << c.pan;
  }
  snd::ReleaseBuffer(b);
}

// Notifications at both halves of a looping buffer wake a waiter each time
// the play position enters the other half, and once when it stops.
TEST_F(SoundDevice, NotifiesWhenThePositionCrossesAnOffset) {
  // 65536 bytes of 16-bit stereo: 16384 frames, two halves of 8192.
  snd::Buffer* b = snd::CreateBuffer({2, 44100, 16}, 65536);
  ASSERT_NE(b, nullptr);
  plat::AutoResetEvent event;
  const uint32_t offsets[] = {0, 32768, snd::NOTIFY_STOP};
  snd::SetNotifications(b, offsets, 3, &event);
  ASSERT_TRUE(snd::Play(b, true));
  std::vector<bool> inSecondHalf;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(event.Wait(std::chrono::milliseconds(5000))) << "wake-up " << i;
    uint32_t play, write;
    ASSERT_TRUE(snd::GetPosition(b, &play, &write));
    EXPECT_NE(write, play);
    inSecondHalf.push_back(play >= 32768);
  }
  EXPECT_EQ(inSecondHalf, (std::vector<bool>{true, false, true, false}));
  event.Reset();
  snd::Stop(b);
  EXPECT_TRUE(event.Wait(std::chrono::milliseconds(0)));  // the stop itself
  // Once the notifications are gone, nothing signals any more.
  snd::SetNotifications(b, nullptr, 0, nullptr);
  ASSERT_TRUE(snd::Play(b, true));
  Hold(16384 + 1024);  // more than one pass over both offsets
  EXPECT_FALSE(event.Wait(std::chrono::milliseconds(0)));
  snd::ReleaseBuffer(b);
}

// Buffers outlive the device: after it closes they are silent and refuse to
// play, and their release is still safe.
TEST_F(SoundDevice, BuffersOutliveTheDevice) {
  snd::Buffer* b = snd::CreateBuffer({1, 44100, 16}, 64);
  ASSERT_TRUE(snd::Play(b, true));
  snd::CloseDevice();
  EXPECT_FALSE(snd::DeviceOpen());
  EXPECT_FALSE(snd::IsPlaying(b));
  EXPECT_FALSE(snd::Play(b, true));
  EXPECT_EQ(snd::DuplicateBuffer(b), nullptr);
  EXPECT_EQ(snd::CreateBuffer({1, 44100, 16}, 64), nullptr);
  snd::ReleaseBuffer(b);
}

}  // namespace
