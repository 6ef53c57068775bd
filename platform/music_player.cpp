// The music player of both systems. Two kinds of track, each played by the
// player itself through the mixer's music source (plat::snd::SetMusicSource):
// MIDI files by our own sequencer on the backend's synthesizer
// (platform/midi_synth.h); every other format decoded by the system's
// decoders and resampled by libsoxr where its rate is not the device's
// (platform/decoded_track.h).
//
// Looping happens on the audio thread, never through the main thread: the
// sequencer starts over at the frame of the last event, and a decoded track
// goes on into its next pass without a gap. Both count their passes to the
// output frame, and the end notice of each is posted from the audio thread.
//
// The MIDI synthesizer and its instruments load with the first MIDI track of
// a device (a few hundred milliseconds) and are kept for the next.
//
// Locking: everything the audio thread reads is in `shared`,
// guarded by `sharedMutex`; the music source takes it inside the mixer's
// music lock, and the player never calls the mixer while holding it.
#include "platform/music_player.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/messages.h"
#include "platform/midi_file.h"
#include "platform/decoded_track.h"
#include "platform/midi_synth.h"
#include "platform/music_source.h"
#include "platform/sound_device.h"

namespace plat::music {
namespace {

struct Shared {
  uint16_t armedDevice = 0;  // receives end notices while set
  TWindowHandle window = nullptr;
  bool loop = false;
  // The MIDI track's renderer; null while none is open.
  midi::Sequencer* sequencer = nullptr;
  // The synthesizer, once loaded (null when it failed).
  std::unique_ptr<midi::Sequencer> synth;
  enum class Synth { NotStarted, Ready, Failed } synthState = Synth::NotStarted;
  const midi::Song* song = nullptr;  // the open MIDI track
  // The open sampled track; null when none is.
  DecodedTrack* decoded = nullptr;
};
Shared shared;

// Main thread only.
enum class Kind { None, Midi, Decoded };
Kind kind = Kind::None;
midi::Song song;                        // Kind::Midi
std::unique_ptr<DecodedTrack> decoded;  // Kind::Decoded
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

// The mixer's music source: the open track, rendered on the audio thread.
void RenderMusic(int16_t* out, int frames) {
  SharedLock lock(sharedMutex);
  int passes = 0;
  if (shared.decoded) {
    passes = shared.decoded->Render(out, frames);
  } else if (shared.sequencer) {
    passes = shared.sequencer->Render(out, frames);
  }
  for (int i = 0; i < passes; ++i) PostEnd();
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

// Loads the synthesizer, once per device, with the first MIDI track.
void LoadSynth() {
  {
    SharedLock lock(sharedMutex);
    if (shared.synthState != Shared::Synth::NotStarted) return;
  }
  std::unique_ptr<midi::Sequencer> made = midi::Sequencer::Begin(snd::DeviceRate());
  if (made && !made->Load()) made.reset();
  SharedLock lock(sharedMutex);
  shared.synth = std::move(made);
  shared.synthState = shared.synth ? Shared::Synth::Ready : Shared::Synth::Failed;
}

// A MIDI file for our sequencer; false when it cannot be played (not a MIDI
// file our reader takes, or no instruments to play it with).
bool OpenMidi(const std::vector<uint8_t>& bytes) {
  midi::Song read;
  if (bytes.empty() || !midi::Read(bytes.data(), bytes.size(), snd::DeviceRate(), read)) return false;
  LoadSynth();
  {
    SharedLock lock(sharedMutex);
    if (shared.synthState == Shared::Synth::Failed) return false;
  }
  song = std::move(read);
  {
    SharedLock lock(sharedMutex);
    shared.song = &song;
    shared.sequencer = shared.synth.get();
    if (shared.sequencer) shared.sequencer->Halt();
  }
  return true;
}

void Halt() {
  {
    SharedLock lock(sharedMutex);
    shared.armedDevice = 0;
    if (shared.sequencer) shared.sequencer->Halt();
  }
  if (decoded) decoded->Halt();
}

}  // namespace

uint16_t Open(const char* fileName) {
  if (!fileName || !*fileName) return 0;
  if (openDevice != 0) Close(openDevice);
  if (!snd::OpenDevice()) return 0;
  snd::SetMusicSource(RenderMusic);
  std::vector<uint8_t> bytes;
  if (IsMidiFile(fileName, bytes)) {
    if (!OpenMidi(bytes)) return 0;
    kind = Kind::Midi;
  } else {
    decoded = DecodedTrack::Open(fileName, snd::DeviceRate());
    if (!decoded) return 0;
    SharedLock lock(sharedMutex);
    shared.decoded = decoded.get();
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
    SharedLock lock(sharedMutex);
    // Armed before the track starts, so even a track shorter than one
    // mixing period reports its end.
    shared.window = notify;
    shared.loop = loop;
    shared.armedDevice = device;
    if (kind == Kind::Decoded) {
      decoded->Start(loop);
    } else {
      shared.sequencer->Start(&song, loop);
    }
    return true;
  }
  {
    // Whether it still plays and who hears of its end are settled together:
    // the audio thread cannot end it in between and notify the old window.
    SharedLock lock(sharedMutex);
    bool playing = kind == Kind::Decoded ? decoded->Playing() : shared.sequencer->Playing();
    if (playing) {
      shared.window = notify;  // the running track reports to the new window
      shared.armedDevice = device;
      return true;
    }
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
    // Once the pointers are gone the audio thread cannot reach the track.
    SharedLock lock(sharedMutex);
    shared.sequencer = nullptr;
    shared.song = nullptr;
    shared.decoded = nullptr;
  }
  song = midi::Song{};
  decoded.reset();
  kind = Kind::None;
  openDevice = 0;
}

bool IsPlaying(uint16_t device) {
  if (device == 0 || device != openDevice) return false;
  if (kind == Kind::Decoded) return decoded->Playing();
  SharedLock lock(sharedMutex);
  return shared.sequencer->Playing();
}

uint16_t Current() {
  // A file the decoders turned out not to take closes its device.
  if (kind == Kind::Decoded && decoded->Failed()) Close(openDevice);
  return openDevice;
}

void Shutdown() {
  if (openDevice != 0) Close(openDevice);
  snd::SetMusicSource(nullptr);
  SharedLock lock(sharedMutex);
  shared.synth.reset();
  shared.synthState = Shared::Synth::NotStarted;
}

}  // namespace plat::music
