// TTex: the texture manager.
#ifndef BRIMEL_GRAPHICS_TEX_H
#define BRIMEL_GRAPHICS_TEX_H

#include <string>
#include <string_view>
#include <vector>

#include "core/com.h"

// One named texture of the manager's table.
struct TTexData {
  uint32_t ID = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t RefCount = 0;
  int32_t Group = 0;
  // Outside every group operation, whatever the mask (font atlases: their
  // font owns them, a reload cycle of the program's textures must not).
  bool Ungrouped = false;
  bool Marked = false;
  bool MipMap = false;
  std::string Name;
};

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
  // Id of the first table entry named name, after taking a reference to it
  // and clearing its mark; 0 when there is none.
  uint32_t Find(std::string_view name);
  // Takes a texture out of every group operation (MarkGroup, FreeMarked,
  // Filter); Free still releases it.
  void Ungroup(uint32_t id);
  // Makes a new texture and its table entry (RefCount 1), uploads the
  // pixels and returns its id. Whatever texture the active unit had bound
  // is bound again afterwards, so the per-stage record stays true.
  uint32_t Add(std::string_view name, const void* data, int32_t components, uint32_t format,
               int32_t width, int32_t height, int32_t group, bool clamp, bool mipmap,
               size_t& index);
  void Log(std::string_view text);

  // Id last bound by the manager on a stage (0..16); 0 for other stages.
  uint32_t Bound(uint32_t stage) const { return stage < kStages ? bound_[stage] : 0; }
  // True when the manager has bound a texture of its own (neither nothing
  // nor the default texture) on the stage. Drawing code asks this rather
  // than comparing ids with a fixed number.
  bool StageTextured(uint32_t stage) const {
    uint32_t id = Bound(stage);
    return id != 0 && id != default_;
  }
  uint32_t DefaultTexture() const { return default_; }
  const std::vector<TTexData>& Table() const { return table_; }

  static constexpr uint32_t kStages = 17;

 private:
  bool Selected(const TTexData& t, int32_t mask) const;
  void SettleStage0();

  uint32_t frameBuffer_ = 0;
  uint32_t depthBuffer_ = 0;
  uint8_t renderFlags_ = 0;
  std::vector<TTexData> table_;
  uint32_t bound_[kStages] = {};
  uint32_t default_ = 0;
};

#endif  // BRIMEL_GRAPHICS_TEX_H
