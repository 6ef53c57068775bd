// Sound, music and joysticks on Windows as the engine meets them on a machine
// without a sound card or a joystick: one log line for the missing device,
// every later call harmless, music files refused without a word, and no
// joystick found among the driver's slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brimel.h"
#include "core/com.h"
#include "platform/joystick.h"
#include "platform/music_player.h"
#include "platform/sound_device.h"
#include "sound/snd.h"
#include "sound/wav_builder.h"
#include "support/engine.h"
#include "support/testing.h"

namespace {

// The log lines of one subsystem ("Sound   : ", "Input   : "), without time
// stamps and tag.
std::vector<std::string> Lines(const std::string& logPath, const std::string& tag) {
  std::vector<std::string> out;
  for (const std::string& line : testing_support::ReadLogMessages(logPath))
    if (line.rfind(tag, 0) == 0) out.push_back(line.substr(tag.size()));
  return out;
}

// A constant 16-bit mono WAV of 64 frames.
std::string ShortWav() {
  wav_builder::WavLayout w;
  w.data = wav_builder::Level(1000, 64);
  return wav_builder::Build(w);
}

// A whole engine started in a folder of its own. Its log is held open with no
// sharing while the engine lives, so tests read it after Release.
struct Engine {
  testing_support::ScopedWorkDir dir;
  testing_support::EngineHandles handles;
  std::vector<std::string> Lines(const std::string& tag) {
    handles.Release();
    return ::Lines(dir.Path() + "/log.txt", tag);
  }
};

TEST(WinSound, WithoutAnOutputDeviceSoundStaysOffAfterOneLine) {
  Engine e;
  Registry.Snd->Init();  // as the window's creation does
  const std::string wav = ShortWav();
  EXPECT_EQ(e.handles.snd->LoadMem("a", wav.data(), static_cast<int32_t>(wav.size()), 0), -1);
  EXPECT_EQ(e.handles.snd->Play(0, true, 0, 0, 0), -1);
  e.handles.snd->Volume(50);
  e.handles.snd->Stop(-1);
  Registry.Snd->Update();
  // Music by name is refused by the player without a line of its own; an
  // Ogg stream has no device to play on.
  testing_support::WriteFile("song.mid", "MThd");
  e.handles.snd->PlayMusic("song.mid", true);
  e.handles.snd->PlayMusic("song.ogg", false);
  e.handles.snd->StopMusic();
  EXPECT_EQ(plat::music::Current(), 0);
  EXPECT_EQ(e.Lines("Sound   : "), std::vector<std::string>{"Fatal Error \"DirectSoundCreate\""});
}

// Each call of the device and the player answers as for a closed device,
// also when handed what a caller might keep from an earlier try (null
// buffers, device ids that were never given out).
TEST(WinSound, EveryDeviceAndPlayerCallIsSafeWhileNothingIsOpen) {
  namespace snd = plat::snd;
  EXPECT_TRUE(snd::AudioAvailable());
  EXPECT_FALSE(snd::OpenDevice());
  EXPECT_FALSE(snd::DeviceOpen());
  EXPECT_EQ(snd::DeviceRate(), 0u);
  EXPECT_EQ(snd::MixedFrames(), 0u);
  EXPECT_EQ(snd::CreateBuffer({2, 44100, 16}, 4096), nullptr);
  EXPECT_EQ(snd::DuplicateBuffer(nullptr), nullptr);
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t l1 = 7, l2 = 7, play = 7, write = 7;
  EXPECT_FALSE(snd::Lock(nullptr, 0, 16, &p1, &l1, &p2, &l2));
  EXPECT_FALSE(snd::Unlock(nullptr, p1, l1, p2, l2));
  EXPECT_FALSE(snd::Play(nullptr, true));
  EXPECT_FALSE(snd::IsPlaying(nullptr));
  EXPECT_FALSE(snd::GetPosition(nullptr, &play, &write));
  EXPECT_FALSE(snd::SetFrequency(nullptr, 22050));
  EXPECT_EQ(snd::BufferBytes(nullptr), 0u);
  snd::Stop(nullptr);
  snd::SetPosition(nullptr, 0);
  snd::SetVolume(nullptr, snd::VOLUME_MIN);
  snd::SetPan(nullptr, snd::PAN_LEFT);
  plat::AutoResetEvent event;
  const uint32_t offsets[1] = {snd::NOTIFY_STOP};
  snd::SetNotifications(nullptr, offsets, 1, &event);
  int16_t out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  snd::MixInto(out, 4);
  EXPECT_EQ(out[7], 8);  // nothing mixed in
  snd::ReleaseBuffer(nullptr);
  snd::CloseDevice();

  testing_support::ScopedWorkDir dir;
  testing_support::WriteFile("tone.wav", ShortWav());
  for (const char* name : {"tone.wav", "missing.mid", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(plat::music::Open(name), 0) << (name ? name : "null");
  EXPECT_FALSE(plat::music::Play(1, nullptr, true, false));
  EXPECT_FALSE(plat::music::SeekToStart(1));
  EXPECT_FALSE(plat::music::IsPlaying(1));
  plat::music::Close(1);
  plat::music::Shutdown();
  EXPECT_EQ(plat::music::Current(), 0);
}

// No slot of the multimedia joystick driver holds a device here: the engine
// finds none, and the contract opens none and reads none.
TEST(WinJoystick, WithoutAJoystickNoneIsFoundOrRead) {
  {
    Engine e;
    EXPECT_EQ(e.handles.inp->JCount(), 0);
    EXPECT_EQ(e.Lines("Input   : "),
              (std::vector<std::string>{"Keyboard ready", "Mouse    ready", "Joystick not ready"}));
  }
  plat::JoyCaps caps{};
  plat::JoyPos pos{};
  EXPECT_FALSE(plat::JoyGetDevCaps(0, caps));  // before the count, no id is known
  const uint32_t n = plat::JoyNumDevs();
  for (uint32_t id = 0; id <= n; ++id) {
    EXPECT_FALSE(plat::JoyGetDevCaps(id, caps)) << id;
    EXPECT_FALSE(plat::JoyGetPos(id, pos)) << id;
  }
  plat::JoyShutdown();
  EXPECT_FALSE(plat::JoyGetPos(0, pos));
  EXPECT_EQ(plat::JoyNumDevs(), n);  // the service answers again after a shutdown
}

}  // namespace
