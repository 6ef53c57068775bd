// TVBO: vertex buffers.
#ifndef BRIMEL_GRAPHICS_VBO_H
#define BRIMEL_GRAPHICS_VBO_H

#include "core/com.h"

class TVBO final : public TInterface<IVBO> {
 public:
  TVBO();
  ~TVBO() override;

  void Clear() override;
  void Add(uint32_t kind, int32_t count, const void* data) override;
  int32_t Compile() override;
  void Free(int32_t id) override;
  void Offset(int32_t id, uint32_t kind, int32_t first) override;
  void Render(int32_t id, uint32_t mode, int32_t count) override;
};

#endif  // BRIMEL_GRAPHICS_VBO_H
