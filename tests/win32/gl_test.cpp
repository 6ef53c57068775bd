// The engine's OpenGL context on the Windows backend under Wine, through
// IWnd and IOGL as a program sees it: the driver report and the extension
// groups, multisample formats, the swap interval, shaders, vertex buffers,
// render targets and screen captures on the real context.
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "brimel.h"
#include "support/engine.h"
#include "support/gl_frame.h"
#include "support/testing.h"

namespace {

using gl_frame::PixelAt;
using gl_frame::RGB;
using testing_support::ReadFile;
using testing_support::ReadLogMessages;

constexpr GLenum kSamples = 0x80A9;  // GL_SAMPLES
constexpr GLenum kSampleBuffers = 0x80A8;

GLint Int(GLenum what) {
  GLint v = -1;
  glGetIntegerv(what, &v);
  return v;
}

std::string GlString(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

class Win32Gl : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"WGL_ARB_pixel_format", "GL_ARB_shader_objects"})
      SetEnvironmentVariableA(name, nullptr);
  }
  // The engine holds its log with no sharing while it lives: the log is read
  // once it is gone.
  std::vector<std::string> StopAndReadLog() {
    e_.Release();
    return ReadLogMessages(dir_.Path() + "/log.txt");
  }
  bool StopAndFind(const std::string& line) {
    auto lines = StopAndReadLog();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The window with a pixel projection, origin at the bottom left, on black;
  // empty, or why the window did not open.
  std::string Start() {
    std::string failure = e_.OpenWindow("Brimel win32 gl");
    if (!failure.empty()) return failure;
    // Under Wine on Mesa's llvmpipe, a window's GL drawable takes a new
    // window size at the next buffer swap: the window has its size once one
    // frame went out.
    e_.ogl->Swap();
    const int w = e_.wnd->Width(), h = e_.wnd->Height();
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return {};
  }

  testing_support::ScopedWorkDir dir_;
  testing_support::EngineHandles e_;
};

void Square(float x, float y, float size) {
  glBegin(GL_QUADS);
  glVertex2f(x, y);
  glVertex2f(x + size, y);
  glVertex2f(x + size, y + size);
  glVertex2f(x, y + size);
  glEnd();
}

