// TOGL: the OpenGL context, frames and projections, bitmap fonts and screen
// capture.
#ifndef BRIMEL_GRAPHICS_OGL_H
#define BRIMEL_GRAPHICS_OGL_H

#include <string_view>

#include "core/com.h"

class TOGL final : public TInterface<IOGL> {
 public:
  TOGL();
  ~TOGL() override;

  int32_t FPS() override;
  void SetVSync(bool on) override;
  bool GetVSync() override;
  void Clear(bool color, bool depth, bool stencil) override;
  void Swap() override;
  void SetAASamples(int32_t samples) override;
  int32_t GetAASamples() override;
  void Set2D(float x, float y, float w, float h) override;
  void Set3D(float fov, float znear, float zfar) override;
  void LightPos(int32_t light, float x, float y, float z) override;
  void LightColor(int32_t light, float r, float g, float b) override;
  int32_t FontCreate(const char* name, int32_t size) override;
  void FontFree(int32_t font) override;
  void TextOut(int32_t font, const char* text, float x, float y) override;
  int32_t TextWidth(int32_t font, const char* text) override;
  void Blend(int32_t mode) override;
  bool ScreenShot(const char* fileName) override;

  // Multisample probe, run before the engine creates its own window.
  void ProbeAA();
  // Creates the rendering context on the main window; false on failure.
  bool Init();
  void ReadExtensions();
  void Log(std::string_view text);
  // Frees every font while the texture manager and the context still live.
  void FreeFonts();
  // Pixel format found by the multisample probe; 0 when none.
  int32_t PixelFormat() const { return pixelFormat_; }

 private:
  int32_t defFont_ = 0;
  int32_t aaSamples_ = 0;
  int32_t fpsTime_ = 0;
  int32_t fpsCount_ = 0;
  int32_t fpsValue_ = 0;
  bool vsync_ = false;

  // Context and frame state.
  void* dc_ = nullptr;  // drawable of the main window (plat::gl::DeviceContext)
  void* rc_ = nullptr;  // rendering context (plat::gl::GLContext)
  int32_t pixelFormat_ = 0;
  bool fpsStarted_ = false;  // the first Swap opens the first one-second window
};

#endif  // BRIMEL_GRAPHICS_OGL_H
