// Libraries the engine loads at run time on Windows (the Ogg Vorbis decoder,
// the resampler): looked up only where the system keeps trusted code.
#ifndef BRIMEL_PLATFORM_WIN32_TRUSTED_LIBRARY_H
#define BRIMEL_PLATFORM_WIN32_TRUSTED_LIBRARY_H

#include "platform/win32/win32.h"

#include <string>

namespace plat {

// Loads a bare name from the program's folder or the system folder only:
// neither the working folder nor the PATH is searched, for the library nor
// for the libraries it needs in turn. A name with a folder in it is refused;
// a missing file is an answer, not a message box.
HMODULE LoadTrustedLibrary(const char* name);

// The file a loaded library came from; "" when it cannot be told.
std::string LibraryFile(HMODULE module);

// Resolves `name` in `module` into `out`; false when it is missing.
template <class F>
bool Resolve(HMODULE module, const char* name, F& out) {
  out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return out != nullptr;
}

}  // namespace plat

#endif
