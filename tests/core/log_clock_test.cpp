// The time stamp of each log line, on a clock the test turns by hand: this
// binary is linked with the engine's clock wrapped (--wrap), so the log reads
// FakeNow instead of the monotonic clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/log.h"
#include "support/testing.h"

namespace {
int32_t FakeNow = 0;
}

extern "C" int32_t __wrap__Z6TimeMsv() { return FakeNow; }

TEST(CoreLogClock, TimeStampIsTheGapSinceThePreviousLineDashPaddedToSeven) {
  testing_support::ScopedWorkDir dir;
  FakeNow = 1000;
  TLog* log = new TLog;
  log->AddRef();
  ASSERT_TRUE(log->Open("log.txt"));
  const struct {
    int32_t advance;
    const char* message;
    const char* line;
  } steps[] = {
      {0, "same moment", "[------0] same moment"},
      {15, "15 ms later", "[-----15] 15 ms later"},
      {999999, "six digits", "[-999999] six digits"},
      {1234567, "seven digits", "[1234567] seven digits"},
      {10000000, "eight digits", "[10000000] eight digits"},
      {123456789, "nine digits", "[123456789] nine digits"},
      {1, "", "[------1] "},
  };
  for (const auto& s : steps) {
    FakeNow += s.advance;
    log->Print(s.message);
  }
  // Across the 32-bit wrap of the clock the gap is still the difference.
  const int64_t longGap = static_cast<int64_t>(INT32_MAX - 4) - FakeNow;
  FakeNow = INT32_MAX - 4;
  log->Print("before the wrap");
  FakeNow = static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) + 6u);
  log->Print("after the wrap");
  // Lines without a stamp do not move the reference: the next stamped line
  // counts from the last stamped one.
  log->TimeStamps(false);
  FakeNow += 20;
  log->Print("unstamped");
  log->TimeStamps(true);
  FakeNow += 22;
  log->Print("stamped");
  FakeNow += 3;
  log->Release();

  std::vector<std::string> lines = testing_support::ReadLines("log.txt");
  std::vector<std::string> expected = {"[------0] \"Brimel 0.72\" log start"};
  for (const auto& s : steps) expected.push_back(s.line);
  expected.push_back("[" + std::to_string(longGap) + "] before the wrap");
  expected.push_back("[-----10] after the wrap");
  expected.push_back("unstamped");
  expected.push_back("[-----42] stamped");
  expected.push_back("[------3] \"Brimel 0.72\" log close");
  EXPECT_EQ(lines, expected);
}
