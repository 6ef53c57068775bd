#include "graphics/ogl.h"

#include "core/log.h"
#include "graphics/glext.h"

TGLExtensions GLExtensions;

// Placeholder until the context lands.
TOGL::TOGL() = default;
TOGL::~TOGL() {
  if (Registry.OGL == this) Registry.OGL = nullptr;
}
int32_t TOGL::FPS() { return fpsValue_; }
void TOGL::SetVSync(bool on) { vsync_ = on; }
bool TOGL::GetVSync() { return vsync_; }
void TOGL::Clear(bool, bool, bool) {}
void TOGL::Swap() {}
void TOGL::SetAASamples(int32_t samples) { aaSamples_ = samples; }
int32_t TOGL::GetAASamples() { return aaSamples_; }
void TOGL::Set2D(float, float, float, float) {}
void TOGL::Set3D(float, float, float) {}
void TOGL::LightPos(int32_t, float, float, float) {}
void TOGL::LightColor(int32_t, float, float, float) {}
void TOGL::Blend(int32_t) {}
void TOGL::ProbeAA() {}
bool TOGL::Init() { return false; }
void TOGL::ReadExtensions() {}
void TOGL::Log(std::string_view text) { LogTagged(TAG_OPENGL, text); }
