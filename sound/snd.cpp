#include "sound/snd.h"

// Placeholder until sound lands: the device never opens.
TSnd::TSnd() = default;
TSnd::~TSnd() {
  if (Registry.Snd == this) Registry.Snd = nullptr;
}
int32_t TSnd::Load(const char*, int32_t) { return -1; }
int32_t TSnd::LoadMem(const char*, const void*, int32_t, int32_t) { return -1; }
bool TSnd::Free(int32_t) { return false; }
int32_t TSnd::Play(int32_t, bool, float, float, float) { return -1; }
void TSnd::Stop(int32_t) {}
void TSnd::MarkGroup(int32_t) {}
void TSnd::FreeGroup(int32_t) {}
void TSnd::Volume(int32_t) {}
void TSnd::Freq(int32_t) {}
void TSnd::SetPos(int32_t, float, float, float) {}
void TSnd::ListenerPos(float, float, float) {}
void TSnd::ListenerDir(float, float, float, float, float, float) {}
void TSnd::PanFactor(float) {}
void TSnd::Falloff(float) {}
void TSnd::Init() {}
void TSnd::Update() {}
