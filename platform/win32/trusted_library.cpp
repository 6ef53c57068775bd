/*
 * Loads a DLL by bare name with error boxes held off, and reports the path a loaded module came
 * from.
 */
#include "platform/win32/trusted_library.h"

#include <cstring>

namespace plat {

HMODULE LoadTrustedLibrary(const char* name) {
  if (!name || !*name || std::strpbrk(name, "/\\:")) return nullptr;
  DWORD previous = 0;
  const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
  HMODULE module = LoadLibraryExA(
      name, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (quiet) SetThreadErrorMode(previous, nullptr);
  return module;
}

std::string LibraryFile(HMODULE module) {
  char file[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(module, file, MAX_PATH);
  // A path that does not fit comes back with length MAX_PATH, so it yields "" instead of a cut-off
  // name.
  return length == 0 || length >= MAX_PATH ? std::string() : std::string(file, length);
}

}  // namespace plat
