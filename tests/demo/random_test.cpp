/*
 * Pins the tile generator's exact output, first as fixed numbers, then by recomputing each step
 * from the state.
 */
#include <gtest/gtest.h>

#include "demo/tiles.h"

TEST(DemoRandom, FirstDrawsFromTheFixedStart) {
  demo::TileRandom rng;
  // From 0 the state goes to 1, then 134775814; times 8 both stay below 2^32, giving 0 twice.
  const uint32_t expected[] = {0, 0, 6, 1, 2, 5, 2, 1, 2, 3};
  for (uint32_t e : expected) EXPECT_EQ(rng.Next(8), e);
}

TEST(DemoRandom, DrawIsTheHighWordOfStateTimesN) {
  demo::TileRandom rng;
  for (int k = 0; k < 1000; ++k) {
    uint32_t n = 1 + static_cast<uint32_t>(k % 97);
    uint32_t before = rng.State();
    uint32_t draw = rng.Next(n);
    uint32_t state = before * 134775813u + 1u;
    ASSERT_EQ(rng.State(), state);
    ASSERT_EQ(draw, static_cast<uint32_t>((static_cast<uint64_t>(state) * n) >> 32));
    ASSERT_LT(draw, n);
  }
}
