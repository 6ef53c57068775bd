// picture_load <file> file|memory: loads one picture with the decoder the
// texture manager picks for its name and prints "<1 if it loaded, else 0>
// <kB by which the peak working set grew during the load>".
#include "platform/win32/win32.h"

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "graphics/g_bjg.h"
#include "graphics/g_tga.h"
#include "support/testing.h"

namespace {

size_t Peak() {
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  return GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c) ? c.PeakWorkingSetSize : 0;
}
size_t Now() {
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  return GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c) ? c.WorkingSetSize : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string file = argv[1];
  const bool fromFile = std::strcmp(argv[2], "file") == 0;
  const std::string bytes = fromFile ? std::string() : testing_support::ReadFile(file);
  const bool tga = file.size() > 4 && file.compare(file.size() - 4, 4, ".tga") == 0;
  const auto size = static_cast<int32_t>(bytes.size());
  int32_t w = 0, h = 0, bpp = 0;
  void* data = nullptr;
  const size_t before = Now();
  bool ok = false;
  try {
    ok = fromFile ? (tga ? LoadTGA(file.c_str(), w, h, bpp, data)
                         : LoadBJG(file.c_str(), w, h, bpp, data))
                  : (tga ? LoadTGAFromMemory(bytes.data(), size, w, h, bpp, data)
                         : LoadBJGFromMemory(bytes.data(), size, w, h, bpp, data));
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  const size_t peak = Peak();
  if (ok) std::free(data);
  std::printf("%d %ld\n", ok ? 1 : 0, static_cast<long>((peak > before ? peak - before : 0) / 1024));
  return 0;
}
