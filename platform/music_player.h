// The music player: one music file at a time, opened by name (MIDI, MP3, WAV,
// FLAC, OGG, ...; tracker modules on Linux). The player renders it itself
// into the mixer's music source (plat::snd::SetMusicSource), on the one
// output device that the sound buffers use. The end of playback is reported
// to a window as MM_MCINOTIFY with MCI_NOTIFY_SUCCESSFUL and the device id in
// lParam, posted to its message queue. Main thread only; the end notice is
// posted from the audio thread, so it never waits for the main thread.
#ifndef BRIMEL_PLATFORM_MUSIC_PLAYER_H
#define BRIMEL_PLATFORM_MUSIC_PLAYER_H

#include <cstdint>

#include "brimel.h"

namespace plat::music {

// Opens the file (the output device first when it is not open yet). A file
// that is MIDI by its contents or its name (.mid, .midi, .rmi, .kar) and that
// the MIDI reader refuses is refused, as is MIDI where the system has no
// synthesizer to play it on. Returns the device id (never 0), positioned at the start; 0 when the
// file cannot be opened. A music file still open is closed first.
//
// Other files are opened by the decoders on a worker, and the MIDI
// synthesizer's instruments load on one with the first MIDI file, so the
// call waits for neither: a file the decoders turn out not to take, or MIDI
// whose instruments fail to load, plays nothing and reports no end, and its
// device closes (Current() is 0 and IsPlaying false from then on).
uint16_t Open(const char* fileName);

// Plays from the start (fromStart) or from the current position. When the
// end is reached, `notify` gets the end notice; a later Play, SeekToStart or
// Close cancels a notice not yet due. Playing at the end posts the notice at
// once, as there is nothing left to play.
//
// With `loop`, a play from the start goes on by itself: the first sample
// follows the last with nothing between them (for MIDI, the first event
// follows the last at its own time), and `notify` gets the end notice of
// every pass as it ends. Where the decoder cannot tell where a pass ends
// (IsPlaying is then false after the notice), the track stops at its end
// like one without a loop. A play from the current position keeps the loop
// the track was started with.
bool Play(uint16_t device, TWindowHandle notify, bool fromStart, bool loop);

// Stops and goes back to the start.
bool SeekToStart(uint16_t device);

// Stops and closes; no end notice follows. The output device stays open.
void Close(uint16_t device);

// Whether the device is open and its track is still being played (a MIDI
// song's instruments may ring on a little after its end).
bool IsPlaying(uint16_t device);
// The device open now, 0 when none.
uint16_t Current();

// Closes the open device, if any, and frees what the player keeps between
// tracks (the MIDI synthesizer and its instruments). Call before the output
// device closes for good.
void Shutdown();

}  // namespace plat::music

#endif
