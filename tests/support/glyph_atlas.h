// Reading a glyph atlas in the tests: a cell's pixels and the box of its ink.
#ifndef BRIMEL_TESTS_SUPPORT_GLYPH_ATLAS_H
#define BRIMEL_TESTS_SUPPORT_GLYPH_ATLAS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/glyphs.h"

namespace glyph_atlas {

constexpr int32_t kCell = plat::GLYPH_CELL_SIZE;
constexpr int32_t kSize = plat::GLYPH_ATLAS_SIZE;

// The default font's request: 8 points at 96 dpi is a character height of 11.
constexpr int32_t kFixedSysHeight = -11;

struct Box {
  int32_t left = kCell, top = kCell, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < 0; }
};

inline uint8_t At(const plat::GlyphAtlas& a, int32_t x, int32_t y) {
  return a.Coverage[static_cast<size_t>(y) * kSize + x];
}

// Pixels of the cell of `code`, row by row.
inline std::vector<uint8_t> Cell(const plat::GlyphAtlas& a, int code) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < kCell; ++y)
    for (int32_t x = 0; x < kCell; ++x)
      out.push_back(At(a, (code % 16) * kCell + x, (code / 16) * kCell + y));
  return out;
}

// Bounding box of the pixels of a cell with at least a quarter coverage.
inline Box Ink(const plat::GlyphAtlas& a, int code) {
  Box b;
  std::vector<uint8_t> cell = Cell(a, code);
  for (int32_t y = 0; y < kCell; ++y)
    for (int32_t x = 0; x < kCell; ++x)
      if (cell[y * kCell + x] >= 64) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

}  // namespace glyph_atlas

#endif  // BRIMEL_TESTS_SUPPORT_GLYPH_ATLAS_H
