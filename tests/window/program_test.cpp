// A whole program linking the entry unit: real X keys reach it, and it exits
// cleanly through the static shutdown with the log's close line last.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/testing.h"

extern char** environ;

namespace {

const std::string kProgram = std::string(BRIMEL_BINARY_DIR) + "/tests/window/window_whole_program";

pid_t Start(const std::string& arg, const char* second = nullptr) {
  pid_t pid = 0;
  const char* argv[] = {kProgram.c_str(), arg.c_str(), second, nullptr};
  EXPECT_EQ(posix_spawn(&pid, kProgram.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  return pid;
}

int Finish(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

std::string Output(const char* command) {
  std::string out;
  if (FILE* p = popen(command, "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

void ExpectCleanEnd(const std::string& dir) {
  auto lines = testing_support::ReadLogMessages(dir + "/log.txt");
  // After the loop: the default font's atlas goes while the texture manager
  // and the context live, then the window, then the log's close line.
  auto stop = std::find(lines.begin(), lines.end(), "Engine  : Main Loop stop");
  ASSERT_NE(stop, lines.end());
  EXPECT_EQ(std::vector<std::string>(stop + 1, lines.end()),
            (std::vector<std::string>{"Texture : Unload #2\t*Font_FixedSys_0*",
                                      "Window  : Destroy main window",
                                      "\"Brimel 0.72\" log close"}));
}

TEST(WindowProgram, RunsAFewFramesAndShutsDownCleanly) {
  testing_support::ScopedWorkDir dir;
  int status = Finish(Start("20"));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectCleanEnd(dir.Path());
}

TEST(WindowProgram, EscapeAsARealKeyEndsTheLoop) {
  testing_support::ScopedWorkDir dir;
  pid_t pid = Start("0");
  // Wait for the window, then type Escape into it as the X server would.
  std::string id;
  for (int i = 0; i < 500 && id.empty(); ++i) {
    id = Output("xdotool search --name '^Brimel whole program$' 2>/dev/null | head -1");
    if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(id.empty());
  while (!id.empty() && id.back() == '\n') id.pop_back();
  for (int i = 0; i < 300; ++i) {
    if (testing_support::ReadFile(dir.Path() + "/log.txt").find("Main Loop start") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string geometry = Output(("xdotool getwindowgeometry " + id).c_str());
  EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;
  // xdotool's exit status is not looked at: the program may end and destroy
  // its window between the key's press and its release, which xdotool then
  // reports as an error.
  [[maybe_unused]] int sent = std::system(("xdotool key --window " + id + " Escape").c_str());
  int status = Finish(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  auto lines = testing_support::ReadLogMessages(dir.Path() + "/log.txt");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "escape"), lines.end());
  ExpectCleanEnd(dir.Path());
}

TEST(WindowProgram, WithoutADisplayTheProgramStillEndsCleanly) {
  testing_support::ScopedWorkDir dir;
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  int status = Finish(Start("5"));
  setenv("DISPLAY", display.c_str(), 1);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);  // its Create failed
  auto lines = testing_support::ReadLogMessages(dir.Path() + "/log.txt");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Window  : Fatal Error \"RegisterClassEx\"");
  EXPECT_EQ(lines.back(), "\"Brimel 0.72\" log close");
}

// Ctrl+C, `kill` and `timeout` end a program as closing its window does: the
// program sees the close request, the loop ends and the engine shuts down
// with the log's close line last. Without a display the loop runs without a
// window and simply ends.
TEST(WindowProgram, InterruptAndTerminationEndTheProgramCleanly) {
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  for (bool withDisplay : {true, false}) {
    for (int sig : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(withDisplay ? "window, " : "no display, ") + strsignal(sig));
      testing_support::ScopedWorkDir dir;
      if (!withDisplay) unsetenv("DISPLAY");
      pid_t pid = Start("0", "anyway");
      setenv("DISPLAY", display.c_str(), 1);
      for (int i = 0; i < 500; ++i) {
        if (testing_support::ReadFile(dir.Path() + "/log.txt").find("Main Loop start") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      kill(pid, sig);
      int status = Finish(pid);
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 0);
      auto lines = testing_support::ReadLogMessages(dir.Path() + "/log.txt");
      // As after a click on the close box: the window is gone when the
      // loop stops, and its context with it.
      std::vector<std::string> end = {"Engine  : Main Loop stop", "\"Brimel 0.72\" log close"};
      if (withDisplay) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), "close request"), lines.end());
        end.insert(end.begin() + 1, "Window  : Destroy main window");
      }
      ASSERT_GE(lines.size(), end.size());
      EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(end.size()), lines.end()), end);
    }
  }
}

// Without a usable sound device the log says so in one line; the sound
// library's own diagnostics stay off the terminal. An empty ALSA set-up
// makes every machine one without a device.
TEST(WindowProgram, NoSoundDeviceLeavesTheTerminalQuiet) {
  testing_support::ScopedWorkDir dir;
  std::string config = dir.Path() + "/empty-alsa.conf";
  testing_support::WriteFile(config, "");
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string errors = dir.Path() + "/stderr.txt";
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const char* argv[] = {kProgram.c_str(), "5", nullptr};
  ASSERT_EQ(posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("ALSA_CONFIG_PATH");
  int status = Finish(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  auto lines = testing_support::ReadLogMessages(dir.Path() + "/log.txt");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Sound   : Fatal Error \"DirectSoundCreate\""), lines.end());
  EXPECT_EQ(testing_support::ReadFile(errors).find("ALSA lib"), std::string::npos)
      << testing_support::ReadFile(errors);
}

}  // namespace
