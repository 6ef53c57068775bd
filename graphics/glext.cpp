#include "graphics/glext.h"

#include <cctype>
#include <cstddef>

namespace {

// What each group needs, in TGLGroup order: its extensions (every one) and
// the version whose core took them in (major * 100 + minor).
struct TGroupNeeds {
  const char* extensions[3];
  int32_t coreVersion;
};

constexpr TGroupNeeds kNeeds[] = {
    {{"GL_ARB_multitexture"}, 103},
    {{"GL_EXT_framebuffer_object"}, 300},
    {{"GL_ARB_shader_objects", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader"}, 200},
    {{"GL_ARB_vertex_buffer_object"}, 105},
};

// Reads up to three digits at p; false when there are none.
bool ReadNumber(const char*& p, int32_t& value) {
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  value = 0;
  for (int n = 0; n < 3 && std::isdigit(static_cast<unsigned char>(*p)); ++n)
    value = value * 10 + (*p++ - '0');
  return true;
}

}  // namespace

int32_t GLVersionNumber(const char* version) {
  if (!version) return 0;
  const char* p = version;
  int32_t major = 0, minor = 0;
  if (!ReadNumber(p, major) || *p++ != '.' || !ReadNumber(p, minor) || minor > 99) return 0;
  return major * 100 + minor;
}

TGLGroupSource GLGroupSource(TGLGroup group, int32_t version,
                             const std::function<bool(const char*)>& listed) {
  const TGroupNeeds& needs = kNeeds[static_cast<size_t>(group)];
  bool all = true;
  for (const char* e : needs.extensions)
    if (e && !listed(e)) all = false;
  if (all) return TGLGroupSource::Extension;
  return version >= needs.coreVersion ? TGLGroupSource::Core : TGLGroupSource::None;
}
