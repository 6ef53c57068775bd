// A context whose version has every extension group in its core but whose
// extension list names none of them: the groups come from the core version,
// and each one draws.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "gl_support.h"
#include "graphics/glext.h"
#include "platform/glcontext.h"
#include "support/testing.h"

namespace {

using testing_support::ReadLogMessages;

const char* const kHidden[] = {"GL_ARB_multitexture",   "GL_EXT_framebuffer_object",
                               "GL_ARB_shader_objects", "GL_ARB_vertex_shader",
                               "GL_ARB_fragment_shader", "GL_ARB_vertex_buffer_object"};

RGB Square(int x) {
  glBegin(GL_QUADS);
  glVertex2f(float(x), 100);
  glVertex2f(float(x) + 100, 100);
  glVertex2f(float(x) + 100, 200);
  glVertex2f(float(x), 200);
  glEnd();
  return PixelAt(x + 50, 150);
}

TEST(GfxGlGroups, TheCoreVersionServesGroupsWhoseExtensionsAreNotListed) {
  // The driver drops these from its list and keeps its version. Mesa reads
  // the variable at the first context of the process; every test runs in a
  // process of its own.
  setenv("MESA_EXTENSION_OVERRIDE",
         "-GL_ARB_multitexture -GL_EXT_framebuffer_object -GL_ARB_vertex_buffer_object", 1);
  // Without the shader extensions Mesa would lower its version below 2.0:
  // these are hidden from the engine's lookup only.
  for (const char* name :
       {"GL_ARB_shader_objects", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader"})
    setenv(name, "0", 1);
  testing_support::ScopedWorkDir dir;
  IEng* eng = GetEngine("log.txt");
  IWnd* wnd = eng->Wnd();
  ASSERT_TRUE(StartGL(wnd));
  for (const char* name : kHidden) EXPECT_FALSE(plat::gl::ExtensionSupported(name)) << name;
  auto log = ReadLogMessages(dir.Path() + "/log.txt");
  for (const char* line :
       {"OpenGL  : - GL_ARB_multitexture\t\t: Ok", "OpenGL  : - GL_EXT_framebuffer_object\t\t: Ok",
        "OpenGL  : - GL_ARB_shading_language\t\t: Ok",
        "OpenGL  : - GL_ARB_vertex_buffer_object\t: Ok"})
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;

  // Shaders: a failed compile, a program that draws, and its release.
  IVFP* vfp = eng->VFP();
  const std::string broken = "[FP]\r\nvoid main() { gl_FragColor = nothing; }";
  EXPECT_FALSE(vfp->AddFromMemory(broken.data(), int32_t(broken.size()), "broken"));
  const std::string red = "[FP]\r\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";
  ASSERT_TRUE(vfp->AddFromMemory(red.data(), int32_t(red.size()), nullptr));
  uint32_t program = vfp->Compile();
  ASSERT_NE(program, 0u);
  vfp->Enable(program);
  glColor3f(0, 0, 1);
  EXPECT_EQ(Square(100), (RGB{255, 0, 0}));
  vfp->Disable();
  vfp->Free(program);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // Buffer objects: a green square from a compiled vertex buffer.
  IVBO* vbo = eng->VBO();
  const uint32_t indices[4] = {0, 1, 2, 3};
  const float positions[12] = {300, 100, 0, 400, 100, 0, 400, 200, 0, 300, 200, 0};
  vbo->Add(VBO_INDEX, 4, indices);
  vbo->Add(VBO_VERTEX, 4, positions);
  int32_t buffer = vbo->Compile();
  glColor3f(0, 1, 0);
  vbo->Render(buffer, GL_QUADS, 0);
  EXPECT_EQ(PixelAt(350, 150), (RGB{0, 255, 0}));

  // Frame buffer objects: a square drawn into a texture, then the texture.
  ITex* tex = eng->Tex();
  ASSERT_TRUE(tex->RenderInit(64));
  uint32_t target = tex->Create("target", GL_RGB8, GL_RGB, 64, 64, nullptr, true, false, 0);
  tex->RenderBegin(target, 1);
  glViewport(0, 0, 64, 64);
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  tex->RenderEnd();
  glViewport(0, 0, wnd->Width(), wnd->Height());
  glColor3f(1, 1, 1);
  tex->Enable(target, 0);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(500, 100);
  glTexCoord2f(1, 0);
  glVertex2f(600, 100);
  glTexCoord2f(1, 1);
  glVertex2f(600, 200);
  glTexCoord2f(0, 1);
  glVertex2f(500, 200);
  glEnd();
  tex->Disable(0);
  EXPECT_EQ(PixelAt(550, 150), (RGB{255, 255, 0}));

  // Multitexture: a stage above 0 is selected through the core entry.
  tex->Enable(target, 1);
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE1);
  tex->Disable(1);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  vbo->Release();
  vfp->Release();
  tex->Release();
  wnd->Release();
  eng->Release();
}

}  // namespace
