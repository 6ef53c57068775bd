// Reading back the frame being drawn, in the tests that draw with GL.
#ifndef BRIMEL_TESTS_SUPPORT_GL_FRAME_H
#define BRIMEL_TESTS_SUPPORT_GL_FRAME_H

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gl_frame {

// Pixels of the back buffer as R, G, B bytes, rows tightly packed, bottom
// row first.
inline std::vector<uint8_t> ReadRGB(int x, int y, int w, int h) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, out.data());
  return out;
}

struct RGB {
  uint8_t r, g, b;
  bool operator==(const RGB&) const = default;
};

inline RGB PixelAt(int x, int y) {
  std::vector<uint8_t> p = ReadRGB(x, y, 1, 1);
  return {p[0], p[1], p[2]};
}

// A whole frame, top row first, as the engine's 2D projection counts rows.
struct Frame {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;

  const uint8_t* Px(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
  // Whether any channel of the pixel is clearly above black.
  bool Lit(int x, int y) const {
    const uint8_t* p = Px(x, y);
    return p[0] > 40 || p[1] > 40 || p[2] > 40;
  }
  bool operator==(const Frame&) const = default;
};

// The back buffer from its bottom-left corner, `w` by `h` pixels.
inline Frame ReadFrame(int w, int h) {
  std::vector<uint8_t> raw = ReadRGB(0, 0, w, h);
  Frame f{w, h, std::vector<uint8_t>(raw.size())};
  const size_t row = static_cast<size_t>(w) * 3;
  for (int y = 0; y < h; ++y)
    std::copy_n(&raw[static_cast<size_t>(h - 1 - y) * row], row, &f.rgb[static_cast<size_t>(y) * row]);
  return f;
}

}  // namespace gl_frame

#endif  // BRIMEL_TESTS_SUPPORT_GL_FRAME_H
