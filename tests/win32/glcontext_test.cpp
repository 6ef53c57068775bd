// The WGL context unit on windows of the test's own, under Wine (whose WGL
// is the X server's GLX on Mesa's llvmpipe): pixel formats, contexts,
// procedure lookup, extension lists, the multisample chooser, the swap
// interval and the buffer swap.
#include "platform/glcontext.h"

#include <gtest/gtest.h>

#include "platform/win32/win32.h"

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace gl = plat::gl;

constexpr GLenum kSamples = 0x80A9;  // GL_SAMPLES
constexpr GLenum kSampleBuffers = 0x80A8;

// A plain top-level window of a class with its own device context, as a
// host program would make one.
HWND MakeWindow() {
  static const bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "brimel_glcontext_test";
    return RegisterClassExA(&wc) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExA(0, "brimel_glcontext_test", "gl", WS_OVERLAPPEDWINDOW, 0, 0, 160, 120,
                         nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

gl::PixelFormatDescriptor Standard() {
  gl::PixelFormatDescriptor pfd{};
  pfd.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.pixelType = PFD_TYPE_RGBA;
  pfd.colorBits = 32;
  pfd.depthBits = 24;
  pfd.stencilBits = 8;
  pfd.layerType = PFD_MAIN_PLANE;
  return pfd;
}

GLint Int(GLenum what) {
  GLint v = -1;
  glGetIntegerv(what, &v);
  return v;
}

// A window with the standard format and its context, current.
class GlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = MakeWindow();
    ASSERT_NE(window_, nullptr);
    dc_ = gl::GetDC(window_);
    ASSERT_NE(dc_, nullptr);
    format_ = gl::ChoosePixelFormat(dc_, Standard());
    ASSERT_GT(format_, 0);
    ASSERT_TRUE(gl::SetPixelFormat(dc_, format_, Standard()));
    rc_ = gl::CreateContext(dc_);
    ASSERT_NE(rc_, nullptr);
  }
  void TearDown() override {
    gl::MakeCurrent(nullptr, nullptr);
    if (rc_) gl::DeleteContext(rc_);
    if (dc_) gl::ReleaseDC(window_, dc_);
    if (window_) DestroyWindow(window_);
  }

  // The chooser's answer for a sample count (0 when refused).
  int32_t Choose(gl::ChoosePixelFormatARBProc choose, int32_t samples) {
    const int32_t attribs[] = {gl::WGL_DRAW_TO_WINDOW_ARB, 1, gl::WGL_SUPPORT_OPENGL_ARB, 1,
                               gl::WGL_SAMPLE_BUFFERS_ARB, 1, gl::WGL_SAMPLES_ARB, samples,
                               gl::WGL_DOUBLE_BUFFER_ARB, 1, 0, 0};
    const float floats[] = {0, 0};
    int32_t found = 0;
    uint32_t count = 7;
    if (choose(dc_, attribs, floats, 1, &found, &count) == 0) {
      EXPECT_EQ(count, 0u);
      return 0;
    }
    return count == 1 ? found : 0;
  }

  HWND window_ = nullptr;
  gl::DeviceContext dc_ = nullptr;
  int32_t format_ = 0;
  gl::GLContext rc_ = nullptr;
};

