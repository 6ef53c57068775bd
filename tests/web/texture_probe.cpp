// A program for the web suite's texture case, written against the public
// header: the same 32 x 32 picture (quadrants red, lime, blue and white) as
// PNG, JPEG and GIF files and as BMP and TGA made here, each loaded through
// ITex and drawn as a 32 x 32 quad side by side; the frame is captured to
// "textures.bmp" and the program ends.
#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "brimel.h"

namespace {

// Blue, green, red of the quadrant of pixel (x, y), top row first.
void Quadrant(int x, int y, uint8_t bgr[3]) {
  static const uint8_t colours[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
  std::memcpy(bgr, colours[(y >= 16) * 2 + (x >= 16)], 3);
}

std::vector<uint8_t> Bmp() {
  std::vector<uint8_t> f(54 + 32 * 32 * 3);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  f[0] = 'B', f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 32);
  put32(22, 32);
  f[26] = 1, f[28] = 24;
  for (int y = 0; y < 32; ++y)  // rows bottom first
    for (int x = 0; x < 32; ++x) Quadrant(x, 31 - y, &f[54 + (y * 32 + x) * 3]);
  return f;
}

std::vector<uint8_t> Tga() {
  std::vector<uint8_t> f(18 + 32 * 32 * 3);
  f[2] = 2;  // true colour
  f[12] = 32, f[14] = 32, f[16] = 24;
  f[17] = 0x20;  // rows top first
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) Quadrant(x, y, &f[18 + (y * 32 + x) * 3]);
  return f;
}

std::vector<uint32_t> textures;
int frames = 0;

void Render() {
  glClearColor(0, 0, 0, 1);
  gOGL->Clear(true, true, false);
  for (size_t i = 0; i < textures.size(); ++i) {
    gTex->Enable(textures[i], 0);
    const float x = 8.0f + 40.0f * static_cast<float>(i), y = 8.0f;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(x, y);
    glTexCoord2f(1, 0), glVertex2f(x + 32, y);
    glTexCoord2f(1, 1), glVertex2f(x + 32, y + 32);
    glTexCoord2f(0, 1), glVertex2f(x, y + 32);
    glEnd();
  }
  if (++frames == 3) {
    gOGL->ScreenShot("textures.bmp");
    gEng->Quit();
  }
}

}  // namespace

int main() {
  gWnd->Create("texture probe", false);
  gOGL->Set2D(0, 0, 640, 480);
  glColor3f(1, 1, 1);
  for (const char* name : {"quad.png", "quad.jpg", "quad.gif"})
    textures.push_back(gTex->Load(name, true, false, 0));
  const std::vector<uint8_t> bmp = Bmp(), tga = Tga();
  textures.push_back(gTex->LoadFromMemory("quad.bmp", bmp.data(), static_cast<int32_t>(bmp.size()),
                                          true, false, 0));
  textures.push_back(gTex->LoadFromMemory("quad.tga", tga.data(), static_cast<int32_t>(tga.size()),
                                          true, false, 0));
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&Render));
  gEng->MainLoop(30);
  return 0;
}
