// Fifty whole programs started and stopped while a sample, music by name and
// the Ogg stream play (program.cpp's "play" mode, built beside the Ogg Vorbis
// DLLs): every run exits with 0, its sound ran, and its log's close line
// comes last.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/testing.h"

namespace {

TEST(Win32Playing, FiftyStartsAndStopsWithEverythingPlaying) {
  testing_support::ScopedWorkDir dir;
  const std::string fixtures = std::string(BRIMEL_SOURCE_DIR) + "/tests/fixtures";
  const std::string program = child_process::ProgramFolder() + "win32_playing_program.exe";
  for (int i = 1; i <= 50; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    child_process::Output run = child_process::Run(program, "play " + fixtures, dir.Path());
    ASSERT_TRUE(run.exited) << run.text;
    std::vector<std::string> lines = testing_support::ReadLogMessages(dir.Path() + "/log.txt");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "\"Brimel 0.72\" log start");
    EXPECT_EQ(lines.back(), "\"Brimel 0.72\" log close");
    for (const char* line : {"Sound   : DirectSound Initialized", "Sound   : Ogg Vorbis ready", "playing"})
      ASSERT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
  }
}

}  // namespace
