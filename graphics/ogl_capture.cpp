// Screen capture: the client area, read back from the frame being drawn, as
// an uncompressed 24-bit BMP or TGA file.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

#include "core/sys_main.h"
#include "graphics/ogl.h"
#include "window/wnd.h"

namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// "tga" in lower case as the last three bytes, dot or not.
bool WantsTga(const char* fileName) {
  size_t n = std::strlen(fileName);
  return n >= 3 && std::memcmp(fileName + n - 3, "tga", 3) == 0;
}

}  // namespace

bool TOGL::ScreenShot(const char* fileName) {
  if (!fileName) fileName = "";
  TWnd* wnd = Registry.Wnd;
  const int32_t w = wnd ? wnd->Width() : 0;
  const int32_t h = wnd ? wnd->Height() : 0;
  const uint32_t width = w > 0 ? uint32_t(w) : 0;
  const uint32_t height = h > 0 ? uint32_t(h) : 0;
  const bool tga = WantsTga(fileName);

  // BMP readers expect every row padded to a multiple of 4 bytes; a pack
  // alignment of 4 makes the read produce exactly those rows. TGA rows are
  // never padded.
  const int alignment = tga ? 1 : 4;
  const uint32_t row = tga ? 3 * width : (3 * width + 3) & ~3u;
  const uint32_t imageSize = row * height;
  std::vector<uint8_t> pixels(imageSize);  // zeroed, so padding bytes are 0

  GLint previous = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &previous);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  if (imageSize)
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGR_EXT, GL_UNSIGNED_BYTE,
                 pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, previous);

  TFileHandle file = FileOpen(fileName, true);
  if (!FileValid(file)) return false;

  if (tga) {
    uint8_t header[18] = {};
    header[2] = 2;  // uncompressed true colour
    Put16(header + 12, width);
    Put16(header + 14, height);
    header[16] = 24;
    FileWrite(file, header, sizeof header);
  } else {
    uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, 54 + imageSize);
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, width);
    Put32(header + 22, height);  // positive: bottom row first
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, imageSize);
    FileWrite(file, header, sizeof header);
  }
  if (imageSize) FileWrite(file, pixels.data(), int32_t(imageSize));
  FileClose(file);
  return true;
}
