// The base library's system part on Windows: files and their share rules,
// and guards over processor faults.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/sys_main.h"
#include "support/testing.h"

using testing_support::ReadFile;
using testing_support::ScopedWorkDir;
using testing_support::WriteFile;

TEST(Win32Files, CreateTruncatesWritesSeeksAndCloses) {
  ScopedWorkDir dir;
  WriteFile("out.txt", "old contents");
  TFileHandle h = FileOpen("out.txt", true);
  ASSERT_TRUE(FileValid(h));
  EXPECT_EQ(FileSize(h), 0);
  EXPECT_EQ(FileWrite(h, "abcdef", 6), 6);
  EXPECT_EQ(FileWrite(h, "abc", 0), 0);
  EXPECT_EQ(FilePos(h), 6);
  EXPECT_EQ(FileSeek(h, 2), 2);
  EXPECT_EQ(FileWrite(h, "XY", 2), 2);
  EXPECT_EQ(FileSize(h), 6);
  FileFlush(h);
  FileClose(h);
  EXPECT_EQ(h, INVALID_FILE);
  FileClose(h);  // a second close does nothing
  EXPECT_EQ(ReadFile("out.txt"), "abXYef");

  TFileHandle r = FileOpen("out.txt", false);
  ASSERT_TRUE(FileValid(r));
  char buf[8] = {};
  EXPECT_EQ(FileRead(r, buf, 8), 6);
  EXPECT_EQ(std::string(buf, 6), "abXYef");
  EXPECT_EQ(FileRead(r, buf, 8), 0);
  EXPECT_EQ(FileWrite(r, "no", 2), 0);  // opened for reading only
  FileClose(r);

  EXPECT_FALSE(FileValid(FileOpen(nullptr, true)));
  EXPECT_FALSE(FileValid(FileOpen("no/such/folder/x.txt", true)));
  EXPECT_FALSE(FileValid(FileOpen("missing.txt", false)));
  EXPECT_FALSE(FileExists("missing.txt"));
  EXPECT_TRUE(FileExists("out.txt"));
}

// The share rules: a file created for writing is held exclusively; a file
// open for reading may be read by others but not created. Windows applies
// share modes between handles of one process as between processes.
TEST(Win32Files, ShareRules) {
  ScopedWorkDir dir;
  TFileHandle held = FileOpen("held.txt", true);
  ASSERT_TRUE(FileValid(held));
  ASSERT_EQ(FileWrite(held, "keep me", 7), 7);
  TFileHandle second = FileOpen("held.txt", true);
  TFileHandle reader = FileOpen("held.txt", false);
  EXPECT_FALSE(FileValid(second));
  EXPECT_FALSE(FileValid(reader));
  FileClose(second);
  FileClose(reader);
  FileClose(held);
  EXPECT_EQ(ReadFile("held.txt"), "keep me");

  TFileHandle reading = FileOpen("held.txt", false);
  ASSERT_TRUE(FileValid(reading));
  TFileHandle otherReader = FileOpen("held.txt", false);
  TFileHandle writer = FileOpen("held.txt", true);
  EXPECT_TRUE(FileValid(otherReader));
  EXPECT_FALSE(FileValid(writer));
  FileClose(otherReader);
  FileClose(writer);
  FileClose(reading);
  EXPECT_EQ(ReadFile("held.txt"), "keep me");

  TFileHandle again = FileOpen("held.txt", true);  // released: the create truncates
  EXPECT_TRUE(FileValid(again));
  FileClose(again);
  EXPECT_EQ(ReadFile("held.txt"), "");
}

namespace {

void NullWrite() {
  volatile int* volatile p = nullptr;
  *p = 1;
}

void DivideByZero() {
  volatile int a = 1;
  volatile int b = 0;
  volatile int c = a / b;
  (void)c;
}

}  // namespace

TEST(Win32Guard, CatchesEveryKindOfFailureAndTheProgramGoesOn) {
  InstallFaultHooks();
  const struct {
    const char* what;
    void (*fail)();
  } cases[] = {
      {"exception", [] { throw std::runtime_error("failure"); }},
      {"non-class exception", [] { throw 42; }},
      {"access violation", NullWrite},
      {"integer division by zero", DivideByZero},
      {"illegal instruction", [] { __builtin_trap(); }},
  };
  for (const auto& c : cases) {
    int after = 0;
    EXPECT_FALSE(Guard([&] {
      c.fail();
      after = 1;
    })) << c.what;
    EXPECT_EQ(after, 0) << c.what;
    EXPECT_EQ(guard_detail::Top(), nullptr) << c.what;
    // The same kind of failure is caught a second time, a C++ exception
    // thrown and caught afterwards still unwinds normally, and a sound call
    // completes.
    EXPECT_FALSE(Guard(c.fail)) << c.what;
    int caught = 0;
    try {
      throw std::runtime_error("after");
    } catch (const std::exception&) {
      caught = 1;
    }
    EXPECT_EQ(caught, 1) << c.what;
    int ran = 0;
    EXPECT_TRUE(Guard([&] { ran = 1; })) << c.what;
    EXPECT_EQ(ran, 1) << c.what;
  }
}

TEST(Win32Guard, InnermostGuardCatchesOnEveryThread) {
  InstallFaultHooks();
  auto nested = [] {
    bool inner = true;
    bool outerReached = false;
    bool outer = Guard([&] {
      inner = Guard(NullWrite);
      outerReached = true;
    });
    return outer && !inner && outerReached;
  };
  EXPECT_TRUE(nested());
  bool onThread = false;
  std::thread t([&] { onThread = nested(); });
  t.join();
  EXPECT_TRUE(onThread);
}

TEST(Win32GuardDeathTest, FaultsOutsideAGuardEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        InstallFaultHooks();
        (void)Guard([] {});
        NullWrite();
      },
      "");
}
