// A whole program linking the entry unit: its log file and its export table.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/testing.h"

using testing_support::ReadLines;
using testing_support::ScopedWorkDir;

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::string out;
};

ProgramRun RunCommand(const std::string& command) {
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0) run.out.append(buf, n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

const std::string kMarker = "\r\n\r\n<<< Based on Brimel >>>\r\n\r\n";

void ExpectStartedAndClosed(const std::vector<std::string>& lines) {
  static const std::regex start(R"(^\[(-{6}[0-9]|-{5}[0-9]{2})\] "Brimel 0\.72" log start$)");
  static const std::regex body(R"(^\[-*[0-9]+\] program body$)");
  static const std::regex close(R"(^\[-*[0-9]+\] "Brimel 0\.72" log close$)");
  // Start line first, close line last; the subsystems' start-up lines and the
  // program's own line lie between.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(std::regex_match(lines.front(), start)) << lines.front();
  EXPECT_TRUE(std::regex_match(lines[lines.size() - 2], body)) << lines[lines.size() - 2];
  EXPECT_TRUE(std::regex_match(lines.back(), close)) << lines.back();
}

}  // namespace

TEST(CoreEntryProgram, WritesTheLogFromStartLineToCloseLine) {
  ScopedWorkDir dir;
  testing_support::WriteFile("log.txt", "stale\r\nlines\r\nfrom before\r\n");
  ProgramRun run = RunCommand(std::string(ENTRY_PROGRAM));
  ASSERT_EQ(run.exitCode, 0);
  ExpectStartedAndClosed(ReadLines("log.txt"));
  std::string text = testing_support::ReadFile("log.txt");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(CoreEntryProgram, LeavingThroughExitStillEndsWithTheCloseLine) {
  ScopedWorkDir dir;
  ProgramRun run = RunCommand(std::string(ENTRY_PROGRAM) + " exit");
  ASSERT_EQ(run.exitCode, 3);
  ExpectStartedAndClosed(ReadLines("log.txt"));
}

TEST(CoreEntryProgram, ExportsExactlyTheMarker) {
  ProgramRun run = RunCommand("nm -D --defined-only '" + std::string(ENTRY_PROGRAM) + "'");
  ASSERT_EQ(run.exitCode, 0);
#ifdef BRIMEL_SANITIZED
  // The sanitizer runtime's variables are copied into the program and must be
  // exported from it; they are not the program's own.
  run.out = std::regex_replace("\n" + run.out,
                               std::regex("\n[0-9a-f]{16} [A-Za-z] __(asan|ubsan|tsan|lsan|sanitizer)[^\n]*"), "")
                .substr(1);
#endif
  // One symbol: address, type T (code), the marker's 31 bytes with their own
  // line breaks, then nm's newline.
  static const std::regex line("^[0-9a-f]{16} T ");
  ASSERT_GE(run.out.size(), 19u + kMarker.size() + 1);
  EXPECT_TRUE(std::regex_search(run.out.substr(0, 19), line)) << run.out;
  EXPECT_EQ(run.out.substr(19), kMarker + "\n");
  EXPECT_EQ(kMarker.size(), 31u);
}

TEST(CoreEntryProgram, MarkerNamesAnEmptyRoutine) {
  ScopedWorkDir dir;
  ProgramRun run = RunCommand(std::string(ENTRY_PROGRAM) + " marker");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "marker returned\n");
}
