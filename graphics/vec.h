// TVec: 3D vector math.
#ifndef BRIMEL_GRAPHICS_VEC_H
#define BRIMEL_GRAPHICS_VEC_H

#include "core/com.h"

// Does vector arithmetic, products, lengths and angles without fields of its own, so the calls
// need no set order. Angle builds on Normalize and Dot, and Normalize on Length and Mult; a vector
// of zero length comes back from Normalize unchanged.
class TVec final : public TInterface<IVec> {
 public:
  TVec();
  ~TVec() override;

  TVector3 Vec3(float x, float y, float z) override;
  TVector2 Vec2(float x, float y) override;
  TVector3 Add(const TVector3& a, const TVector3& b) override;
  TVector3 Sub(const TVector3& a, const TVector3& b) override;
  TVector3 Mult(const TVector3& v, float s) override;
  float Length(const TVector3& v) override;
  float LengthSq(const TVector3& v) override;
  TVector3 Normalize(const TVector3& v) override;
  float Dot(const TVector3& a, const TVector3& b) override;
  TVector3 Cross(const TVector3& a, const TVector3& b) override;
  float Angle(const TVector3& a, const TVector3& b) override;
};

#endif  // BRIMEL_GRAPHICS_VEC_H
