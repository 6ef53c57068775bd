// The system's side of the sound output: one stream of interleaved signed
// 16-bit stereo frames, pulled from the mixer (platform/sound_mixer.cpp) on
// an audio thread the backend owns. The mixer keeps every rule about sound
// buffers; a backend only moves its frames to the system.
#ifndef BRIMEL_PLATFORM_SOUND_STREAM_H
#define BRIMEL_PLATFORM_SOUND_STREAM_H

#include <cstdint>

namespace plat::snd::stream {

// Writes `frames` frames of the mix to `out`, which the stream has filled
// with silence. Called on the audio thread only.
using Fill = void (*)(int16_t* out, int frames);

// Whether the system's audio can be started at all.
bool Available();

// Starts opening the system's output at the mixer's `rate`; once it runs, it
// calls `fill`. Finding and opening the device may go on on another thread
// while the caller does other work (the window's GL context, at start-up),
// or wait for Opened where the system does not allow that; Opened tells how
// it went. False when nothing could be started.
bool Open(uint32_t rate, Fill fill);

// Waits for the opening that Open started. True when the output runs, with
// `rate` set to the rate it really runs at; false when it could not be opened
// (nothing is called then).
bool Opened(uint32_t* rate);

// Stops the output, if any, and lets the system's audio go; once this
// returns, `fill` is never called again. Harmless when nothing is open.
void Close();

}  // namespace plat::snd::stream

#endif
