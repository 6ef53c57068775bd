// TTex: the texture manager.
#ifndef BRIMEL_GRAPHICS_TEX_H
#define BRIMEL_GRAPHICS_TEX_H

#include <string>
#include <string_view>

#include "core/com.h"

class TTex final : public TInterface<ITex> {
 public:
  TTex();
  ~TTex() override;

  uint32_t Create(const char* name, int32_t components, uint32_t format, int32_t width,
                  int32_t height, const void* data, bool clamp, bool mipmap,
                  int32_t group) override;
  uint32_t Load(const char* fileName, bool clamp, bool mipmap, int32_t group) override;
  uint32_t LoadFromMemory(const char* name, const void* mem, int32_t size, bool clamp,
                          bool mipmap, int32_t group) override;
  bool LoadData(const char* fileName, int32_t& width, int32_t& height, int32_t& bpp,
                void*& data) override;
  bool LoadDataFromMemory(const char* name, const void* mem, int32_t size, int32_t& width,
                          int32_t& height, int32_t& bpp, void*& data) override;
  void FreeData(void*& data) override;
  void Free(uint32_t id) override;
  void Enable(uint32_t id, uint32_t stage) override;
  void Disable(uint32_t stage) override;
  void MarkGroup(int32_t group) override;
  void FreeMarked(int32_t group) override;
  void Filter(uint32_t mode, int32_t group) override;
  void CopyFrame(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t format, int32_t level) override;
  bool RenderInit(int32_t size) override;
  void RenderBegin(uint32_t id, int32_t mode) override;
  void RenderEnd() override;

  // Makes the default texture; false when multitexture is missing.
  bool Init();
  void Log(std::string_view text);
  // Id last bound by the manager on a stage (0..16); 0 for other stages.
  uint32_t Bound(uint32_t stage) const { return stage < 17 ? bound_[stage] : 0; }
  uint32_t DefaultTexture() const { return default_; }

 private:
  uint32_t bound_[17] = {};
  uint32_t default_ = 0;
};

#endif  // BRIMEL_GRAPHICS_TEX_H
