/*
 * Walks the chunks of a RIFF WAVE stream until both the format and the sample data are found, and
 * fills a TWavInfo from their little-endian fields. Only the size and position of the data chunk
 * are noted; the samples stay unread. On Ok the stream stands at the first sample byte, while
 * after the other results it stands wherever reading stopped.
 */
#include "sound/s_wav.h"

#include <cstring>

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool ReadExact(TStream& s, void* dst, int32_t n) { return s.Read(dst, n) == n; }

}  // namespace

TWavResult ReadWavHeader(TStream& s, TWavInfo& info) {
  info = TWavInfo{};
  uint8_t riff[12];
  if (!ReadExact(s, riff, 12)) return TWavResult::Invalid;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return TWavResult::Invalid;

  const int64_t size = s.Size();
  bool haveFormat = false;
  bool haveData = false;
  int64_t pos = 12;
  // Each step moves at least 8 bytes forward, so the walk ends.
  while (!(haveFormat && haveData) && pos + 8 <= size) {
    s.SetPos(static_cast<int32_t>(pos));
    uint8_t head[8];
    if (!ReadExact(s, head, 8)) break;
    uint32_t chunkSize = U32(head + 4);
    int64_t body = pos + 8;
    if (std::memcmp(head, "fmt ", 4) == 0 && !haveFormat) {
      // WAVEFORMATEX (16 or 18 bytes) and, for the extensible tag, the
      // sub-format GUID at byte 24.
      uint8_t fmt[40] = {};
      // A chunk longer than 40 bytes is read only in part; the next position comes from chunkSize,
      // so the rest is skipped.
      uint32_t want = chunkSize < sizeof(fmt) ? chunkSize : static_cast<uint32_t>(sizeof(fmt));
      if (chunkSize < 16 || !ReadExact(s, fmt, static_cast<int32_t>(want))) return TWavResult::Invalid;
      TWavFormat& f = info.format;
      f.wFormatTag = U16(fmt);
      f.nChannels = U16(fmt + 2);
      f.nSamplesPerSec = U32(fmt + 4);
      f.nAvgBytesPerSec = U32(fmt + 8);
      f.nBlockAlign = U16(fmt + 12);
      f.wBitsPerSample = U16(fmt + 14);
      f.pcm = f.wFormatTag == 1 || (f.wFormatTag == 0xFFFE && want >= 26 && U16(fmt + 24) == 1);
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0 && !haveData) {
      info.dataSize = chunkSize;
      info.dataPos = static_cast<int32_t>(body);
      haveData = true;
    }
    // A 5-byte chunk at 12 has its body at 20 and the next header at 26. The 64-bit sum keeps a
    // huge chunkSize from wrapping backwards.
    pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }
  if (!haveFormat || !haveData || info.format.wBitsPerSample < 8) return TWavResult::Invalid;
  if (info.dataSize > size - info.dataPos) return TWavResult::DataShort;
  s.SetPos(info.dataPos);
  return TWavResult::Ok;
}
