// The tile demo: a 640x480 window covered every frame with 8x8-pixel squares,
// each showing a tile of "pattern.bmp" (8 x 8 tiles) chosen at random.
#ifndef BRIMEL_DEMO_TILES_H
#define BRIMEL_DEMO_TILES_H

#include <cstdint>

namespace demo {

// The demo's random generator: a 32-bit linear congruential state that starts
// at 0 and is never seeded, so every run draws the same sequence.
class TileRandom {
 public:
  // A draw in 0 .. n - 1.
  uint32_t Next(uint32_t n) {
    state_ = state_ * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(state_) * n) >> 32);
  }
  uint32_t State() const { return state_; }

 private:
  uint32_t state_ = 0;
};

// Texture coordinates of the four corners of tile (column i, row j), as four
// (u, v) pairs.
struct TileCoords {
  float uv[4][2];
};

// Fills the table, makes the window and loads the texture; the procedures are
// installed and the next step is IEng.MainLoop(1).
void Setup();

void Update();
void Render();
void Message(uint32_t msg, uint32_t wParam, int32_t lParam);

// The table as Setup fills it: [column][row].
const TileCoords& Coords(int column, int row);

}  // namespace demo

#endif
