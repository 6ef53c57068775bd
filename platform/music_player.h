// The music player: one music file at a time, opened by name (MIDI, MP3, WAV,
// FLAC, OGG, MOD, ...), played on the one output device that the sound
// buffers use. The end of playback is reported to a window as MM_MCINOTIFY
// with MCI_NOTIFY_SUCCESSFUL and the device id in lParam, posted to its
// message queue. Main thread only; the end notice is posted from the audio
// thread.
#ifndef BRIMEL_PLATFORM_MUSIC_PLAYER_H
#define BRIMEL_PLATFORM_MUSIC_PLAYER_H

#include <cstdint>

#include "brimel.h"

namespace plat::music {

// Opens the output device when it is not open yet, then the file. Returns the
// device id (never 0), positioned at the start; 0 when the file cannot be
// opened. A music file still open is closed first.
uint16_t Open(const char* fileName);

// Plays from the start (fromStart) or from the current position. When the
// end is reached, `notify` gets the end notice; a later Play, SeekToStart or
// Close cancels a notice not yet due. Playing at the end posts the notice at
// once, as there is nothing left to play.
bool Play(uint16_t device, TWindowHandle notify, bool fromStart);

// Stops and goes back to the start.
bool SeekToStart(uint16_t device);

// Stops and closes; no end notice follows. The output device stays open.
void Close(uint16_t device);

// Whether the device is open and sounding (for diagnostics and tests).
bool IsPlaying(uint16_t device);
// The device open now, 0 when none.
uint16_t Current();

}  // namespace plat::music

#endif
