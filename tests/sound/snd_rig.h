// A fresh engine per test with its sound output recorded to a file.
#ifndef BRIMEL_TESTS_SOUND_SND_RIG_H
#define BRIMEL_TESTS_SOUND_SND_RIG_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_rig.h"
#include "brimel.h"
#include "core/com.h"
#include "sound/snd.h"
#include "support/testing.h"

class SndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio_rig::RecordTo(dir_.Path() + "/out.raw");
    eng_ = GetEngine("log.txt");
    snd_ = eng_->Snd();
  }
  void TearDown() override {
    if (snd_) snd_->Release();
    eng_->Release();
  }
  // What IWnd::Create does for the sound system once the window exists.
  void Init() { Registry.Snd->Init(); }
  // One service pass, as every update step of the main loop runs it.
  void Service() { Registry.Snd->Update(); }
  // Ends the sound system (closing the device) and returns what it played.
  audio_rig::Recording Close() {
    snd_->Release();
    snd_ = nullptr;
    return audio_rig::ReadRecording(dir_.Path() + "/out.raw");
  }
  int32_t Load(const char* name, const std::string& wav, int32_t group = 0) {
    return snd_->LoadMem(name, wav.data(), int32_t(wav.size()), group);
  }
  // The sound system's log lines, without time stamps and tag.
  std::vector<std::string> SoundLines() {
    std::vector<std::string> out;
    for (const std::string& line : testing_support::ReadLogMessages(dir_.Path() + "/log.txt"))
      if (line.rfind("Sound   : ", 0) == 0) out.push_back(line.substr(10));
    return out;
  }
  std::string LastSoundLine() {
    auto lines = SoundLines();
    return lines.empty() ? std::string() : lines.back();
  }

  testing_support::ScopedWorkDir dir_;
  IEng* eng_ = nullptr;
  ISnd* snd_ = nullptr;
};

#endif
