// TVFP: shader programs.
#ifndef BRIMEL_GRAPHICS_VFP_H
#define BRIMEL_GRAPHICS_VFP_H

#include "core/com.h"

class TVFP final : public TInterface<IVFP> {
 public:
  TVFP();
  ~TVFP() override;

  void Clear() override;
  bool Add(const char* fileName, const char* name) override;
  bool AddFromMemory(const void* data, int32_t size, const char* name) override;
  uint32_t Compile() override;
  void Free(uint32_t program) override;
  int32_t AttribLoc(uint32_t program, const char* name) override;
  int32_t UniformLoc(uint32_t program, const char* name) override;
  void Attrib1f(int32_t index, float x) override;
  void Attrib2f(int32_t index, float x, float y) override;
  void Attrib3f(int32_t index, float x, float y, float z) override;
  void Uniform1f(int32_t location, float x) override;
  void Uniform2f(int32_t location, float x, float y) override;
  void Uniform3f(int32_t location, float x, float y, float z) override;
  void Uniform1i(int32_t location, int32_t value) override;
  void Enable(uint32_t program) override;
  void Disable() override;

 private:
  uint32_t program_ = 0;
};

#endif  // BRIMEL_GRAPHICS_VFP_H
