#include "platform/sdl/system_library.h"

#include <link.h>

#include <climits>
#include <cstdlib>

namespace plat {

namespace {

std::string RealPath(const std::string& p) {
  char resolved[PATH_MAX];
  return realpath(p.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The file the linker actually mapped, when it is an absolute path outside
// the working directory.
bool TrustedLocation(void* handle, std::string& file) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return false;
  file = map->l_name;
  if (file.empty() || file[0] != '/') return false;
  std::string real = RealPath(file);
  std::string cwd = RealPath(".");
  if (real.empty()) return false;
  std::string folder = real.substr(0, real.rfind('/'));
  if (folder.empty()) folder = "/";
  return cwd.empty() || folder != cwd;
}

}  // namespace

void* OpenSystemLibrary(const char* soname, std::string* file) {
  // A name with a slash would make the linker open that path as given
  // (relative ones against the working directory): only bare names.
  if (!soname || !*soname || std::string(soname).find('/') != std::string::npos) return nullptr;
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  std::string mapped;
  if (!TrustedLocation(library, mapped)) {
    dlclose(library);
    return nullptr;
  }
  if (file) *file = mapped;
  return library;
}

}  // namespace plat
