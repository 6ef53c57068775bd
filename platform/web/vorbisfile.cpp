// libvorbisfile in the browser: linked into the module (built from Debian's
// source with the engine, scripts/web-libs.sh); there is no library to load.
#include "platform/vorbisfile.h"

namespace plat::vorbis {

namespace {
const Api kLinked{::ov_clear, ::ov_open_callbacks, ::ov_pcm_seek, ::ov_read};
}

const Api* Load(const char*) { return &kLinked; }

const char* LoadedPath() { return "libvorbisfile (linked)"; }

}  // namespace plat::vorbis
