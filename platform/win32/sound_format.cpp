/*
 * Decides whether a system stream format can take the mixer's output, and converts frames into it.
 * Understood fills the layout only when it accepts the format; Convert relies on that layout, so
 * dst needs room for frames * channels samples.
 */
#include "platform/win32/sound_format.h"

#include <cstring>

namespace plat::snd::stream {

bool Understood(const WAVEFORMATEX& f, Layout* layout) {
  WORD tag = f.wFormatTag;
  if (tag == WAVE_FORMAT_EXTENSIBLE) {
    if (f.cbSize < 22) return false;
    // The subtypes of PCM and float are the format tag in the GUID's first
    // field over one common base.
    const GUID& sub = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(f).SubFormat;
    static const GUID base = {0, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    // Data1 must fit in 16 bits, or the cast below would turn 0x10001 into 1, the PCM tag.
    if (sub.Data1 > 0xFFFF || sub.Data2 != base.Data2 || sub.Data3 != base.Data3 ||
        std::memcmp(sub.Data4, base.Data4, 8) != 0)
      return false;
    tag = static_cast<WORD>(sub.Data1);
  }
  if (f.nChannels < 1) return false;
  if (tag == WAVE_FORMAT_PCM && f.wBitsPerSample == 16) {
    *layout = {Sample::Int16, f.nChannels};
    return true;
  }
  if (tag == WAVE_FORMAT_IEEE_FLOAT && f.wBitsPerSample == 32) {
    *layout = {Sample::Float32, f.nChannels};
    return true;
  }
  return false;
}

void Convert(const int16_t* mix, int frames, const Layout& layout, void* dst) {
  const int channels = layout.channels;
  for (int i = 0; i < frames; ++i) {
    const int16_t left = mix[2 * i];
    const int16_t right = mix[2 * i + 1];
    for (int c = 0; c < channels; ++c) {
      int16_t v = c == 0 ? left : c == 1 ? right : int16_t{0};
      // The sum is taken in int, so 32767 + 32767 cannot overflow; halving rounds toward zero, so
      // -3 and 0 give -1.
      if (channels == 1) v = static_cast<int16_t>((left + right) / 2);
      const size_t at = static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c);
      if (layout.sample == Sample::Float32)
        static_cast<float*>(dst)[at] = static_cast<float>(v) / 32768.0f;
      else
        static_cast<int16_t*>(dst)[at] = v;
    }
  }
}

}  // namespace plat::snd::stream
