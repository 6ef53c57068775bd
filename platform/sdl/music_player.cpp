// Three kinds of track, each rendered by the player itself as SDL_mixer's
// music source: MIDI files by our own sequencer through FluidSynth
// (platform/sdl/midi_synth.h); sampled formats (WAV, FLAC, MP3, Ogg, ...)
// decoded by libsndfile and resampled by libsoxr (platform/sdl/decoded_track.h).
// Tracker modules (MOD, XM, S3M, IT, ...) alone are still decoded by
// SDL_mixer.
//
// Looping happens on the audio thread, never through the main thread: the
// sequencer starts over at the frame of the last event, a decoded track goes
// on into its next pass without a gap, and SDL_mixer loops its own decoders
// (Mix_PlayMusic with -1). The end of each pass is seen on the audio thread
// too: the sequencer and the decoded track count their passes to the frame;
// for SDL_mixer's tracks a watcher after every mixing pass sees the decoder's
// position go back. Modules whose position SDL_mixer cannot tell play once
// and report their end, so the caller can start them again.
//
// The MIDI synthesizer's instruments take a few hundred milliseconds to load.
// They load on a worker that starts with the output device (Prepare), so no
// call on the main thread waits for them: a MIDI track played before they are
// ready starts from its first event the moment they are.
//
// Locking: everything the audio thread and the loader read is in `shared`,
// guarded by `sharedMutex`. The audio thread takes it inside SDL's audio lock
// (hooks and effects run in the mixing pass), so the main thread never calls
// into SDL while holding it.
#include "platform/music_player.h"

#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/midi_file.h"
#include "platform/sdl/decoded_track.h"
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
  // The MIDI track's renderer; null while none is open or the synthesizer
  // is not loaded yet.
  midi::Sequencer* sequencer = nullptr;
  // The synthesizer, once the loader is done with it (null when it failed).
  std::unique_ptr<midi::Sequencer> synth;
  enum class Synth { NotStarted, Loading, Ready, Failed } synthState = Synth::NotStarted;
  // The open MIDI track, and a play of it asked for while the synthesizer
  // was loading.
  const midi::Song* song = nullptr;
  bool startPending = false;
  // The open sampled track; null when none is.
  DecodedTrack* decoded = nullptr;
};
Shared shared;

// Main thread only.
enum class Kind { None, Midi, Decoded, Module };
Kind kind = Kind::None;
Mix_Music* music = nullptr;  // Kind::Module
midi::Song song;             // Kind::Midi
std::unique_ptr<DecodedTrack> decoded;  // Kind::Decoded
std::thread loader;  // loads the synthesizer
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

// The decoded track's renderer, SDL_mixer's music source while one is open.
void SDLCALL RenderDecoded(void*, Uint8* stream, int len) {
  SharedLock lock(sharedMutex);
  if (!shared.decoded) return;
  int passes = shared.decoded->Render(reinterpret_cast<int16_t*>(stream), len / 4);
  for (int i = 0; i < passes; ++i) PostEnd();
}

bool HasExtension(const char* fileName, std::initializer_list<const char*> extensions) {
  const char* dot = std::strrchr(fileName, '.');
  if (!dot) return false;
  for (const char* ext : extensions)
    if (SDL_strcasecmp(dot, ext) == 0) return true;
  return false;
}

// Tracker modules, which SDL_mixer still decodes: chosen by name, as the
// other decoders never see a file SDL_mixer might take for something else.
bool IsModuleName(const char* fileName) {
  return HasExtension(fileName, {".mod", ".xm", ".s3m", ".it", ".669", ".amf", ".dsm", ".far", ".gdm", ".imf",
                                 ".med", ".mtm", ".okt", ".stm", ".stx", ".ult", ".uni", ".mptm"});
}

// Whether the file is meant as MIDI: it starts as one, or its name says so.
// Such a file is ours to read; the decoders are never asked about it.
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
    if (size <= 0 || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
  }
  std::fclose(f);
  return midi || HasExtension(fileName, {".mid", ".midi", ".rmi", ".kar"});
}

// Starts loading the synthesizer on a worker, once per device.
void StartLoader() {
  {
    SharedLock lock(sharedMutex);
    if (shared.synthState != Shared::Synth::NotStarted) return;
    shared.synthState = Shared::Synth::Loading;
  }
  uint32_t rate = snd::DeviceRate();
  loader = std::thread([rate] {
    std::unique_ptr<midi::Sequencer> made = midi::Sequencer::Create(rate);
    SharedLock lock(sharedMutex);
    shared.synth = std::move(made);
    shared.synthState = shared.synth ? Shared::Synth::Ready : Shared::Synth::Failed;
    if (!shared.song) return;
    if (shared.synth) {
      shared.sequencer = shared.synth.get();
      if (shared.startPending) shared.sequencer->Start(shared.song, shared.loop);
    } else if (shared.startPending) {
      // No instruments: the track that waited for them ends at once.
      shared.loop = false;
      PostEnd();
    }
    shared.startPending = false;
  });
}