TEST(Win32GlFormats, RequestsBeyondTheLimitsOrNotForAWindowAreRefused) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  gl::DeviceContext dc = gl::GetDC(window);
  ASSERT_NE(dc, nullptr);
  struct Case {
    const char* what;
    void (*change)(gl::PixelFormatDescriptor&);
  } cases[] = {
      {"not to a window", [](gl::PixelFormatDescriptor& p) { p.flags &= ~PFD_DRAW_TO_WINDOW; }},
      {"without OpenGL", [](gl::PixelFormatDescriptor& p) { p.flags &= ~PFD_SUPPORT_OPENGL; }},
      {"colour index", [](gl::PixelFormatDescriptor& p) { p.pixelType = 1; }},
      {"33 colour bits", [](gl::PixelFormatDescriptor& p) { p.colorBits = 33; }},
      {"33 depth bits", [](gl::PixelFormatDescriptor& p) { p.depthBits = 33; }},
      {"9 stencil bits", [](gl::PixelFormatDescriptor& p) { p.stencilBits = 9; }},
  };
  for (const Case& c : cases) {
    gl::PixelFormatDescriptor pfd = Standard();
    c.change(pfd);
    EXPECT_EQ(gl::ChoosePixelFormat(dc, pfd), 0) << c.what;
  }
  EXPECT_GT(gl::ChoosePixelFormat(dc, Standard()), 0);
  // Not a window's device context.
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(gl::ChoosePixelFormat(memory, Standard()), 0);
  EXPECT_FALSE(gl::SetPixelFormat(memory, 1, Standard()));
  EXPECT_EQ(gl::CreateContext(memory), nullptr);
  DeleteDC(memory);
  EXPECT_EQ(gl::ChoosePixelFormat(nullptr, Standard()), 0);
  // No window, no device context: a destroyed one included.
  gl::ReleaseDC(window, dc);
  DestroyWindow(window);
  EXPECT_EQ(gl::GetDC(window), nullptr);
  EXPECT_EQ(gl::GetDC(nullptr), nullptr);
}

TEST_F(GlWindow, TheStandardFormatHasItsBuffersAndTheContextIsCurrentAtOnce) {
  EXPECT_EQ(wglGetCurrentContext(), static_cast<HGLRC>(rc_));
  EXPECT_EQ(wglGetCurrentDC(), static_cast<HDC>(dc_));
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  EXPECT_NE(renderer.find("llvmpipe"), std::string::npos) << renderer;
  EXPECT_GE(Int(GL_DEPTH_BITS), 24);
  EXPECT_EQ(Int(GL_STENCIL_BITS), 8);
  EXPECT_EQ(Int(GL_RED_BITS), 8);
  GLboolean doubleBuffer = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
  EXPECT_TRUE(doubleBuffer);
  EXPECT_EQ(Int(kSampleBuffers), 0);
  EXPECT_EQ(gl::FormatSamples(format_), 0);

  // The fixed-function pipeline draws: a compatibility context.
  glViewport(0, 0, 4, 4);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3ub(255, 0, 0);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  uint8_t rgb[3] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(1, 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(gl::SwapBuffers(dc_));
  EXPECT_FALSE(gl::SwapBuffers(nullptr));
}

TEST_F(GlWindow, AWindowKeepsItsFirstFormat) {
  // The same format again, or another index with the same buffers, is
  // confirmed; a format with other buffers cannot replace it.
  EXPECT_TRUE(gl::SetPixelFormat(dc_, format_, Standard()));
  PIXELFORMATDESCRIPTOR mine{};
  ASSERT_NE(DescribePixelFormat(static_cast<HDC>(dc_), format_, sizeof mine, &mine), 0);
  const int count = DescribePixelFormat(static_cast<HDC>(dc_), 1, sizeof mine, nullptr);
  int same = 0, other = 0;
  for (int i = 1; i <= count && (!same || !other); ++i) {
    PIXELFORMATDESCRIPTOR d{};
    DescribePixelFormat(static_cast<HDC>(dc_), i, sizeof d, &d);
    if (i == format_ || !(d.dwFlags & PFD_SUPPORT_OPENGL) || !(d.dwFlags & PFD_DRAW_TO_WINDOW))
      continue;
    bool alike = d.cColorBits == mine.cColorBits && d.cAlphaBits == mine.cAlphaBits &&
                 d.cDepthBits == mine.cDepthBits && d.cStencilBits == mine.cStencilBits &&
                 (d.dwFlags & PFD_DOUBLEBUFFER) == (mine.dwFlags & PFD_DOUBLEBUFFER) &&
                 gl::FormatSamples(i) == 0;
    if (alike && !same) same = i;
    if (d.cDepthBits != mine.cDepthBits && !other) other = i;
  }
  // Wine lists these buffers under more than one index.
  ASSERT_GT(same, 0);
  ASSERT_GT(other, 0);
  EXPECT_TRUE(gl::SetPixelFormat(dc_, same, Standard()));
  EXPECT_FALSE(gl::SetPixelFormat(dc_, other, Standard()));
  EXPECT_EQ(GetPixelFormat(static_cast<HDC>(dc_)), format_);
  EXPECT_FALSE(gl::SetPixelFormat(dc_, 0, Standard()));
  EXPECT_FALSE(gl::SetPixelFormat(nullptr, format_, Standard()));
}

TEST_F(GlWindow, OnlyContextsOfThisUnitAreMadeCurrentOrDeleted) {
  HGLRC foreign = wglCreateContext(static_cast<HDC>(dc_));
  ASSERT_NE(foreign, nullptr);
  EXPECT_FALSE(gl::MakeCurrent(dc_, foreign));
  EXPECT_FALSE(gl::DeleteContext(foreign));
  EXPECT_FALSE(gl::MakeCurrent(dc_, reinterpret_cast<gl::GLContext>(0x1234)));
  EXPECT_EQ(wglGetCurrentContext(), static_cast<HGLRC>(rc_));
  wglDeleteContext(foreign);

  // Releasing twice is still released.
  EXPECT_TRUE(gl::MakeCurrent(nullptr, nullptr));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_TRUE(gl::MakeCurrent(nullptr, nullptr));
  EXPECT_FALSE(gl::ExtensionSupported("GL_ARB_multitexture"));  // no current context
  EXPECT_TRUE(gl::MakeCurrent(dc_, rc_));
  EXPECT_TRUE(gl::ExtensionSupported("GL_ARB_multitexture"));

  // A second context on the same window; deleting the current one leaves
  // none current.
  gl::GLContext second = gl::CreateContext(dc_);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), static_cast<HGLRC>(second));
  EXPECT_TRUE(gl::DeleteContext(second));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_FALSE(gl::DeleteContext(second));
  EXPECT_FALSE(gl::DeleteContext(nullptr));
  EXPECT_TRUE(gl::MakeCurrent(dc_, rc_));
}

