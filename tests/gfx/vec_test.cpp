// Vector math: exact 32-bit results, checked bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "brimel.h"

namespace {

uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);  // (the browser build's library has no std::bit_cast)
  return bits;
}

class GfxVec : public ::testing::Test {
 protected:
  void SetUp() override {
    eng_ = GetEngine(nullptr);
    vec_ = eng_->Vec();
  }
  void TearDown() override {
    vec_->Release();
    eng_->Release();
  }
  IEng* eng_ = nullptr;
  IVec* vec_ = nullptr;
};

struct ScalarCase {
  std::string what;
  std::function<float(IVec*)> op;
  uint32_t expected;
};

struct VectorCase {
  std::string what;
  std::function<TVector3(IVec*)> op;
  uint32_t x, y, z;
};

constexpr uint32_t kHalfPi = 0x3FC90FDB;  // pi / 2 rounded to float
constexpr uint32_t kPi = 0x40490FDB;

TEST_F(GfxVec, ScalarResultsAreRoundedOnce) {
  const std::vector<ScalarCase> cases = {
      {"Length (3,4,0)", [](IVec* v) { return v->Length({3, 4, 0}); }, 0x40A00000},
      {"LengthSq (3,4,0)", [](IVec* v) { return v->LengthSq({3, 4, 0}); }, 0x41C80000},
      {"Length of zero", [](IVec* v) { return v->Length({0, 0, 0}); }, 0},
      {"Dot", [](IVec* v) { return v->Dot({1, 2, 3}, {4, -5, 6}); }, 0x41400000},  // 12
      {"Angle x,y", [](IVec* v) { return v->Angle({1, 0, 0}, {0, 1, 0}); }, kHalfPi},
      {"Angle with itself", [](IVec* v) { return v->Angle({2, 0, 0}, {2, 0, 0}); }, 0},
      // Cosine exactly -1: the full half turn.
      {"Angle opposite", [](IVec* v) { return v->Angle({1, 0, 0}, {-1, 0, 0}); }, kPi},
      // (1,1,4) normalised has a squared length just above 1, so the cosine
      // with its opposite rounds to -1.0000001 and the result is 0, not pi.
      {"Angle opposite past -1", [](IVec* v) { return v->Angle({1, 1, 4}, {-1, -1, -4}); }, 0},
      {"Angle with itself past 1", [](IVec* v) { return v->Angle({1, 2, 2}, {1, 2, 2}); }, 0},
      {"Angle zero first", [](IVec* v) { return v->Angle({0, 0, 0}, {0, 1, 0}); }, kHalfPi},
      {"Angle zero second", [](IVec* v) { return v->Angle({5, 1, 0}, {0, 0, 0}); }, kHalfPi},
  };
  for (const ScalarCase& c : cases) {
    EXPECT_EQ(Bits(c.op(vec_)), c.expected) << c.what;
  }
}

TEST_F(GfxVec, VectorResultsAreRoundedOnce) {
  const std::vector<VectorCase> cases = {
      {"Normalize (3,0,4)", [](IVec* v) { return v->Normalize({3, 0, 4}); },
       0x3F19999A, 0, 0x3F4CCCCD},
      // The rounded reciprocal: z = 3 * float(1/len) gives ...8B; dividing
      // 3 by the length would give ...8A.
      {"Normalize (1,1,3)", [](IVec* v) { return v->Normalize({1, 1, 3}); },
       0x3E9A5FB2, 0x3E9A5FB2, 0x3F678F8B},
      {"Normalize (1,1,6)", [](IVec* v) { return v->Normalize({1, 1, 6}); },
       0x3E261D5F, 0x3E261D5F, 0x3F792C0E},
      {"Normalize zero", [](IVec* v) { return v->Normalize({0, 0, 0}); }, 0, 0, 0},
      {"Cross x,y", [](IVec* v) { return v->Cross({1, 0, 0}, {0, 1, 0}); }, 0, 0, 0x3F800000},
      {"Cross y,x", [](IVec* v) { return v->Cross({0, 1, 0}, {1, 0, 0}); }, 0, 0, 0xBF800000},
      {"Cross general", [](IVec* v) { return v->Cross({1, 2, 3}, {4, 5, 6}); },
       0xC0400000, 0x40C00000, 0xC0400000},  // (-3, 6, -3)
      {"Add", [](IVec* v) { return v->Add({1, 2, 3}, {0.5f, -4, 0}); }, 0x3FC00000, 0xC0000000,
       0x40400000},
      {"Sub", [](IVec* v) { return v->Sub({1, 2, 3}, {0.5f, 4, 3}); }, 0x3F000000, 0xC0000000, 0},
      {"Mult", [](IVec* v) { return v->Mult({1, -2, 0.5f}, 3); }, 0x40400000, 0xC0C00000,
       0x3FC00000},
  };
  for (const VectorCase& c : cases) {
    TVector3 r = c.op(vec_);
    EXPECT_EQ(Bits(r.x), c.x) << c.what;
    EXPECT_EQ(Bits(r.y), c.y) << c.what;
    EXPECT_EQ(Bits(r.z), c.z) << c.what;
  }
}

TEST_F(GfxVec, DotKeepsExtendedIntermediates) {
  // In plain float, 1e8*1 + 1*1 loses the 1 before - 1e8 takes the large part
  // away; with extended intermediates the exact 1 survives.
  EXPECT_EQ(vec_->Dot({1e8f, 1, -1e8f}, {1, 1, 1}), 1.0f);
  // Cross product: both products are formed before the difference.
  TVector3 c = vec_->Cross({0, 1 + 0x1p-23f, 1}, {0, 1, 1 - 0x1p-23f});
  EXPECT_EQ(Bits(c.x), Bits(-0x1p-46f));  // (1+e)(1-e) - 1 = -e^2, exact
}

TEST_F(GfxVec, ResultMayOverwriteAnArgument) {
  TVector3 a{1, 2, 3};
  const TVector3 b{10, 20, 30};
  const TVector3 separate = vec_->Add(a, b);
  a = vec_->Add(a, b);
  EXPECT_EQ(Bits(a.x), Bits(separate.x));
  EXPECT_EQ(Bits(a.y), Bits(separate.y));
  EXPECT_EQ(Bits(a.z), Bits(separate.z));

  // Cross reads both arguments before writing: a = a x a would be wrong if
  // the first component were stored before the later ones are computed.
  TVector3 p{1, 0, 0};
  const TVector3 q{0, 1, 0};
  p = vec_->Cross(p, q);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.z, 1.0f);

  TVector3 n{3, 0, 4};
  n = vec_->Normalize(n);
  EXPECT_EQ(Bits(n.x), 0x3F19999Au);
  EXPECT_EQ(Bits(n.z), 0x3F4CCCCDu);

  TVector2 v2 = vec_->Vec2(1.5f, -2);
  EXPECT_EQ(v2.x, 1.5f);
  EXPECT_EQ(v2.y, -2.0f);
  TVector3 v3 = vec_->Vec3(1, 2, 3);
  EXPECT_EQ(v3.z, 3.0f);
}

}  // namespace
