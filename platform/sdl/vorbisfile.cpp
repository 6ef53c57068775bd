#include "platform/vorbisfile.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace plat::vorbis {
namespace {

bool tried = false;
void* library = nullptr;
Api api{};
std::string path;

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

template <class F>
bool Resolve(void* handle, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(handle, name));
  return out != nullptr;
}

}  // namespace

const Api* Load(const char* soname) {
  if (tried) return library ? &api : nullptr;
  tried = true;
  if (!soname) soname = "libvorbisfile.so.3";
  // A name with a slash would make the linker open that path as given
  // (relative ones against the working directory): only bare names.
  if (!soname || !*soname || std::string(soname).find('/') != std::string::npos) return nullptr;
  void* h = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!h) return nullptr;
  std::string file;
  Api a{};
  if (!TrustedLocation(h, file) || !Resolve(h, "ov_clear", a.clear) ||
      !Resolve(h, "ov_open_callbacks", a.open_callbacks) ||
      !Resolve(h, "ov_pcm_seek", a.pcm_seek) || !Resolve(h, "ov_read", a.read)) {
    dlclose(h);
    return nullptr;
  }
  library = h;
  api = a;
  path = file;
  return &api;
}

const char* LoadedPath() { return path.c_str(); }

}  // namespace plat::vorbis
