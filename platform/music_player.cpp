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
// a device (a few hundred milliseconds), on a thread of their own so the
// call does not wait for them, and are kept for the next. A play asked for
// meanwhile starts once they are loaded.
//
// Locking: everything the audio thread reads is in `shared`,
// guarded by `sharedMutex`; the music source takes it inside the mixer's
// music lock, and the player never calls the mixer while holding it.
#include "platform/music_player.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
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
  // The synthesizer, from the first MIDI track on (null when it failed).
  std::unique_ptr<midi::Sequencer> synth;
  enum class Synth { NotStarted, Loading, Ready, Failed } synthState = Synth::NotStarted;
  const midi::Song* song = nullptr;  // the open MIDI track
  // A play of the MIDI track asked for while the synthesizer loads.
  bool pendingStart = false;
  bool pendingLoop = false;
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
std::thread synthLoader;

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

// Shared lock held: the MIDI track's play, now that the synthesizer can
// give it.
void StartPending() {
  if (!shared.song || shared.synthState != Shared::Synth::Ready) return;
  shared.sequencer = shared.synth.get();
  shared.sequencer->Halt();
  if (shared.pendingStart) shared.sequencer->Start(shared.song, shared.pendingLoop);
  shared.pendingStart = false;
}

// Starts loading the synthesizer, once per device, with the first MIDI
// track: what is quick here, the synthesizer and its instruments on a
// thread of their own. False when there is none.
bool StartSynth() {
  {
    SharedLock lock(sharedMutex);
    if (shared.synthState != Shared::Synth::NotStarted) return shared.synthState != Shared::Synth::Failed;
  }
  std::unique_ptr<midi::Sequencer> made = midi::Sequencer::Begin(snd::DeviceRate());
  SharedLock lock(sharedMutex);
  if (!made) {
    shared.synthState = Shared::Synth::Failed;
    return false;
  }
  shared.synth = std::move(made);
  shared.synthState = Shared::Synth::Loading;
  // Nothing else touches the synthesizer until it is Ready; Shutdown joins.
  midi::Sequencer* loading = shared.synth.get();
  synthLoader = std::thread([loading] {
    bool loaded = loading->Load();
    SharedLock lock(sharedMutex);
    shared.synthState = loaded ? Shared::Synth::Ready : Shared::Synth::Failed;
    StartPending();
  });
  return true;
}

// A MIDI file for our sequencer; false when it cannot be played (not a MIDI
// file our reader takes, or no synthesizer to play it with).
bool OpenMidi(const std::vector<uint8_t>& bytes) {
  midi::Song read;
  if (bytes.empty() || !midi::Read(bytes.data(), bytes.size(), snd::DeviceRate(), read)) return false;
  if (!StartSynth()) return false;
  song = std::move(read);
  SharedLock lock(sharedMutex);
  shared.song = &song;
  shared.pendingStart = false;
  StartPending();
  return true;
}

// The MIDI track plays, or will once the synthesizer is loaded.
bool MidiPlaying() {
  return shared.sequencer ? shared.sequencer->Playing()
                          : shared.pendingStart && shared.synthState == Shared::Synth::Loading;
}

void Halt() {
  {
    SharedLock lock(sharedMutex);
    shared.armedDevice = 0;
    shared.pendingStart = false;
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
    } else if (shared.sequencer) {
      shared.sequencer->Start(&song, loop);
    } else {
      shared.pendingStart = true;
      shared.pendingLoop = loop;
    }
    return true;
  }
  {
    // Whether it still plays and who hears of its end are settled together:
    // the audio thread cannot end it in between and notify the old window.
    SharedLock lock(sharedMutex);
    bool playing = kind == Kind::Decoded ? decoded->Playing() : MidiPlaying();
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
    shared.pendingStart = false;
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
  return MidiPlaying();
}

uint16_t Current() {
  // A file the decoders turned out not to take, or MIDI with no instruments
  // to play it, closes its device.
  bool failed = false;
  if (kind == Kind::Decoded) {
    failed = decoded->Failed();
  } else if (kind == Kind::Midi) {
    SharedLock lock(sharedMutex);
    failed = shared.synthState == Shared::Synth::Failed;
  }
  if (failed) Close(openDevice);
  return openDevice;
}

void Shutdown() {
  if (openDevice != 0) Close(openDevice);
  snd::SetMusicSource(nullptr);
  if (synthLoader.joinable()) synthLoader.join();
  SharedLock lock(sharedMutex);
  shared.synth.reset();
  shared.synthState = Shared::Synth::NotStarted;
}

}  // namespace plat::music
