// libvorbisfile, loaded at run time.
//
// The library is looked up only where the system keeps trusted code, never
// in the working directory, so a file dropped there can never become the
// decoder. On Linux that is the dynamic linker's own search by the system
// name (its cache and the system library folders), and a copy that turns out
// to live in the working directory, or that the linker found through a
// relative search path, is refused; on Windows, the program's own folder and
// the system folder.
#ifndef BRIMEL_PLATFORM_VORBISFILE_H
#define BRIMEL_PLATFORM_VORBISFILE_H

#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

namespace plat::vorbis {

// The four entry points the stream uses.
struct Api {
  decltype(&::ov_clear) clear;
  decltype(&::ov_open_callbacks) open_callbacks;
  decltype(&::ov_pcm_seek) pcm_seek;
  decltype(&::ov_read) read;
};

// Loads the library and resolves its four entry points; null when the library
// is missing, refused or lacks one of them. `name` is a bare file name
// (one with a folder in it is refused); null stands for the names the
// system's builds of the library usually have: "libvorbisfile.so.3" on
// Linux, "libvorbisfile-3.dll" then "vorbisfile.dll" on Windows. Only the
// first call loads: later calls return its answer, whatever name they pass.
// Not thread-safe.
const Api* Load(const char* name = nullptr);

// The loaded library's file, "" when none was loaded.
const char* LoadedPath();

}  // namespace plat::vorbis

#endif
