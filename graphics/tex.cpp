#include "graphics/tex.h"

#include "core/log.h"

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
bool TTex::Init() { return false; }
void TTex::Log(std::string_view text) { LogTagged(TAG_TEXTURE, text); }
