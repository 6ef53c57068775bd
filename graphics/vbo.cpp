#include "graphics/vbo.h"

// Placeholder until vertex buffers land.
TVBO::TVBO() = default;
TVBO::~TVBO() {
  if (Registry.VBO == this) Registry.VBO = nullptr;
}
void TVBO::Clear() {}
void TVBO::Add(uint32_t, int32_t, const void*) {}
int32_t TVBO::Compile() { return -1; }
void TVBO::Free(int32_t) {}
void TVBO::Offset(int32_t, uint32_t, int32_t) {}
void TVBO::Render(int32_t, uint32_t, int32_t) {}
