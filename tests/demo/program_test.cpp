// The demo program as a user meets it: a real X display, real key presses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/testing.h"

namespace {

using testing_support::ReadLines;
using testing_support::ReadLogMessages;
using testing_support::ScopedWorkDir;

// The command goes through the shell and only its standard output comes back. The exit status is
// dropped, so a failed command shows up as empty output at best. Trailing line ends are cut so
// that a window id can be spliced into the next command.
std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Ties one demo process to a test's scope. The child inherits the current folder, where it looks
// for its pattern and writes log.txt, so a ScopedWorkDir has to be declared before the Demo.
class Demo {
 public:
  explicit Demo(bool withPattern) {
    if (withPattern)
      std::filesystem::copy_file(std::string(BRIMEL_BINARY_DIR) + "/demo/pattern.bmp", "pattern.bmp");
    pid_ = fork();
    if (pid_ == 0) {
      std::string exe = std::string(BRIMEL_BINARY_DIR) + "/demo/test";
      execl(exe.c_str(), "test", static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and stdio buffers that the
      // child copied from the test process.
      _exit(127);
    }
    // Blocks until a window with a matching title appears, for 20 seconds at most. The id stays
    // empty if none does, which the tests check before they send keys.
    window_ = Run("timeout 20 xdotool search --sync --name '^fps:' | head -n 1");
  }
  ~Demo() {
    // After a failed fork pid_ is -1, and kill with -1 would signal every process it may reach. A
    // child already reaped is skipped too, as its id may belong to another process by then.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Window() const { return window_; }
  std::string Title() const { return Run("xdotool getwindowname " + window_); }
  void Key(const std::string& key) const { Run("xdotool key --window " + window_ + " " + key); }
  void Click() const {
    Run("xdotool mousemove --window " + window_ + " 100 100 click 1");
  }
  // Waits up to `seconds` for the program to end; true with its exit status 0.
  bool Ended(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      // WNOHANG gives 0 while the child runs and its id once it has ended. That result can be
      // collected only once, so a call after the child was reaped waits out its time and returns
      // false.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string window_;
};

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

TEST(DemoProgram, TitleAndLogReportTheFrameRateOnceASecond) {
  ScopedWorkDir dir;
  Demo demo(true);
  ASSERT_FALSE(demo.Window().empty()) << "no demo window appeared";
  EXPECT_EQ(demo.Title(), "fps:0  (640x480)");
  // 3300 ms spans three full seconds, enough for the three or more numbers expected in the log.
  std::this_thread::sleep_for(std::chrono::milliseconds(3300));
  std::string later = demo.Title();
  EXPECT_NE(later, "fps:0  (640x480)");
  EXPECT_EQ(later.rfind("fps:", 0), 0u);
  EXPECT_NE(later.find("  (640x480)"), std::string::npos);
  demo.Key("Escape");
  ASSERT_TRUE(demo.Ended(10)) << "Escape did not end the demo";

  std::vector<std::string> log = ReadLogMessages("log.txt");
  auto start = std::find(log.begin(), log.end(), "Engine  : Main Loop start");
  auto stop = std::find(log.begin(), log.end(), "Engine  : Main Loop stop");
  ASSERT_NE(start, log.end());
  ASSERT_NE(stop, log.end());
  // The two assertions above have to come first: start + 1 is undefined when the start line is
  // missing.
  std::vector<std::string> between(start + 1, stop);
  ASSERT_GE(between.size(), 3u);
  EXPECT_EQ(between.front(), "0");
  for (const std::string& l : between) EXPECT_TRUE(IsNumber(l)) << l;
  EXPECT_EQ(log.back(), "\"Brimel 0.72\" log close");
  // The raw lines keep their time stamps: the numbers come a second apart.
  for (const std::string& raw : ReadLines("log.txt")) EXPECT_EQ(raw.front(), '[');
}

TEST(DemoProgram, OnlyEscapeEndsIt) {
  ScopedWorkDir dir;
  Demo demo(true);
  ASSERT_FALSE(demo.Window().empty());
  demo.Key("a");
  demo.Key("space");
  demo.Click();
  // A crash would give false here as well, but the child is then already reaped and the check
  // after Escape fails.
  EXPECT_FALSE(demo.Ended(1.5)) << "a key other than Escape or a click ended the demo";
  demo.Key("Escape");
  EXPECT_TRUE(demo.Ended(10));
}

TEST(DemoProgram, RunsWithoutItsPattern) {
  ScopedWorkDir dir;
  Demo demo(false);
  ASSERT_FALSE(demo.Window().empty());
  // Gives the demo time to draw without the pattern, so a crash while drawing would spoil the
  // clean exit expected below.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  demo.Key("Escape");
  ASSERT_TRUE(demo.Ended(10));
  std::vector<std::string> log = ReadLogMessages("log.txt");
  EXPECT_NE(std::find(log.begin(), log.end(), "Texture : Error Loading \"pattern.bmp\""), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Engine  : Main Loop stop"), log.end());
}
