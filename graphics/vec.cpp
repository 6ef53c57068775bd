#include "graphics/vec.h"

#include <cmath>

// Every operation reads 32-bit floats, works in long double (80-bit extended
// on x86-64) and rounds each result component to float exactly once. Vector
// arguments are read into locals before anything is written, so a caller may
// store the result into one of its own arguments.

namespace {

using Ext = long double;

inline float Round(Ext v) { return static_cast<float>(v); }

}  // namespace

TVec::TVec() = default;
TVec::~TVec() {
  if (Registry.Vec == this) Registry.Vec = nullptr;
}

TVector3 TVec::Vec3(float x, float y, float z) { return {x, y, z}; }
TVector2 TVec::Vec2(float x, float y) { return {x, y}; }

TVector3 TVec::Add(const TVector3& a, const TVector3& b) {
  const TVector3 p = a, q = b;
  return {Round(Ext(p.x) + q.x), Round(Ext(p.y) + q.y), Round(Ext(p.z) + q.z)};
}

TVector3 TVec::Sub(const TVector3& a, const TVector3& b) {
  const TVector3 p = a, q = b;
  return {Round(Ext(p.x) - q.x), Round(Ext(p.y) - q.y), Round(Ext(p.z) - q.z)};
}

TVector3 TVec::Mult(const TVector3& v, float s) {
  const TVector3 p = v;
  return {Round(Ext(p.x) * s), Round(Ext(p.y) * s), Round(Ext(p.z) * s)};
}

float TVec::LengthSq(const TVector3& v) {
  const TVector3 p = v;
  return Round(Ext(p.x) * p.x + Ext(p.y) * p.y + Ext(p.z) * p.z);
}

float TVec::Length(const TVector3& v) {
  const TVector3 p = v;
  return Round(std::sqrt(Ext(p.x) * p.x + Ext(p.y) * p.y + Ext(p.z) * p.z));
}

TVector3 TVec::Normalize(const TVector3& v) {
  const TVector3 p = v;
  const float len = Length(p);
  if (len == 0.0f) return p;
  // Multiply by the rounded reciprocal rather than divide by the length.
  const float k = Round(Ext(1) / len);
  return Mult(p, k);
}

float TVec::Dot(const TVector3& a, const TVector3& b) {
  const TVector3 p = a, q = b;
  return Round(Ext(p.x) * q.x + Ext(p.y) * q.y + Ext(p.z) * q.z);
}

TVector3 TVec::Cross(const TVector3& a, const TVector3& b) {
  const TVector3 p = a, q = b;
  return {Round(Ext(p.y) * q.z - Ext(p.z) * q.y), Round(Ext(p.z) * q.x - Ext(p.x) * q.z),
          Round(Ext(p.x) * q.y - Ext(p.y) * q.x)};
}

float TVec::Angle(const TVector3& a, const TVector3& b) {
  const TVector3 na = Normalize(a);
  const TVector3 nb = Normalize(b);
  const float c = Dot(na, nb);
  // Rounding can push the cosine of parallel or opposite vectors just past
  // +-1; such a pair counts as parallel.
  if (std::fabs(c) > 1.0f) return 0.0f;
  const float s = Round(std::sqrt(Ext(1) - Ext(c) * c));
  return Round(std::atan2(Ext(s), Ext(c)));
}
