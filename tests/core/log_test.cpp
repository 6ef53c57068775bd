// The log file on the real clock: start and close lines, line endings, the
// open/close/reopen rules and what survives the process being killed.
#include "core/log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/testing.h"

using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::ScopedWorkDir;
using testing_support::WriteFile;

namespace {

// Holds one reference to a fresh log object for the life of the test.
class LogRef {
 public:
  LogRef() : log_(new TLog) { log_->AddRef(); }
  ~LogRef() { Release(); }
  void Release() {
    if (log_) log_->Release();
    log_ = nullptr;
  }
  TLog* operator->() const { return log_; }
  TLog* Get() const { return log_; }

 private:
  TLog* log_;
};

const std::string kStart = "\"Brimel 0.72\" log start";
const std::string kClose = "\"Brimel 0.72\" log close";

bool IsStamped(const std::string& line, const std::string& message) {
  static const std::regex stamp(R"(^\[(-*)([0-9]+)\] (.*)$)");
  std::smatch m;
  if (!std::regex_match(line, m, stamp)) return false;
  bool width = m[1].length() + m[2].length() == 7 || (m[1].length() == 0 && m[2].length() > 7);
  return width && m[3] == message;
}

}  // namespace

TEST(CoreLog, FreshLogStartsWithAStampedStartLineAndEndsWithTheCloseLine) {
  ScopedWorkDir dir;
  WriteFile("log.txt", "left over from an earlier run\r\n");
  {
    LogRef log;
    ASSERT_TRUE(log->Open("log.txt"));
    log->Print("hello");
    std::vector<std::string> lines = ReadLines("log.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(IsStamped(lines[0], kStart)) << lines[0];
    // Opening takes the clock reading the first line measures from.
    EXPECT_EQ(lines[0].substr(0, 6), "[-----");
    EXPECT_TRUE(IsStamped(lines[1], "hello")) << lines[1];
  }
  std::string text = ReadFile("log.txt");
  EXPECT_EQ(text.find("left over"), std::string::npos);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  std::vector<std::string> lines = ReadLines("log.txt");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(IsStamped(lines[2], kClose)) << lines[2];
}

TEST(CoreLog, WithoutTimeStampsALineIsTheMessageAndCrLf) {
  ScopedWorkDir dir;
  LogRef log;
  ASSERT_TRUE(log->Open("log.txt"));
  std::string before = ReadFile("log.txt");
  log->TimeStamps(false);
  log->Print("Engine  : plain");
  log->Print(static_cast<const char*>(nullptr));  // a null message is an empty one
  log->Print("");
  log->Print("tab\tand [brackets]");
  EXPECT_EQ(ReadFile("log.txt"), before + "Engine  : plain\r\n\r\n\r\ntab\tand [brackets]\r\n");
  log->TimeStamps(true);
  log->Print("stamped again");
  EXPECT_TRUE(IsStamped(ReadLines("log.txt").back(), "stamped again"));
}

TEST(CoreLog, PrintsWhileClosedChangeNothing) {
  ScopedWorkDir dir;
  LogRef log;
  log->Print("before open");
  EXPECT_FALSE(std::filesystem::exists("log.txt"));
  ASSERT_TRUE(log->Open("log.txt"));
  std::vector<std::string> lines = ReadLines("log.txt");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(IsStamped(lines[0], kStart));

  log->Close();
  std::string closed = ReadFile("log.txt");
  log->Print("after close");
  log->Close();  // closing twice does nothing
  log.Release();  // nor does destroying a closed log
  EXPECT_EQ(ReadFile("log.txt"), closed);
}

TEST(CoreLog, OpeningASecondFileLeavesTheFirstWithoutACloseLine) {
  ScopedWorkDir dir;
  {
    LogRef log;
    ASSERT_TRUE(log->Open("first.txt"));
    log->Print("one");
    ASSERT_TRUE(log->Open("second.txt"));
    log->Print("two");
  }
  std::vector<std::string> first = ReadLines("first.txt");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_TRUE(IsStamped(first[0], kStart));
  EXPECT_TRUE(IsStamped(first[1], "one"));
  std::vector<std::string> second = ReadLines("second.txt");
  ASSERT_EQ(second.size(), 3u);
  EXPECT_TRUE(IsStamped(second[0], kStart));
  EXPECT_TRUE(IsStamped(second[1], "two"));
  EXPECT_TRUE(IsStamped(second[2], kClose));
}

TEST(CoreLog, NeverOpenedLogWritesNothing) {
  ScopedWorkDir dir;
  {
    LogRef log;
    log->Print("dropped");
    log->AutoFlush(false);
    log->TimeStamps(false);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(CoreLog, FileThatCannotBeCreatedLeavesTheLogClosed) {
  ScopedWorkDir dir;
  // Held by someone else: the holder's contents stay as they are.
  TFileHandle holder = FileOpen("held.txt", true);
  ASSERT_TRUE(FileValid(holder));
  ASSERT_EQ(FileWrite(holder, "holder", 6), 6);
  std::filesystem::create_directory("folder");
  {
    LogRef log;
    EXPECT_FALSE(log->Open("held.txt"));
    EXPECT_FALSE(log->Open("no/such/folder/log.txt"));
    EXPECT_FALSE(log->Open("folder"));
    EXPECT_FALSE(log->Open(nullptr));
    EXPECT_FALSE(log->Open(""));
    log->Print("dropped");
  }
  EXPECT_EQ(ReadFile("held.txt"), "holder");
  FileClose(holder);
}

TEST(CoreLog, FailedOpenClosesTheFileOpenBefore) {
  ScopedWorkDir dir;
  LogRef log;
  ASSERT_TRUE(log->Open("log.txt"));
  EXPECT_FALSE(log->Open("no/such/folder/log.txt"));
  std::string before = ReadFile("log.txt");
  log->Print("dropped");
  EXPECT_EQ(ReadFile("log.txt"), before);
  // The first file is no longer held.
  EXPECT_TRUE(FileExists("log.txt"));
}

// The last line printed before the process is killed is in the file, with
// auto flush on and off (the write itself reaches the system at once).
TEST(CoreLog, LastLineSurvivesTheProcessBeingKilled) {
  for (bool autoFlush : {true, false}) {
    ScopedWorkDir dir;
    pid_t pid = fork();
    if (pid == 0) {
      TLog* log = new TLog;
      log->AddRef();
      log->AutoFlush(autoFlush);
      if (!log->Open("log.txt")) _exit(1);
      log->Print("last words");
      raise(SIGKILL);
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << autoFlush;
    std::vector<std::string> lines = ReadLines("log.txt");
    ASSERT_EQ(lines.size(), 2u) << autoFlush;
    EXPECT_TRUE(IsStamped(lines[1], "last words")) << autoFlush;
  }
}

TEST(CoreLog, LogTaggedGoesThroughTheRegisteredLog) {
  ScopedWorkDir dir;
  LogTagged(TAG_ENGINE, "no log yet");  // nothing registered: dropped
  LogRef log;
  ASSERT_TRUE(log->Open("log.txt"));
  log->TimeStamps(false);
  Registry.Log = log.Get();
  LogTagged(TAG_TEXTURE, "Loaded #3\tpattern.bmp");
  Registry.Log = nullptr;
  std::vector<std::string> lines = ReadLines("log.txt");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Texture : Loaded #3\tpattern.bmp");
}

// A step that runs on a thread of its own keeps its place: what is printed
// meanwhile is written after its lines, and a later place filled first waits
// for the earlier one. Nothing held is on disk before its turn.
TEST(CoreLog, HeldPlacesKeepTheOrderLinesWerePrintedIn) {
  ScopedWorkDir dir;
  LogRef log;
  log->TimeStamps(false);
  ASSERT_TRUE(log->Open("log.txt"));
  log->Print("before");
  const uint64_t first = log->HoldPlace();
  log->Print("after the first place");
  const uint64_t second = log->HoldPlace();
  log->Print("after the second place");
  const std::vector<std::string> head = {kStart, "before"};
  EXPECT_EQ(ReadLines("log.txt"), head);
  std::thread([&] { log->FillPlace(second, {"second, line 1", "second, line 2"}); }).join();
  EXPECT_EQ(ReadLines("log.txt"), head);  // the first place still holds everything behind it
  std::thread([&] { log->FillPlace(first, {"first"}); }).join();
  EXPECT_EQ(ReadLines("log.txt"), (std::vector<std::string>{kStart, "before", "first", "after the first place",
                                                             "second, line 1", "second, line 2",
                                                             "after the second place"}));
  log->Print("no place held");
  EXPECT_EQ(ReadLines("log.txt").back(), "no place held");
}

// A program that ends while a start-up step still holds its place loses none
// of its lines: closing waits for the place to be filled.
TEST(CoreLog, ClosingWaitsForAPlaceStillHeld) {
  ScopedWorkDir dir;
  LogRef log;
  log->TimeStamps(false);
  ASSERT_TRUE(log->Open("log.txt"));
  const uint64_t place = log->HoldPlace();
  log->Print("the program's last line");
  std::thread step([raw = log.Get(), place] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    raw->FillPlace(place, {"the step's line"});
  });
  log.Release();  // the close line, then the file closes
  step.join();
  EXPECT_EQ(ReadLines("log.txt"),
            (std::vector<std::string>{kStart, "the step's line", "the program's last line", kClose}));
}