TEST_F(Win32Gl, CreateReportsTheDriverAndEveryGroup) {
  ASSERT_EQ(e_.OpenWindow("Brimel test"), "");
  GLint units = 0, size = 0, aniso = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  glGetIntegerv(0x84FF, &aniso);  // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
  EXPECT_NE(GlString(GL_RENDERER).find("llvmpipe"), std::string::npos);
  const std::vector<std::string> expected = {
      "Window  : Create main window",
      "OpenGL  : init graphics core",
      "OpenGL  : GL_VENDOR   : " + GlString(GL_VENDOR),
      "OpenGL  : GL_RENDERER : " + GlString(GL_RENDERER),
      "OpenGL  : GL_VERSION  : " + GlString(GL_VERSION),
      "OpenGL  : MAX_TEX_UNITS  : " + std::to_string(units),
      "OpenGL  : MAX_TEX_SIZE   : " + std::to_string(size),
      "OpenGL  : MAX_ANISOTROPY : " + std::to_string(aniso),
      "OpenGL  : USE_AA_SAMPLES : 0",
      "OpenGL  : Reading extensions",
      // Wine's WGL has swap control, unlike Xvfb's GLX seen from SDL.
      "OpenGL  : - WGL_EXT_swap_control\t\t: Ok",
      "OpenGL  : - GL_ARB_multitexture\t\t: Ok",
      "OpenGL  : - GL_EXT_framebuffer_object\t\t: Ok",
      "OpenGL  : - GL_ARB_shading_language\t\t: Ok",
      "OpenGL  : - GL_ARB_vertex_buffer_object\t: Ok",
  };
  EXPECT_GT(aniso, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The standard format: double-buffered, 24 depth and 8 stencil bits, no
  // samples.
  EXPECT_GE(Int(GL_DEPTH_BITS), 24);
  EXPECT_EQ(Int(GL_STENCIL_BITS), 8);
  EXPECT_EQ(Int(kSampleBuffers), 0);
  GLboolean doubleBuffer = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
  EXPECT_TRUE(doubleBuffer);
  // Current on the main window.
  EXPECT_EQ(WindowFromDC(wglGetCurrentDC()), static_cast<HWND>(e_.wnd->Handle()));

  auto lines = StopAndReadLog();
  auto first = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_NE(first, lines.end());
  ASSERT_GE(lines.end() - first, static_cast<long>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(first[i], expected[i]);
}

TEST_F(Win32Gl, EightSamplesEndAtTheCountTheDriverAccepts) {
  e_.ogl->SetAASamples(8);
  ASSERT_EQ(e_.OpenWindow("msaa"), "");
  // llvmpipe offers 4 at most: 8, 7, 6 and 5 are refused.
  EXPECT_EQ(Int(kSamples), 4);
  EXPECT_EQ(Int(kSampleBuffers), 1);
  EXPECT_GE(Int(GL_DEPTH_BITS), 24);
  EXPECT_EQ(Int(GL_STENCIL_BITS), 8);
  EXPECT_EQ(e_.ogl->GetAASamples(), 4);
  EXPECT_TRUE(StopAndFind("OpenGL  : USE_AA_SAMPLES : 4"));
}

TEST_F(Win32Gl, WithoutAMultisampleChooserTheRequestStaysAndTheOrdinaryFormatServes) {
  SetEnvironmentVariableA("WGL_ARB_pixel_format", "0");
  e_.ogl->SetAASamples(8);
  ASSERT_EQ(e_.OpenWindow("no chooser"), "");
  EXPECT_EQ(e_.ogl->GetAASamples(), 8);
  EXPECT_EQ(Int(kSampleBuffers), 0);
  EXPECT_TRUE(StopAndFind("OpenGL  : USE_AA_SAMPLES : 8"));
}

TEST_F(Win32Gl, SwapIntervalFollowsVSync) {
  ASSERT_EQ(e_.OpenWindow("vsync"), "");
  auto setInterval = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(
      reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
  auto getInterval = reinterpret_cast<PFNWGLGETSWAPINTERVALEXTPROC>(
      reinterpret_cast<void*>(wglGetProcAddress("wglGetSwapIntervalEXT")));
  ASSERT_NE(setInterval, nullptr);
  ASSERT_NE(getInterval, nullptr);
  ASSERT_TRUE(setInterval(1));
  e_.ogl->Swap();  // VSync off by default: 1 becomes 0
  EXPECT_EQ(getInterval(), 0);
  e_.ogl->SetVSync(true);
  e_.ogl->Swap();
  EXPECT_EQ(getInterval(), 1);
}

TEST_F(Win32Gl, ShadersBuffersAndRenderTargetsDrawOnTheContext) {
  ASSERT_EQ(Start(), "");
  IVFP* vfp = e_.vfp;
  IVBO* vbo = e_.vbo;
  ITex* tex = e_.tex;

  // A shader with a uniform.
  const std::string text =
      "[VP p]\r\nvoid main() { gl_Position = ftransform(); }\r\n"
      "[FP p]\r\nuniform vec3 tint;\r\nvoid main() { gl_FragColor = vec4(tint, 1.0); }\r\n";
  ASSERT_TRUE(vfp->AddFromMemory(text.data(), int32_t(text.size()), "p"));
  uint32_t program = vfp->Compile();
  ASSERT_NE(program, 0u);
  vfp->Enable(program);
  vfp->Uniform3f(vfp->UniformLoc(program, "tint"), 1, 0, 1);
  glColor3f(0, 0, 1);
  Square(100, 100, 100);
  EXPECT_EQ(PixelAt(150, 150), (RGB{255, 0, 255}));
  vfp->Disable();
  vfp->Free(program);
  const std::string broken = "[FP]\r\nvoid main() { gl_FragColor = nothing; }";
  EXPECT_FALSE(vfp->AddFromMemory(broken.data(), int32_t(broken.size()), nullptr));

  // A vertex buffer compiled into buffer objects.
  const uint32_t indices[4] = {0, 1, 2, 3};
  const float positions[12] = {300, 100, 0, 400, 100, 0, 400, 200, 0, 300, 200, 0};
  vbo->Add(VBO_INDEX, 4, indices);
  vbo->Add(VBO_VERTEX, 4, positions);
  int32_t buffer = vbo->Compile();
  ASSERT_GE(buffer, 0);
  glColor3f(0, 1, 0);
  vbo->Render(buffer, GL_QUADS, 0);
  EXPECT_EQ(PixelAt(350, 150), (RGB{0, 255, 0}));

  // A frame buffer object: yellow drawn into a texture, then the texture.
  ASSERT_TRUE(tex->RenderInit(64));
  uint32_t target = tex->Create("target", GL_RGB8, GL_RGB, 64, 64, nullptr, true, false, 0);
  tex->RenderBegin(target, 1);
  glViewport(0, 0, 64, 64);
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  tex->RenderEnd();
  glViewport(0, 0, e_.wnd->Width(), e_.wnd->Height());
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
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  auto lines = StopAndReadLog();
  for (const std::string& line :
       {std::string("Shader  : Can't add fragment shader \"\""),
        "VBuffer : Compile #" + std::to_string(buffer) + "\t( 0: 4 1: 4 )"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

// The frame as BGR rows, bottom first, each padded to `align` bytes.
std::string FrameBGR(int w, int h, int align) {
  const size_t row = (size_t(w) * 3 + align - 1) / align * align;
  std::string out(row * h, '\0');
  glPixelStorei(GL_PACK_ALIGNMENT, align);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, out.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return out;
}

TEST_F(Win32Gl, CapturesInBmpAndTgaHoldTheFrame) {
  // An odd width: BMP rows are padded, TGA rows are not.
  ASSERT_TRUE(e_.wnd->SetMode(false, 641, 480, 32, 0));
  ASSERT_EQ(Start(), "");
  const int w = e_.wnd->Width(), h = e_.wnd->Height();
  ASSERT_EQ(w, 641);
  ASSERT_EQ(h, 480);
  // Something different in every row and column: a colour ramp with a white
  // square in the lower left.
  glBegin(GL_QUADS);
  glColor3ub(0, 0, 0);
  glVertex2i(0, 0);
  glColor3ub(255, 0, 64);
  glVertex2i(w, 0);
  glColor3ub(255, 255, 128);
  glVertex2i(w, h);
  glColor3ub(0, 255, 255);
  glVertex2i(0, h);
  glEnd();
  glColor3ub(255, 255, 255);
  Square(3, 3, 7);
  ASSERT_EQ(PixelAt(5, 5), (RGB{255, 255, 255}));

  ASSERT_TRUE(e_.ogl->ScreenShot("shot.bmp"));
  ASSERT_TRUE(e_.ogl->ScreenShot("shot.tga"));
  EXPECT_FALSE(e_.ogl->ScreenShot("no\\such\\folder\\shot.bmp"));

  const size_t row = 1924;  // 3 * 641 = 1923, padded to a multiple of 4
  const std::string bmp = ReadFile("shot.bmp");
  ASSERT_EQ(bmp.size(), 54 + row * h);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(U32(bmp, 18), 641u);
  EXPECT_EQ(U32(bmp, 22), 480u);
  EXPECT_EQ(U32(bmp, 34), row * h);
  EXPECT_TRUE(bmp.substr(54) == FrameBGR(w, h, 4));

  const std::string tga = ReadFile("shot.tga");
  ASSERT_EQ(tga.size(), 18 + size_t(3) * w * h);
  const std::string header("\0\0\2\0\0\0\0\0\0\0\0\0\x81\x02\xe0\x01\x18\0", 18);
  EXPECT_EQ(tga.substr(0, 18), header);
  EXPECT_TRUE(tga.substr(18) == FrameBGR(w, h, 1));

  // The system's own reader takes the BMP back with the frame's pixels.
  HBITMAP loaded = static_cast<HBITMAP>(
      LoadImageA(nullptr, "shot.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  ASSERT_NE(loaded, nullptr);
  DIBSECTION dib{};
  ASSERT_EQ(GetObjectA(loaded, sizeof dib, &dib), static_cast<int>(sizeof dib));
  EXPECT_EQ(dib.dsBm.bmWidth, w);
  EXPECT_EQ(dib.dsBm.bmHeight, h);
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 24);
  EXPECT_EQ(std::memcmp(dib.dsBm.bmBits, bmp.data() + 54, row * h), 0);
  DeleteObject(loaded);
}

}  // namespace
