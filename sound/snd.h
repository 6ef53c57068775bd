// TSnd: WAV samples on a 64-entry table with a positional model, and music.
#ifndef BRIMEL_SOUND_SND_H
#define BRIMEL_SOUND_SND_H

#include <cstdint>
#include <string>

#include "core/com.h"

namespace plat::snd {
class Buffer;
}
class TOGG;
class TStream;

class TSnd final : public TInterface<ISnd> {
 public:
  TSnd();
  ~TSnd() override;

  int32_t Load(const char* name, int32_t group) override;
  int32_t LoadMem(const char* name, const void* data, int32_t size, int32_t group) override;
  bool Free(int32_t entry) override;
  int32_t Play(int32_t sample, bool loop, float x, float y, float z) override;
  void Stop(int32_t channel) override;
  void MarkGroup(int32_t group) override;
  void FreeGroup(int32_t group) override;
  void Volume(int32_t percent) override;
  void Freq(int32_t hertz) override;
  void SetPos(int32_t channel, float x, float y, float z) override;
  void ListenerPos(float x, float y, float z) override;
  void ListenerDir(float fx, float fy, float fz, float tx, float ty, float tz) override;
  void PanFactor(float factor) override;
  void Falloff(float factor) override;
  void PlayMusic(const char* name, bool loop) override;
  void PlayMusicMem(const void* data, int32_t size, bool loop) override;
  void StopMusic() override;

  // Starts opening the sound device while the main window and its GL
  // context are made; Init finishes it, Unprepare closes it again when the
  // window fails.
  void Prepare();
  void Unprepare();
  // Opens the sound device once the main window exists.
  void Init();
  // The per-step service pass: positions, volumes, idle channels.
  void Update();
  // The music's successful end (of `device`, the notice's lParam) arrived at
  // the main window; the window procedure calls MusicNoticeHandled once the
  // program's message procedure has seen the notice too.
  void MusicNotify(uint16_t device);
  void MusicNoticeHandled();

  // Samples and channels ------------------------------------------------------
  // Entry for a new sample or channel, or -1.
  int32_t FindFree();
  int32_t LoadWav(TStream& stream, const char* name, int32_t group);
  void Update3D(int32_t entry);
  void SetVol(int32_t entry, int32_t percent);

  static constexpr int32_t kEntries = 64;

 private:
  struct TSndEntry {
    plat::snd::Buffer* buffer = nullptr;  // none: the entry is empty
    int32_t sample = 0;                   // the sample entry it sounds; -1 once detached
    bool isSample = false;
    bool playing = false;
    uint32_t stopTime = 0;
    int32_t group = 0;
    bool mark = false;
    int32_t refs = 0;
    float pos[3] = {0, 0, 0};
    std::string name;
  };
  void ReleaseEntryBuffer(TSndEntry& e);
  void ReleaseAll();

  bool initialised_ = false;
  bool prepared_ = false;  // Prepare began opening the device, Init has not run
  int32_t masterVolume_ = 0;
  int32_t frequency_ = 0;
  float panFactor_ = 0;
  float falloff_ = 0;
  float listenerPos_[3] = {0, 0, 0};
  float listenerFront_[3] = {0, 0, 0};
  float listenerTop_[3] = {0, 0, 0};
  float listenerRight_[3] = {0, 0, 0};
  TSndEntry entries_[kEntries];

  // ---- music (snd_music.cpp) ----
  // Closes the player's music and destroys the Ogg stream, worker first;
  // runs before the device closes.
  void CloseMusic();
  // Plays a new current Ogg stream from `stream` (a TStream, taken over).
  void PlayOgg(TStream* stream, bool loop);
  struct MusicPlayParams {
    TWindowHandle callback = nullptr;  // receives the end notice
    uint32_t from = 0;
    uint32_t to = 0;
  };
  struct MusicState {
    uint16_t device = 0;  // open music player device, 0 = none
    bool loop = false;    // restart the player's music at its end
    MusicPlayParams play;
    TOGG* ogg = nullptr;  // the current Ogg stream, at most one
    std::string name;     // file of the open device
    uint16_t notice = 0;  // device whose end notice is being handled, 0 = none
  };
  MusicState music_;
};

#endif  // BRIMEL_SOUND_SND_H