// A MIDI file for our sequencer; false when it cannot be played (not a MIDI
// file our reader takes, or no instruments to play it with).
bool OpenMidi(const std::vector<uint8_t>& bytes) {
  midi::Song read;
  if (bytes.empty() || !midi::Read(bytes.data(), bytes.size(), snd::DeviceRate(), read)) return false;
  StartLoader();
  {
    SharedLock lock(sharedMutex);
    if (shared.synthState == Shared::Synth::Failed) return false;
  }
  song = std::move(read);
  {
    SharedLock lock(sharedMutex);
    shared.song = &song;
    shared.startPending = false;
    shared.sequencer = shared.synth.get();
    if (shared.sequencer) shared.sequencer->Halt();
  }
  Mix_HookMusic(RenderMidi, nullptr);
  return true;
}

void Halt() {
  {
    SharedLock lock(sharedMutex);
    shared.armedDevice = 0;
    shared.watched = nullptr;
    shared.startPending = false;
    if (shared.sequencer) shared.sequencer->Halt();
  }
  if (decoded) decoded->Halt();
  if (kind == Kind::Module && Mix_PlayingMusic()) Mix_HaltMusic();
}

// Arms the end notices for a play of `device` to `notify`. Shared lock held.
void Arm(uint16_t device, TWindowHandle notify, bool loop) {
  shared.window = notify;
  shared.loop = loop;
  shared.armedDevice = device;
}

bool PlayModule(uint16_t device, TWindowHandle notify, bool loop) {
  // SDL_mixer loops by itself only where the decoder tells its position,
  // as that is how the end of each pass is seen.
  bool selfLoop = loop && Mix_GetMusicPosition(music) >= 0;
  {
    // Armed before the track starts, so even a track shorter than one
    // mixing period reports its end.
    SharedLock lock(sharedMutex);
    Arm(device, notify, selfLoop);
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

}  // namespace

uint16_t Open(const char* fileName) {
  if (!fileName || !*fileName) return 0;
  if (openDevice != 0) Close(openDevice);
  if (!snd::OpenDevice()) return 0;
  // Set on every open: closing the device drops effects.
  Mix_HookMusicFinished(MusicFinished);
  Mix_UnregisterEffect(MIX_CHANNEL_POST, WatchPasses);
  Mix_RegisterEffect(MIX_CHANNEL_POST, WatchPasses, nullptr, nullptr);
  std::vector<uint8_t> bytes;
  if (IsMidiFile(fileName, bytes)) {
    if (!OpenMidi(bytes)) return 0;
    kind = Kind::Midi;
  } else if (IsModuleName(fileName)) {
    Mix_HookMusic(nullptr, nullptr);  // SDL_mixer's own music source
    music = Mix_LoadMUS(fileName);
    if (!music) return 0;
    kind = Kind::Module;
  } else {
    decoded = DecodedTrack::Open(fileName, snd::DeviceRate());
    if (!decoded) return 0;
    {
      SharedLock lock(sharedMutex);
      shared.decoded = decoded.get();
    }
    Mix_HookMusic(RenderDecoded, nullptr);
    kind = Kind::Decoded;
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
    if (kind == Kind::Module) return PlayModule(device, notify, loop);
    SharedLock lock(sharedMutex);
    Arm(device, notify, loop);
    if (kind == Kind::Decoded) {
      decoded->Start(loop);
    } else if (shared.sequencer) {
      shared.sequencer->Start(&song, loop);
    } else {
      shared.startPending = true;  // starts when the synthesizer is ready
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
  {
    SharedLock lock(sharedMutex);
    shared.sequencer = nullptr;
    shared.song = nullptr;
    shared.decoded = nullptr;
  }
  // After the audio thread lets go of the sources: SDL_mixer calls its hook
  // under its audio lock, which Mix_HookMusic takes.
  Mix_HookMusic(nullptr, nullptr);
  if (kind == Kind::Module) Mix_FreeMusic(music);
  music = nullptr;
  song = midi::Song{};
  decoded.reset();
  kind = Kind::None;
  openDevice = 0;
}

bool IsPlaying(uint16_t device) {
  if (device == 0 || device != openDevice) return false;
  if (kind == Kind::Decoded) return decoded->Playing();
  if (kind == Kind::Midi) {
    SharedLock lock(sharedMutex);
    return shared.sequencer ? shared.sequencer->Playing() : shared.startPending;
  }
  return Mix_PlayingMusic() != 0;
}

uint16_t Current() { return openDevice; }

void Prepare() {
  if (snd::DeviceOpen()) StartLoader();
}

void Shutdown() {
  if (openDevice != 0) Close(openDevice);
  Mix_UnregisterEffect(MIX_CHANNEL_POST, WatchPasses);
  if (loader.joinable()) loader.join();
  SharedLock lock(sharedMutex);
  shared.synth.reset();
  shared.synthState = Shared::Synth::NotStarted;
}

}  // namespace plat::music
