// The base library's POSIX system part: memory that faults, files and their
// holds between processes, guards over signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/sys_main.h"
#include "support/testing.h"

using testing_support::ReadFile;
using testing_support::ScopedWorkDir;
using testing_support::WriteFile;

TEST(CoreMemoryStream, BlockShorterThanItsSizeReadsZero) {
  InstallFaultHooks();
  long page = sysconf(_SC_PAGESIZE);
  auto* block = static_cast<char*>(
      mmap(nullptr, static_cast<size_t>(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(block, MAP_FAILED);
  ASSERT_EQ(munmap(block + page, static_cast<size_t>(page)), 0);  // the second page is gone
  TMemoryStream s(block, static_cast<int32_t>(2 * page));
  std::vector<char> buf(static_cast<size_t>(2 * page));
  EXPECT_EQ(s.Read(buf.data(), static_cast<int32_t>(2 * page)), 0);
  EXPECT_EQ(s.Pos(), 0);
  // The mapped part still reads.
  EXPECT_EQ(s.Read(buf.data(), static_cast<int32_t>(page)), page);
  munmap(block, static_cast<size_t>(page));
}

// ---- files -------------------------------------------------------------------

TEST(CoreFiles, CreateTruncatesWritesAndCloses) {
  ScopedWorkDir dir;
  WriteFile("out.txt", "old contents");
  TFileHandle h = FileOpen("out.txt", true);
  ASSERT_TRUE(FileValid(h));
  EXPECT_EQ(FileSize(h), 0);
  EXPECT_EQ(FileWrite(h, "abc", 3), 3);
  EXPECT_EQ(FileWrite(h, "abc", 0), 0);
  EXPECT_EQ(FilePos(h), 3);
  FileFlush(h);
  FileClose(h);
  EXPECT_EQ(h, INVALID_FILE);
  FileClose(h);  // a second close does nothing
  EXPECT_EQ(h, INVALID_FILE);
  EXPECT_EQ(ReadFile("out.txt"), "abc");
  EXPECT_TRUE(FileExists("out.txt"));
  // A device is neither truncated nor held: two may write to it at once.
  TFileHandle null1 = FileOpen("/dev/null", true);
  TFileHandle null2 = FileOpen("/dev/null", true);
  EXPECT_TRUE(FileValid(null1));
  EXPECT_TRUE(FileValid(null2));
  EXPECT_EQ(FileWrite(null1, "abc", 3), 3);
  FileClose(null1);
  FileClose(null2);
  EXPECT_FALSE(FileValid(FileOpen(nullptr, true)));
  EXPECT_FALSE(FileValid(FileOpen("no/such/folder/x.txt", true)));
}

// What a second process can do with a file this process holds. The child
// reports through its exit code: bit 0 create succeeded, bit 1 read succeeded.
static int ChildAttempts(const char* name) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    TFileHandle w = FileOpen(name, true);
    if (FileValid(w)) code |= 1;
    FileClose(w);
    TFileHandle r = FileOpen(name, false);
    if (FileValid(r)) code |= 2;
    FileClose(r);
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CoreFiles, HoldsAgainstASecondProcess) {
  ScopedWorkDir dir;
  // A file created here is held exclusively: the other process can neither
  // create (truncate) it nor read it.
  TFileHandle held = FileOpen("held.txt", true);
  ASSERT_TRUE(FileValid(held));
  ASSERT_EQ(FileWrite(held, "keep me", 7), 7);
  EXPECT_EQ(ChildAttempts("held.txt"), 0);
  EXPECT_EQ(ReadFile("held.txt"), "keep me");
  FileClose(held);

  // A file open for reading here may be read there, not created.
  TFileHandle reading = FileOpen("held.txt", false);
  ASSERT_TRUE(FileValid(reading));
  EXPECT_EQ(ChildAttempts("held.txt"), 2);
  EXPECT_EQ(ReadFile("held.txt"), "keep me");
  FileClose(reading);

  // Once released, both succeed (the create truncates).
  EXPECT_EQ(ChildAttempts("held.txt"), 3);
  EXPECT_EQ(ReadFile("held.txt"), "");
}

// ---- guards -------------------------------------------------------------------

namespace {

// These fault on purpose; the undefined-behaviour checks would stop them
// before the processor does.
__attribute__((no_sanitize("undefined"))) void NullWrite() {
  volatile int* volatile p = nullptr;
  *p = 1;
}

__attribute__((no_sanitize("undefined"))) void DivideByZero() {
  volatile int a = 1;
  volatile int b = 0;
  volatile int c = a / b;
  (void)c;
}

int Recurse(int depth) {
  volatile char pad[1024];
  pad[0] = static_cast<char>(depth);
  if (depth < 0) return 0;  // never: keeps the recursion from looking endless
  return Recurse(depth + 1) + pad[0];
}

// A page of a shared mapping whose file was cut short: reading it raises SIGBUS.
volatile char* busPage = nullptr;

void PrepareBusPage(const std::string& name) {
  WriteFile(name, std::string(8192, 'x'));
  int fd = open(name.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  void* p = mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(p, MAP_FAILED);
  ASSERT_EQ(ftruncate(fd, 0), 0);
  close(fd);
  busPage = static_cast<volatile char*>(p) + 4096;
}

}  // namespace

TEST(CoreGuard, CatchesEveryKindOfFailureAndTheProgramGoesOn) {
  InstallFaultHooks();
  ScopedWorkDir dir;
  PrepareBusPage("short.bin");
  const struct {
    const char* what;
    void (*fail)();
  } cases[] = {
      {"exception", [] { throw std::runtime_error("failure"); }},
      {"non-class exception", [] { throw 42; }},
      {"null write (SIGSEGV)", NullWrite},
      {"integer division by zero (SIGFPE)", DivideByZero},
      {"illegal instruction (SIGILL)", [] { __builtin_trap(); }},
      {"bus error (SIGBUS)", [] { (void)*busPage; }},
      {"stack overflow", [] { (void)Recurse(0); }},
  };
  sigset_t maskBefore;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore), 0);
  for (const auto& c : cases) {
    int after = 0;
    EXPECT_FALSE(Guard([&] {
      c.fail();
      after = 1;
    })) << c.what;
    EXPECT_EQ(after, 0) << c.what;
    EXPECT_EQ(guard_detail::Top(), nullptr) << c.what;
    // Leaving the handler by the jump leaves no signal blocked.
    sigset_t mask;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &mask), 0);
    for (int sig : {SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGINT, SIGTERM})
      EXPECT_EQ(sigismember(&mask, sig), sigismember(&maskBefore, sig))
          << c.what << ", signal " << sig;
    // The same kind of failure is caught a second time, and a sound call
    // completes.
    EXPECT_FALSE(Guard(c.fail)) << c.what;
    int ran = 0;
    EXPECT_TRUE(Guard([&] { ran = 1; })) << c.what;
    EXPECT_EQ(ran, 1) << c.what;
  }
}

