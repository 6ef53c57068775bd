// Reading the header of a RIFF WAVE file: finds the "fmt " and "data" chunks
// wherever they are, so files with other chunks (LIST, bext, fact) before the
// data or with a longer format chunk read correctly. A canonical 44-byte
// header reads as the plain fixed layout would.
#ifndef BRIMEL_SOUND_S_WAV_H
#define BRIMEL_SOUND_S_WAV_H

#include <cstdint>

#include "core/sys_main.h"

struct TWavFormat {
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  // Plain PCM: tag 1, or the extensible tag 0xFFFE with the PCM sub-format.
  bool pcm;
};

struct TWavInfo {
  TWavFormat format;
  uint32_t dataSize;  // bytes of samples
  int32_t dataPos;    // stream offset of the first sample byte
};

enum class TWavResult {
  Ok,         // the stream stands at dataPos; dataSize bytes follow it
  Invalid,    // not RIFF/WAVE, a chunk missing or cut short, under 8 bits
  DataShort,  // the data chunk claims more bytes than the stream holds
};

TWavResult ReadWavHeader(TStream& stream, TWavInfo& info);

#endif  // BRIMEL_SOUND_S_WAV_H
