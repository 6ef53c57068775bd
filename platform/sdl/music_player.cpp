// Two kinds of track. MIDI files are played by our own sequencer through
// FluidSynth (platform/sdl/midi_synth.h), hooked in as SDL_mixer's music source;
// every other format is decoded by SDL_mixer.
//
// Looping happens on the audio thread, never through the main thread: SDL_mixer
// loops its own decoders without a gap (Mix_PlayMusic with -1), and the
// sequencer starts over at the frame of the last event. The end of each pass
// is seen on the audio thread too: the sequencer counts its passes, and for
// SDL_mixer's tracks a watcher after every mixing pass sees the decoder's
// position go back. Formats whose position SDL_mixer cannot tell play once
// and report their end, so the caller can start them again.
//
// Locking: everything the audio thread reads is in `shared`, guarded by
// `sharedMutex`. The audio thread takes it inside SDL's audio lock (hooks and
// effects run in the mixing pass), so the main thread never calls into SDL
// while holding it.
#include "platform/music_player.h"

#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/messages.h"
#include "platform/midi_file.h"
#include "platform/sdl/midi_synth.h"
#include "platform/sound_device.h"

namespace plat::music {
namespace {

struct Shared {
  uint16_t armedDevice = 0;  // receives end notices while set
  TWindowHandle window = nullptr;
  bool loop = false;
  // SDL_mixer's looping track whose passes are counted; null when none.
  Mix_Music* watched = nullptr;
  double lastPosition = 0;
  // The MIDI track's renderer; null while none is open.
  midi::Sequencer* sequencer = nullptr;
};
Shared shared;

// Main thread only.
Mix_Music* music = nullptr;
midi::Song song;
std::unique_ptr<midi::Sequencer> sequencer;  // kept between MIDI tracks
bool midiTrack = false;
uint16_t openDevice = 0;
uint16_t lastDevice = 0;
bool atStart = true;

std::mutex sharedMutex;
using SharedLock = std::lock_guard<std::mutex>;

// Shared lock held. A track without a loop reports its end once.
void PostEnd() {
  uint16_t device = shared.armedDevice;
  if (device == 0) return;
  if (!shared.loop) shared.armedDevice = 0;
  PostMessage(shared.window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, device);
}

// SDL_mixer's track ended (or was halted: Halt disarms first, so a halt is
// never taken for the track's own end).
void SDLCALL MusicFinished() {
  SharedLock lock(sharedMutex);
  uint16_t device = shared.armedDevice;
  shared.armedDevice = 0;
  if (device != 0) PostMessage(shared.window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, device);
}

// Runs after every mixing pass: a looping track's position going back means a
// pass ended in it.
void SDLCALL WatchPasses(int, void*, int, void*) {
  Mix_Music* watched;
  {
    SharedLock lock(sharedMutex);
    if (!shared.watched || shared.armedDevice == 0) return;
    watched = shared.watched;
  }
  // Asked without the shared lock: SDL's audio lock, which this thread holds
  // already, keeps the track alive.
  double position = Mix_GetMusicPosition(watched);
  if (position < 0) return;
  SharedLock lock(sharedMutex);
  if (shared.watched != watched) return;
  if (position < shared.lastPosition) PostEnd();
  shared.lastPosition = position;
}

// SDL_mixer's music source while a MIDI track is open. The stream is in the
// device's own format, signed 16-bit stereo (the sound device allows SDL no
// other).
void SDLCALL RenderMidi(void*, Uint8* stream, int len) {
  SharedLock lock(sharedMutex);
  if (!shared.sequencer) return;
  int passes = shared.sequencer->Render(reinterpret_cast<int16_t*>(stream), len / 4);
  for (int i = 0; i < passes; ++i) PostEnd();
}

bool IsMidiFile(const char* fileName, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(fileName, "rb");
  if (!f) return false;
  char magic[4] = {};
  bool midi = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "MThd", 4) == 0;
  if (midi) {
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
    midi = size > 0 && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  return midi;
}

// A MIDI file for our sequencer; false when it is not one it can play (the
// file then goes to SDL_mixer as any other).
bool OpenMidi(const char* fileName) {
  std::vector<uint8_t> bytes;
  midi::Song read;
  if (!IsMidiFile(fileName, bytes) || !midi::Read(bytes.data(), bytes.size(), snd::DeviceRate(), read))
    return false;
  if (!sequencer) sequencer = midi::Sequencer::Create(snd::DeviceRate());
  if (!sequencer) return false;
  song = std::move(read);
  {
    SharedLock lock(sharedMutex);
    sequencer->Halt();
    shared.sequencer = sequencer.get();
  }
  Mix_HookMusic(RenderMidi, nullptr);
  return true;
}

void Halt() {
  {
    SharedLock lock(sharedMutex);
    shared.armedDevice = 0;
    shared.watched = nullptr;
    if (shared.sequencer) shared.sequencer->Halt();
  }
  if (!midiTrack && Mix_PlayingMusic()) Mix_HaltMusic();
}

}  // namespace

uint16_t Open(const char* fileName) {
  if (!fileName || !*fileName) return 0;
  if (openDevice != 0) Close(openDevice);
  if (!snd::OpenDevice()) return 0;
  // Set on every open: closing the device drops effects.
  Mix_HookMusicFinished(MusicFinished);
  Mix_UnregisterEffect(MIX_CHANNEL_POST, WatchPasses);
  Mix_RegisterEffect(MIX_CHANNEL_POST, WatchPasses, nullptr, nullptr);
  midiTrack = OpenMidi(fileName);
  if (!midiTrack) {
    Mix_HookMusic(nullptr, nullptr);  // SDL_mixer's own music source
    music = Mix_LoadMUS(fileName);
    if (!music) return 0;
  }
  lastDevice = static_cast<uint16_t>(lastDevice == UINT16_MAX ? 1 : lastDevice + 1);
  openDevice = lastDevice;
  atStart = true;
  return openDevice;
}

bool Play(uint16_t device, TWindowHandle notify, bool fromStart, bool loop) {
  if (device == 0 || device != openDevice) return false;
  if (fromStart || atStart) {
    Halt();
    atStart = false;
    if (midiTrack) {
      SharedLock lock(sharedMutex);
      shared.window = notify;
      shared.loop = loop;
      shared.armedDevice = device;
      sequencer->Start(&song, loop);
      return true;
    }
    // SDL_mixer loops by itself only where the decoder tells its position,
    // as that is how the end of each pass is seen.
    bool selfLoop = loop && Mix_GetMusicPosition(music) >= 0;
    {
      // Armed before the track starts, so even a track shorter than one
      // mixing period reports its end.
      SharedLock lock(sharedMutex);
      shared.window = notify;
      shared.loop = selfLoop;
      shared.armedDevice = device;
      shared.watched = selfLoop ? music : nullptr;
      shared.lastPosition = 0;
    }
    if (Mix_PlayMusic(music, selfLoop ? -1 : 0) != 0) {
      SharedLock lock(sharedMutex);
      shared.armedDevice = 0;
      shared.watched = nullptr;
      return false;
    }
    return true;
  }
  if (IsPlaying(device)) {
    SharedLock lock(sharedMutex);
    shared.window = notify;  // the running track reports to the new window
    shared.armedDevice = device;
    return true;
  }
  {
    SharedLock lock(sharedMutex);
    shared.armedDevice = 0;
  }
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
  if (midiTrack) {
    {
      SharedLock lock(sharedMutex);
      shared.sequencer = nullptr;
    }
    Mix_HookMusic(nullptr, nullptr);
    song = midi::Song{};
    midiTrack = false;
  } else {
    Mix_FreeMusic(music);
    music = nullptr;
  }
  openDevice = 0;
}

bool IsPlaying(uint16_t device) {
  if (device == 0 || device != openDevice) return false;
  if (midiTrack) {
    SharedLock lock(sharedMutex);
    return sequencer->Playing();
  }
  return Mix_PlayingMusic() != 0;
}

uint16_t Current() { return openDevice; }

void Shutdown() {
  if (openDevice != 0) Close(openDevice);
  Mix_UnregisterEffect(MIX_CHANNEL_POST, WatchPasses);
  sequencer.reset();
}

}  // namespace plat::music