TEST(CoreGuard, InnermostGuardCatches) {
  InstallFaultHooks();
  bool inner = true;
  bool outerReached = false;
  EXPECT_TRUE(Guard([&] {
    inner = Guard(DivideByZero);
    outerReached = true;
  }));
  EXPECT_FALSE(inner);
  EXPECT_TRUE(outerReached);
}

// The process ended by the fault signal. A sanitizer runtime owns these
// signals before the hooks come, so there the kept action is its report and
// a failing exit.
struct DiedOfSignal {
  int sig;
  bool operator()(int status) const {
    if (WIFSIGNALED(status)) return WTERMSIG(status) == sig;
#ifdef BRIMEL_SANITIZED
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
#else
    return false;
#endif
  }
};

TEST(CoreGuardDeathTest, FaultsOutsideAGuardKeepTheirDefaultAction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallFaultHooks();
        (void)Guard([] {});
        NullWrite();
      },
      DiedOfSignal{SIGSEGV}, "");
  EXPECT_EXIT(
      {
        InstallFaultHooks();
        DivideByZero();
      },
      DiedOfSignal{SIGFPE}, "");
  EXPECT_EXIT(
      {
        InstallFaultHooks();
        raise(SIGBUS);
      },
      DiedOfSignal{SIGBUS}, "");
}
