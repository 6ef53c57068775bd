// Picture bombs: headers that declare more pixels than their data or the cap
// allow are refused before any memory is taken for the pixels, measured in a
// forked child under an address-space limit (the Windows suite measures the
// same cases in a process of its own).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "graphics/g_bjg.h"
#include "graphics/g_tga.h"
#include "picture_cases.h"
#include "support/testing.h"

namespace {

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

// What a load did in a child process: its result, and the most memory it
// touched beyond what the child held before it (peak resident growth).
struct BoundedLoad {
  bool exited = false;
  bool ok = false;
  long touchedKb = -1;
};

// Runs `load` in a child whose address space may grow by 1 GiB at most, so
// a loader that believed a header cannot take the machine.
BoundedLoad LoadBounded(const std::function<bool()>& load) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    long result[2] = {0, -1};
    const rlim_t most = static_cast<rlim_t>(StatusKb("VmSize:") + (1L << 20)) * 1024;
    const rlimit limit{most, most};
    // Writing 5 resets the peak resident size to the present one.
    const int refs = open("/proc/self/clear_refs", O_WRONLY);
    if (setrlimit(RLIMIT_AS, &limit) == 0 && refs >= 0 && write(refs, "5", 1) == 1) {
      const long before = StatusKb("VmHWM:");
      result[0] = load() ? 1 : 0;
      result[1] = StatusKb("VmHWM:") - before;
    }
    _exit(write(fds[1], result, sizeof result) == sizeof result ? 0 : 1);
  }
  close(fds[1]);
  long result[2] = {0, -1};
  const bool got = read(fds[0], result, sizeof result) == sizeof result;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  BoundedLoad out;
  out.exited = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  out.ok = result[0] == 1;
  out.touchedKb = result[1];
  return out;
}

// Loads with the decoder the texture manager picks for the name (TGA by its
// extension), from the file or from its bytes.
bool LoadAny(const std::string& file, const std::string& bytes, bool fromFile) {
  int32_t w = 0, h = 0, bpp = 0;
  void* data = nullptr;
  const bool tga = file.ends_with(".tga");
  const auto size = static_cast<int32_t>(bytes.size());
  bool ok = false;
  try {
    ok = fromFile ? (tga ? LoadTGA(file.c_str(), w, h, bpp, data)
                         : LoadBJG(file.c_str(), w, h, bpp, data))
                  : (tga ? LoadTGAFromMemory(bytes.data(), size, w, h, bpp, data)
                         : LoadBJGFromMemory(bytes.data(), size, w, h, bpp, data));
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok) std::free(data);
  return ok;
}

// Without the early refusal, the image library allocates and clears the
// whole declared picture first (12 GB for the first case).
TEST(TexPicture, SizesBeyondTheDataOrTheCapAreRefusedBeforeAllocating) {
  testing_support::ScopedWorkDir dir;
  for (const picture_cases::NamedFile& c : picture_cases::Oversized()) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), 20u);
    testing_support::WriteFile(c.file, c.bytes);
    for (bool fromFile : {false, true}) {
      SCOPED_TRACE(fromFile ? "from the file" : "from memory");
      const BoundedLoad r = LoadBounded([&] { return LoadAny(c.file, c.bytes, fromFile); });
      ASSERT_TRUE(r.exited);
      ASSERT_GE(r.touchedKb, 0) << "the child could not measure its memory";
      EXPECT_FALSE(r.ok);
      EXPECT_LT(r.touchedKb, 16 * 1024);
    }
  }
}

}  // namespace