TEST_F(GlWindow, EntryPointsComeFromTheDriverOrOpenGL32) {
  HMODULE opengl32 = GetModuleHandleA("opengl32.dll");
  ASSERT_NE(opengl32, nullptr);
  // OpenGL 1.1: opengl32.dll's own exports, which the driver does not hand out.
  for (const char* name : {"glBegin", "glBindTexture", "glGetString"}) {
    EXPECT_EQ(gl::GetProcAddress(name), reinterpret_cast<void*>(::GetProcAddress(opengl32, name)))
        << name;
  }
  // Beyond 1.1: the driver's, for the extension and the core names alike.
  for (const char* name : {"glActiveTexture", "glActiveTextureARB", "glGenFramebuffersEXT",
                           "glCreateShader", "glBindBufferARB", "wglChoosePixelFormatARB"}) {
    void* address = gl::GetProcAddress(name);
    EXPECT_NE(address, nullptr) << name;
    EXPECT_EQ(address, reinterpret_cast<void*>(wglGetProcAddress(name))) << name;
  }
  // An address found is one to call.
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto getString = reinterpret_cast<GetString>(gl::GetProcAddress("glGetString"));
  ASSERT_NE(getString, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(getString(GL_RENDERER)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  for (const char* name : {"glBogusFunctionXYZ", "", "wglNothingARB"})
    EXPECT_EQ(gl::GetProcAddress(name), nullptr) << name;
  EXPECT_EQ(gl::GetProcAddress(nullptr), nullptr);
}

TEST_F(GlWindow, ExtensionsMatchWholeTokensOfTheGLOrTheWGLList) {
  struct Case {
    const char* name;
    bool listed;
  } cases[] = {
      {"GL_ARB_multitexture", true},
      {"GL_EXT_framebuffer_object", true},
      {"GL_ARB_vertex_buffer_object", true},
      {"GL_ARB_multisample", true},
      {"GL_ARB_multi", false},  // a prefix of a real name
      {"ARB_multitexture", false},
      {"GL_ARB_multitexture GL_ARB_vertex_buffer_object", false},
      {"WGL_ARB_pixel_format", true},
      {"WGL_ARB_multisample", true},
      {"WGL_EXT_swap_control", true},
      {"WGL_ARB_pixel", false},
      {"GL_NV_vertex_program", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(gl::ExtensionSupported(c.name), c.listed) << c.name;
  EXPECT_FALSE(gl::ExtensionSupported(nullptr));

  // A variable named after an extension and set to 0 hides it; another
  // value does not.
  SetEnvironmentVariableA("GL_ARB_multitexture", "0");
  EXPECT_FALSE(gl::ExtensionSupported("GL_ARB_multitexture"));
  SetEnvironmentVariableA("GL_ARB_multitexture", "1");
  EXPECT_TRUE(gl::ExtensionSupported("GL_ARB_multitexture"));
  SetEnvironmentVariableA("GL_ARB_multitexture", nullptr);
  SetEnvironmentVariableA("WGL_ARB_pixel_format", "0");
  EXPECT_EQ(gl::GetChoosePixelFormatARB(), nullptr);
  SetEnvironmentVariableA("WGL_ARB_pixel_format", nullptr);
  SetEnvironmentVariableA("WGL_EXT_swap_control", "0");
  EXPECT_FALSE(gl::SwapControlSupported());
  SetEnvironmentVariableA("WGL_EXT_swap_control", nullptr);
}

TEST_F(GlWindow, TheChooserFindsTheSampleCountsTheDriverHas) {
  gl::ChoosePixelFormatARBProc choose = gl::GetChoosePixelFormatARB();
  ASSERT_NE(choose, nullptr);
  // llvmpipe offers 4 samples at most: 8 to 5 are refused; 4 to 1 get a
  // format of 4.
  for (int32_t samples = 8; samples >= 5; --samples)
    EXPECT_EQ(Choose(choose, samples), 0) << samples;
  int32_t four = Choose(choose, 4);
  ASSERT_GT(four, 0);
  EXPECT_EQ(gl::FormatSamples(four), 4);
  EXPECT_EQ(Choose(choose, 1), four);
  EXPECT_EQ(gl::FormatSamples(0), 0);
  EXPECT_EQ(gl::FormatSamples(100000), 0);

  // Without sample buffers: an ordinary format.
  const int32_t plain[] = {gl::WGL_DRAW_TO_WINDOW_ARB, 1, gl::WGL_SUPPORT_OPENGL_ARB, 1, 0, 0};
  int32_t found = 0;
  uint32_t count = 0;
  ASSERT_EQ(choose(dc_, plain, nullptr, 1, &found, &count), 1);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(gl::FormatSamples(found), 0);
  EXPECT_EQ(choose(dc_, plain, nullptr, 1, nullptr, &count), 0);
  EXPECT_EQ(choose(nullptr, plain, nullptr, 1, &found, &count), 0);

  // The format found draws with 4 samples and keeps the window format's
  // depth and stencil sizes, which the request did not name.
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  gl::DeviceContext dc = gl::GetDC(window);
  ASSERT_TRUE(gl::SetPixelFormat(dc, four, Standard()));
  EXPECT_FALSE(gl::SetPixelFormat(dc, format_, Standard()));
  gl::GLContext rc = gl::CreateContext(dc);
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(Int(kSamples), 4);
  EXPECT_EQ(Int(kSampleBuffers), 1);
  EXPECT_GE(Int(GL_DEPTH_BITS), 24);
  EXPECT_EQ(Int(GL_STENCIL_BITS), 8);
  EXPECT_EQ(gl::FormatSamples(four), 4);
  EXPECT_TRUE(gl::DeleteContext(rc));
  gl::ReleaseDC(nullptr, dc);  // the window is found from its device context
  DestroyWindow(window);
}

TEST_F(GlWindow, TheSwapIntervalIsSetAndReadBack) {
  ASSERT_TRUE(gl::SwapControlSupported());
  for (int interval : {0, 1, 2, 0}) {
    EXPECT_EQ(gl::SwapIntervalEXT(interval), 1) << interval;
    EXPECT_EQ(gl::GetSwapIntervalEXT(), interval);
    EXPECT_TRUE(gl::SwapBuffers(dc_));
  }
  // Without a current context there is no swap control to reach.
  ASSERT_TRUE(gl::MakeCurrent(nullptr, nullptr));
  EXPECT_FALSE(gl::SwapControlSupported());
  EXPECT_EQ(gl::SwapIntervalEXT(1), 0);
  EXPECT_EQ(gl::GetSwapIntervalEXT(), 0);
  EXPECT_EQ(gl::GetChoosePixelFormatARB(), nullptr);
}

}  // namespace
