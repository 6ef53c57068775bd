#include "graphics/tex.h"

#include <GL/gl.h>

#include "core/log.h"
#include "graphics/glext.h"

// Placeholder until the texture manager lands.
TTex::TTex() = default;
TTex::~TTex() {
  if (Registry.Tex == this) Registry.Tex = nullptr;
}
uint32_t TTex::Create(const char*, int32_t, uint32_t, int32_t, int32_t, const void*, bool, bool,
                      int32_t) {
  return 0;
}
uint32_t TTex::Load(const char*, bool, bool, int32_t) { return default_; }
uint32_t TTex::LoadFromMemory(const char*, const void*, int32_t, bool, bool, int32_t) {
  return default_;
}
bool TTex::LoadData(const char*, int32_t&, int32_t&, int32_t&, void*&) { return false; }
bool TTex::LoadDataFromMemory(const char*, const void*, int32_t, int32_t&, int32_t&, int32_t&,
                              void*&) {
  return false;
}
void TTex::FreeData(void*& data) { data = nullptr; }
void TTex::Free(uint32_t) {}
void TTex::Enable(uint32_t, uint32_t) {}
void TTex::Disable(uint32_t) {}
void TTex::MarkGroup(int32_t) {}
void TTex::FreeMarked(int32_t) {}
void TTex::Filter(uint32_t, int32_t) {}
void TTex::CopyFrame(uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) {}
bool TTex::RenderInit(int32_t) { return false; }
void TTex::RenderBegin(uint32_t, int32_t) {}
void TTex::RenderEnd() {}
bool TTex::Init() {
  if (!GLExtensions.HasMultitexture) {
    Log("Fatal Error \"GL_ARB_multitexture\"");
    return false;
  }
  // The default texture: a white square outline with a white cross, on black.
  uint8_t image[16 * 16];
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col)
      image[row * 16 + col] = (row == 0 || row == 15 || col == 0 || col == 15 || col == row ||
                               col == 15 - row)
                                  ? 255
                                  : 0;
  glGenTextures(1, &default_);
  glBindTexture(GL_TEXTURE_2D, default_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, 1, 16, 16, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, image);
  return true;
}
void TTex::Log(std::string_view text) { LogTagged(TAG_TEXTURE, text); }
