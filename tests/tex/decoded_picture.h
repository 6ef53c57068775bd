// What the picture loader hands back, held by a test: the pixels of a
// decoded picture and the ways tests read them.
#ifndef BRIMEL_TESTS_TEX_DECODED_PICTURE_H
#define BRIMEL_TESTS_TEX_DECODED_PICTURE_H

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/g_bjg.h"

namespace decoded_picture {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

struct Image {
  bool ok = false;
  int32_t width = 0, height = 0, bpp = 0;
  std::vector<uint8_t> data;  // blue, green, red, alpha per pixel
  Rgb At(int x, int y) const {
    const uint8_t* p = &data[(static_cast<size_t>(y) * width + x) * 4];
    return {p[2], p[1], p[0]};
  }
  std::vector<Rgb> Pixels() const {
    std::vector<Rgb> out;
    for (size_t i = 0; i + 3 < data.size(); i += 4)
      out.push_back({data[i + 2], data[i + 1], data[i]});
    return out;
  }
  bool AllOpaque() const {
    for (size_t i = 3; i < data.size(); i += 4)
      if (data[i] != 255) return false;
    return true;
  }
};

// Copies the loader's block into an Image and frees it.
inline Image Take(bool ok, int32_t w, int32_t h, int32_t bpp, void* data) {
  Image im;
  im.ok = ok;
  if (!ok) return im;
  im.width = w, im.height = h, im.bpp = bpp;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  im.data.assign(p, p + static_cast<size_t>(w) * h * 4);
  std::free(data);
  return im;
}

inline Image FromMemory(const std::string& bytes) {
  int32_t w = 0, h = 0, bpp = 0;
  void* data = nullptr;
  bool ok = LoadBJGFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()), w, h, bpp, data);
  return Take(ok, w, h, bpp, data);
}

inline Image FromFile(const std::string& path) {
  int32_t w = 0, h = 0, bpp = 0;
  void* data = nullptr;
  bool ok = LoadBJG(path.c_str(), w, h, bpp, data);
  return Take(ok, w, h, bpp, data);
}

}  // namespace decoded_picture

#endif  // BRIMEL_TESTS_TEX_DECODED_PICTURE_H
