// The system's stream formats the WASAPI stream can write, and the
// conversion of the mixer's signed 16-bit stereo frames into them.
#ifndef BRIMEL_PLATFORM_WIN32_SOUND_FORMAT_H
#define BRIMEL_PLATFORM_WIN32_SOUND_FORMAT_H

#include <cstdint>

#include "platform/win32/win32.h"

#include <mmreg.h>

namespace plat::snd::stream {

enum class Sample { Int16, Float32 };

struct Layout {
  Sample sample = Sample::Int16;
  int channels = 2;
};

// The layout a WAVEFORMATEX (or its extensible form) describes; false when
// it is neither 16-bit PCM nor 32-bit float, or has no channel.
bool Understood(const WAVEFORMATEX& format, Layout* layout);

// Writes `frames` stereo frames of `mix` as `layout` into `dst`: left and
// right on the first two channels and silence on the others, or their mean
// on a single channel.
void Convert(const int16_t* mix, int frames, const Layout& layout, void* dst);

}  // namespace plat::snd::stream

#endif
