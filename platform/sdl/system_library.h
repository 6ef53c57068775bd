// Libraries of the system opened when first needed instead of at the
// program's start: a program pays for loading one, and for everything it
// brings along, only once it uses what needs it (a synthesizer for MIDI, a
// module player for tracker files). The first frame comes that much sooner.
//
// A library is looked up only where the system keeps trusted code, never in
// the working directory: by its system name through the dynamic linker's
// own search (its cache and the system library folders); a copy that turns
// out to live in the working directory, or that the linker found through a
// relative search path, is refused.
#ifndef BRIMEL_PLATFORM_SDL_SYSTEM_LIBRARY_H
#define BRIMEL_PLATFORM_SDL_SYSTEM_LIBRARY_H

#include <dlfcn.h>

#include <string>

namespace plat {

// Opens the library of system name `soname` (a bare file name: one with a
// folder in it is refused); null when it is missing or refused. `file`, when
// given, receives the file the linker mapped. Thread-safe.
void* OpenSystemLibrary(const char* soname, std::string* file = nullptr);

// Points `entry` at the library's function `name`, which has the type the
// library's header gives it; false when the library lacks it.
template <class F>
bool Resolve(void* library, const char* name, F& entry) {
  entry = reinterpret_cast<F>(dlsym(library, name));
  return entry != nullptr;
}

// Opens `soname` and fills `Table`, the library's entry points, with
// `fill(library, table)`, which says whether every one was found; null when
// the library is missing or refused, or `fill` fails. Meant for the
// initialiser of a function-local static, which makes it thread-safe and
// once only: `static const T* const api = LoadTable<T>("libx.so.1", ...);`.
template <class Table, class Fill>
const Table* LoadTable(const char* soname, Fill fill) {
  static Table table;
  void* library = OpenSystemLibrary(soname);
  return library && fill(library, table) ? &table : nullptr;
}

}  // namespace plat

// A table of a library's entry points, each named as in the library's
// header: declared by BRIMEL_ENTRY_DECLARE, filled by BRIMEL_ENTRY_RESOLVE
// in LoadTable's `fill`, where `library`, `table` and `ok` are in scope.
#define BRIMEL_ENTRY_DECLARE(f) decltype(&::f) f = nullptr;
#define BRIMEL_ENTRY_RESOLVE(f) ok = ::plat::Resolve(library, #f, table.f) && ok;

#endif
