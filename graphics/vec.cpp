#include "graphics/vec.h"

// Placeholder until vector math lands.
TVec::TVec() = default;
TVec::~TVec() {
  if (Registry.Vec == this) Registry.Vec = nullptr;
}
TVector3 TVec::Vec3(float x, float y, float z) { return {x, y, z}; }
TVector2 TVec::Vec2(float x, float y) { return {x, y}; }
TVector3 TVec::Add(const TVector3&, const TVector3&) { return {}; }
TVector3 TVec::Sub(const TVector3&, const TVector3&) { return {}; }
TVector3 TVec::Mult(const TVector3&, float) { return {}; }
float TVec::Length(const TVector3&) { return 0; }
float TVec::LengthSq(const TVector3&) { return 0; }
TVector3 TVec::Normalize(const TVector3&) { return {}; }
float TVec::Dot(const TVector3&, const TVector3&) { return 0; }
TVector3 TVec::Cross(const TVector3&, const TVector3&) { return {}; }
float TVec::Angle(const TVector3&, const TVector3&) { return 0; }
