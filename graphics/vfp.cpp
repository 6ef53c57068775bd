#include "graphics/vfp.h"

// Placeholder until shaders land: behaves as without shading-language support.
TVFP::TVFP() = default;
TVFP::~TVFP() {
  if (Registry.VFP == this) Registry.VFP = nullptr;
}
void TVFP::Clear() {}
bool TVFP::Add(const char*, const char*) { return false; }
bool TVFP::AddFromMemory(const void*, int32_t, const char*) { return false; }
uint32_t TVFP::Compile() { return 0; }
void TVFP::Free(uint32_t) {}
int32_t TVFP::AttribLoc(uint32_t, const char*) { return 0; }
int32_t TVFP::UniformLoc(uint32_t, const char*) { return 0; }
void TVFP::Attrib1f(int32_t, float) {}
void TVFP::Attrib2f(int32_t, float, float) {}
void TVFP::Attrib3f(int32_t, float, float, float) {}
void TVFP::Uniform1f(int32_t, float) {}
void TVFP::Uniform2f(int32_t, float, float) {}
void TVFP::Uniform3f(int32_t, float, float, float) {}
void TVFP::Uniform1i(int32_t, int32_t) {}
void TVFP::Enable(uint32_t) {}
void TVFP::Disable() {}
