#include "platform/vorbisfile.h"

#include <string>

#include "platform/win32/trusted_library.h"

namespace plat::vorbis {
namespace {

bool tried = false;
HMODULE library = nullptr;
Api api{};
std::string path;

// The names the library's Windows builds go by: the one its own build
// system gives the DLL, then the plain one.
constexpr const char* kUsualNames[] = {"libvorbisfile-3.dll", "vorbisfile.dll"};

}  // namespace

const Api* Load(const char* name) {
  if (tried) return library ? &api : nullptr;
  tried = true;
  HMODULE module = nullptr;
  if (name) {
    module = LoadTrustedLibrary(name);
  } else {
    for (const char* usual : kUsualNames)
      if ((module = LoadTrustedLibrary(usual))) break;
  }
  if (!module) return nullptr;
  Api a{};
  std::string file = LibraryFile(module);
  if (file.empty() || !Resolve(module, "ov_clear", a.clear) ||
      !Resolve(module, "ov_open_callbacks", a.open_callbacks) ||
      !Resolve(module, "ov_pcm_seek", a.pcm_seek) || !Resolve(module, "ov_read", a.read)) {
    FreeLibrary(module);
    return nullptr;
  }
  library = module;
  api = a;
  path = file;
  return &api;
}

const char* LoadedPath() { return path.c_str(); }

}  // namespace plat::vorbis
