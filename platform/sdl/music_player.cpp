#include "platform/music_player.h"

#include <SDL_mixer.h>

#include <atomic>

#include "platform/messages.h"
#include "platform/sound_device.h"

namespace plat::music {
namespace {

Mix_Music* music = nullptr;
uint16_t openDevice = 0;
uint16_t lastDevice = 0;
bool atStart = true;
bool hooked = false;

// Read by the audio thread when a track ends. The device is armed by Play and
// disarmed by everything that halts the track, so a halt is never taken for
// the track's own end.
std::atomic<uint16_t> armedDevice{0};
std::atomic<TWindowHandle> armedWindow{nullptr};

void SDLCALL MusicFinished() {
  uint16_t device = armedDevice.exchange(0);
  if (device != 0) {
    PostMessage(armedWindow.load(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, device);
  }
}

void Halt() {
  armedDevice.store(0);
  if (Mix_PlayingMusic()) Mix_HaltMusic();
}

}  // namespace

uint16_t Open(const char* fileName) {
  if (!fileName || !*fileName) return 0;
  if (openDevice != 0) Close(openDevice);
  if (!snd::OpenDevice()) return 0;
  if (!hooked) {
    Mix_HookMusicFinished(MusicFinished);
    hooked = true;
  }
  music = Mix_LoadMUS(fileName);
  if (!music) return 0;
  lastDevice = static_cast<uint16_t>(lastDevice == UINT16_MAX ? 1 : lastDevice + 1);
  openDevice = lastDevice;
  atStart = true;
  return openDevice;
}

bool Play(uint16_t device, TWindowHandle notify, bool fromStart) {
  if (device == 0 || device != openDevice) return false;
  armedWindow.store(notify);
  if (fromStart || atStart) {
    Halt();
    // Armed before the track starts, so even a track shorter than one mixing
    // period reports its end.
    armedDevice.store(device);
    atStart = false;
    if (Mix_PlayMusic(music, 0) != 0) {
      armedDevice.store(0);
      return false;
    }
    return true;
  }
  if (Mix_PlayingMusic()) {
    armedDevice.store(device);  // the running track reports to the new window
    return true;
  }
  armedDevice.store(0);
  PostMessage(notify, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, device);
  return true;
}

bool SeekToStart(uint16_t device) {
  if (device == 0 || device != openDevice) return false;
  Halt();
  atStart = true;
  return true;
}

void Close(uint16_t device) {
  if (device == 0 || device != openDevice) return;
  Halt();
  Mix_FreeMusic(music);
  music = nullptr;
  openDevice = 0;
}

bool IsPlaying(uint16_t device) {
  return device != 0 && device == openDevice && Mix_PlayingMusic() != 0;
}

uint16_t Current() { return openDevice; }

}  // namespace plat::music
