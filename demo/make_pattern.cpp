// Writes the demo's "pattern.bmp": 64 x 64 pixels, 8 x 8 tiles of 8 x 8
// pixels. Every tile has a colour of its own (hue by column, brightness by
// row), a dark frame, and its column and row number as white bits, so any
// square on the screen tells which tile it shows.
//
// Usage: make_pattern <output.bmp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct Rgb {
  uint8_t r, g, b;
};

Rgb TileColour(int column, int row) {
  // Hue from the column, value from the row; full saturation keeps the
  // columns apart, the value steps keep the rows apart.
  double h = column * 45.0 / 60.0;
  double v = 0.30 + 0.10 * row;
  double c = v;
  double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  return {static_cast<uint8_t>(r * 255 + 0.5), static_cast<uint8_t>(g * 255 + 0.5),
          static_cast<uint8_t>(b * 255 + 0.5)};
}

Rgb Texel(int x, int y) {
  int column = x / 8, row = y / 8, u = x % 8, v = y % 8;
  if (u == 0 || v == 0 || u == 7 || v == 7) return {24, 24, 24};
  // Bits of the column in the upper half, of the row in the lower half,
  // most significant bit on the left, each bit two pixels wide.
  int bits = v <= 3 ? column : row;
  int bit = (u - 1) / 2;  // 0..2
  bool lit = (v == 2 || v == 5) && ((bits >> (2 - bit)) & 1);
  return lit ? Rgb{255, 255, 255} : TileColour(column, row);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.bmp>\n", argv[0]);
    return 2;
  }
  const int w = 64, h = 64, rowBytes = w * 3;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, 54 + rowBytes * h);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, w);
  Put32(b, h);  // positive: bottom row first
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, rowBytes * h);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      Rgb c = Texel(x, y);
      b.push_back(c.b);
      b.push_back(c.g);
      b.push_back(c.r);
    }
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size()) {
    std::perror(argv[1]);
    return 1;
  }
  std::fclose(f);
  return 0;
}
