/*
 * Loads the library on the first request and keeps the outcome, so a failed first try is final and
 * later names are ignored.
 */
#include "platform/vorbisfile.h"

#include <string>

#include "platform/sdl/system_library.h"

namespace plat::vorbis {
namespace {

bool tried = false;
void* library = nullptr;
Api api{};
std::string path;

}  // namespace

const Api* Load(const char* soname) {
  if (tried) return library ? &api : nullptr;
  tried = true;
  void* h = OpenSystemLibrary(soname ? soname : "libvorbisfile.so.3", &path);
  if (!h) return nullptr;
  // Filled aside and copied only when complete, so api never holds part of a table.
  Api a{};
  if (!Resolve(h, "ov_clear", a.clear) || !Resolve(h, "ov_open_callbacks", a.open_callbacks) ||
      !Resolve(h, "ov_pcm_seek", a.pcm_seek) || !Resolve(h, "ov_read", a.read)) {
    dlclose(h);
    path.clear();
    return nullptr;
  }
  library = h;
  api = a;
  return &api;
}

const char* LoadedPath() { return path.c_str(); }

}  // namespace plat::vorbis
