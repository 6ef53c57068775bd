// The parts of the glyph rasteriser's contract that every system shares:
// point sizes and the 8-bit character sets.
#include "platform/glyphs.h"

#include <algorithm>
#include <climits>

#include "platform/cp1251.h"

namespace plat {

int32_t PointsToPixels(int32_t points, int32_t dpi) {
  int64_t product = static_cast<int64_t>(points) * dpi;
  int64_t half = product < 0 ? -36 : 36;
  return static_cast<int32_t>(std::clamp<int64_t>((product + half) / 72, INT32_MIN, INT32_MAX));
}

uint32_t CharsetToUnicode(int32_t charset, uint8_t code) {
  if (code < 0x80 || charset != CHARSET_RUSSIAN) return code;
  return Cp1251ToUnicode(code);
}

}  // namespace plat
