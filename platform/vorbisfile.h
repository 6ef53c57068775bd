// libvorbisfile, loaded at run time.
//
// The library is looked up by its system name through the dynamic linker's
// own search (its cache and the system library folders); a copy that turns
// out to live in the working directory, or that the linker found through a
// relative search path, is refused, so a file dropped next to the program can
// never become the decoder.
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

inline constexpr const char* LIBRARY_NAME = "libvorbisfile.so.3";

// Loads the library and resolves its four entry points; null when the library
// is missing, refused or lacks one of them. Only the first call loads: later
// calls return its answer, whatever name they pass. Not thread-safe.
const Api* Load(const char* soname = LIBRARY_NAME);

// The loaded library's file, "" when none was loaded.
const char* LoadedPath();

}  // namespace plat::vorbis

#endif
