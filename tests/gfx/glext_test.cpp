// Which extension groups a context has, decided from its version string and
// its extension list alone (no context needed).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "graphics/glext.h"

namespace {

TEST(GfxGlGroups, VersionNumbersFromVersionStrings) {
  const struct {
    const char* text;
    int32_t number;
  } cases[] = {
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 405},
      {"1.5 Mesa 22.3.6", 105},
      {"2.1.2 NVIDIA 340.108", 201},
      {"3.0", 300},
      {"4.10", 410},
      {"OpenGL ES 3.2 Mesa", 0},  // not a desktop version
      {"", 0},
      {"4", 0},
      {"4.", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GLVersionNumber(c.text), c.number) << (c.text ? c.text : "(null)");
}

using Source = TGLGroupSource;
constexpr Source N = Source::None, E = Source::Extension, C = Source::Core;

const std::vector<std::string> kAllExtensions = {
    "GL_ARB_multitexture",   "GL_EXT_framebuffer_object",  "GL_ARB_shader_objects",
    "GL_ARB_vertex_shader",  "GL_ARB_fragment_shader",     "GL_ARB_vertex_buffer_object"};

TEST(GfxGlGroups, TheCoreVersionOrTheListedExtensionsProvideAGroup) {
  const struct {
    const char* version;
    std::vector<std::string> listed;
    // Multitexture, frame buffer objects, shading language, buffer objects.
    Source expected[4];
  } cases[] = {
      // A context that names its core version and lists nothing.
      {"4.5 (Core Profile) Mesa 22.3.6", {}, {C, C, C, C}},
      {"3.0", {}, {C, C, C, C}},
      {"2.1", {}, {C, N, C, C}},
      {"2.0", {}, {C, N, C, C}},
      {"1.5", {}, {C, N, N, C}},
      {"1.4", {}, {C, N, N, N}},
      {"1.3", {}, {C, N, N, N}},
      {"1.2", {}, {N, N, N, N}},
      {"", {}, {N, N, N, N}},
      // Listed extensions serve below their core version, and win above it.
      {"1.1", kAllExtensions, {E, E, E, E}},
      {"4.5", kAllExtensions, {E, E, E, E}},
      // The shading language needs all three of its extensions.
      {"1.5", {"GL_ARB_shader_objects", "GL_ARB_vertex_shader"}, {C, N, N, C}},
  };
  const TGLGroup groups[] = {TGLGroup::Multitexture, TGLGroup::FramebufferObject,
                             TGLGroup::ShadingLanguage, TGLGroup::VertexBufferObject};
  for (const auto& c : cases) {
    const std::set<std::string> listed(c.listed.begin(), c.listed.end());
    auto isListed = [&listed](const char* name) { return listed.count(name) > 0; };
    for (int g = 0; g < 4; ++g)
      EXPECT_EQ(GLGroupSource(groups[g], GLVersionNumber(c.version), isListed), c.expected[g])
          << "version \"" << c.version << "\", " << c.listed.size() << " listed, group " << g;
  }
}

}  // namespace
