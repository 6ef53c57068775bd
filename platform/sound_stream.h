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

// Opens the system's output and starts calling `fill`. `rate` is the rate the
// mixer asks for; the stream sets it to the rate it really runs at. False
// when no output could be opened (nothing is called then).
bool Open(uint32_t* rate, Fill fill);

// Stops the output; once this returns, `fill` is never called again.
void Close();

}  // namespace plat::snd::stream

#endif
