#include "platform/vorbisfile.h"

#include "platform/win32/win32.h"

#include <cstring>
#include <string>

namespace plat::vorbis {
namespace {

bool tried = false;
HMODULE library = nullptr;
Api api{};
std::string path;

// The names the library's Windows builds go by: the one its own build
// system gives the DLL, then the plain one.
constexpr const char* kUsualNames[] = {"libvorbisfile-3.dll", "vorbisfile.dll"};

template <class F>
bool Resolve(HMODULE module, const char* name, F& out) {
  out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return out != nullptr;
}

// Loads a bare name from the program's folder or the system folder only:
// neither the working folder nor the PATH is searched, for the library nor
// for the libraries it needs in turn. A missing file is an answer, not a
// message box.
HMODULE LoadTrusted(const char* name) {
  if (!name || !*name || std::strpbrk(name, "/\\:")) return nullptr;
  DWORD previous = 0;
  const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
  HMODULE module = LoadLibraryExA(
      name, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (quiet) SetThreadErrorMode(previous, nullptr);
  return module;
}

}  // namespace

const Api* Load(const char* name) {
  if (tried) return library ? &api : nullptr;
  tried = true;
  HMODULE module = nullptr;
  if (name) {
    module = LoadTrusted(name);
  } else {
    for (const char* usual : kUsualNames)
      if ((module = LoadTrusted(usual))) break;
  }
  if (!module) return nullptr;
  Api a{};
  char file[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(module, file, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || !Resolve(module, "ov_clear", a.clear) ||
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
