#include "graphics/ogl.h"

#include <GL/glu.h>

#include <initializer_list>
#include <string>

#include "core/log.h"
#include "core/sys_main.h"
#include "graphics/glext.h"
#include "graphics/tex.h"
#include "platform/glcontext.h"
#include "platform/window.h"
#include "window/wnd.h"

TGLExtensions GLExtensions;

namespace {

plat::gl::PixelFormatDescriptor PixelFormatRequest() {
  plat::gl::PixelFormatDescriptor pfd{};
  pfd.flags = plat::gl::PFD_DRAW_TO_WINDOW | plat::gl::PFD_SUPPORT_OPENGL |
              plat::gl::PFD_DOUBLEBUFFER;
  pfd.pixelType = plat::gl::PFD_TYPE_RGBA;
  pfd.colorBits = 32;
  pfd.depthBits = 24;
  pfd.stencilBits = 8;
  pfd.layerType = plat::gl::PFD_MAIN_PLANE;
  return pfd;
}

std::string GlString(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

template <class P>
void Resolve(P& entry, const char* name) {
  entry = reinterpret_cast<P>(plat::gl::GetProcAddress(name));
}

// A group is there only when the context lists every extension it needs and
// its probe entry resolves: GLX hands out an address for any name at all.
bool GroupPresent(std::initializer_list<const char*> extensions, const char* probe) {
  for (const char* e : extensions)
    if (!plat::gl::ExtensionSupported(e)) return false;
  return plat::gl::GetProcAddress(probe) != nullptr;
}

}  // namespace

TOGL::TOGL() = default;

TOGL::~TOGL() {
  FreeFonts();
  if (rc_) {
    plat::gl::MakeCurrent(nullptr, nullptr);
    plat::gl::DeleteContext(rc_);
    rc_ = nullptr;
  }
  if (dc_) {
    plat::gl::ReleaseDC(Registry.Wnd ? Registry.Wnd->Handle() : nullptr, dc_);
    dc_ = nullptr;
  }
  if (Registry.OGL == this) Registry.OGL = nullptr;
}

void TOGL::Log(std::string_view text) { LogTagged(TAG_OPENGL, text); }

void TOGL::ProbeAA() {
  if (aaSamples_ == 0) return;
  // The temporary window's class: the video service.
  if (!plat::InitWindowSystem()) return;
  TWindowHandle window =
      plat::CreateWindow(0, nullptr, plat::WS_POPUP, 0, 0, 0, 0, plat::DefWindowProc, 0);
  plat::gl::DeviceContext dc = nullptr;
  plat::gl::GLContext rc = nullptr;
  if (window) dc = plat::gl::GetDC(window);
  if (dc) {
    plat::gl::PixelFormatDescriptor pfd = PixelFormatRequest();
    int32_t format = plat::gl::ChoosePixelFormat(dc, pfd);
    if (plat::gl::SetPixelFormat(dc, format, pfd)) rc = plat::gl::CreateContext(dc);
    if (rc && plat::gl::MakeCurrent(dc, rc)) {
      if (auto choose = plat::gl::GetChoosePixelFormatARB()) {
        int32_t attribs[] = {plat::gl::WGL_DRAW_TO_WINDOW_ARB, 1,
                             plat::gl::WGL_SUPPORT_OPENGL_ARB, 1,
                             plat::gl::WGL_SAMPLE_BUFFERS_ARB, 1,
                             plat::gl::WGL_SAMPLES_ARB,        0,
                             plat::gl::WGL_DOUBLE_BUFFER_ARB,  1,
                             0,                                0};
        const float floatAttribs[] = {0, 0};
        while (aaSamples_ > 0) {
          attribs[7] = aaSamples_;
          int32_t found = 0;
          uint32_t count = 0;
          if (choose(dc, attribs, floatAttribs, 1, &found, &count) != 0 && count >= 1) {
            pixelFormat_ = found;
            break;
          }
          --aaSamples_;
        }
      }
    }
  }
  if (rc) {
    plat::gl::MakeCurrent(nullptr, nullptr);
    plat::gl::DeleteContext(rc);
  }
  if (dc) plat::gl::ReleaseDC(window, dc);
  if (window) plat::DestroyWindow(window);
}

bool TOGL::Init() {
  Log("init graphics core");
  TWnd* wnd = Registry.Wnd;
  TWindowHandle window = wnd ? wnd->Handle() : nullptr;
  dc_ = plat::gl::GetDC(window);
  if (!dc_) {
    Log("Fatal Error \"GetDC\"");
    return false;
  }
  plat::gl::PixelFormatDescriptor pfd = PixelFormatRequest();
  int32_t format = pixelFormat_ > 0 ? pixelFormat_ : plat::gl::ChoosePixelFormat(dc_, pfd);
  if (format == 0) {
    Log("Fatal Error \"ChoosePixelFormat\"");
    return false;
  }
  if (!plat::gl::SetPixelFormat(dc_, format, pfd)) {
    Log("Fatal Error \"SetPixelFormat\"");
    return false;
  }
  rc_ = plat::gl::CreateContext(dc_);
  if (!rc_ || !plat::gl::MakeCurrent(dc_, rc_)) {
    Log("Fatal Error \"wglCreateContext\"");
    return false;
  }
  ReadExtensions();
  glDepthFunc(GL_LESS);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glClearColor(0, 0, 0, 0);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0);
  glViewport(0, 0, wnd->ModeWidth(), wnd->ModeHeight());
  if (!Registry.Tex || !Registry.Tex->Init()) return false;
  return true;
}

void TOGL::ReadExtensions() {
  Log("GL_VENDOR   : " + GlString(GL_VENDOR));
  Log("GL_RENDERER : " + GlString(GL_RENDERER));
  Log("GL_VERSION  : " + GlString(GL_VERSION));
  GLint units = 0, size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &GLExtensions.MaxAnisotropy);
  // A driver without the anisotropy limit flags an invalid enum; do not leave
  // it for the next caller of glGetError.
  while (glGetError() != GL_NO_ERROR) {
  }
  Log("MAX_TEX_UNITS  : " + IntToStr(units));
  Log("MAX_TEX_SIZE   : " + IntToStr(size));
  Log("MAX_ANISOTROPY : " + IntToStr(GLExtensions.MaxAnisotropy));
  Log("USE_AA_SAMPLES : " + IntToStr(aaSamples_));
  Log("Reading extensions");

  TGLExtensions& x = GLExtensions;
  // The swap interval is the window system's own control, not a GL entry.
  if (plat::gl::SwapControlSupported()) {
    Log("- WGL_EXT_swap_control\t\t: Ok");
    x.HasSwapControl = true;
    x.SwapIntervalEXT = plat::gl::SwapIntervalEXT;
    x.GetSwapIntervalEXT = plat::gl::GetSwapIntervalEXT;
  } else {
    Log("- WGL_EXT_swap_control\t\t: Fail");
  }

  if (GroupPresent({"GL_ARB_multitexture"}, "glActiveTextureARB")) {
    Log("- GL_ARB_multitexture\t\t: Ok");
    x.HasMultitexture = true;
    Resolve(x.glActiveTextureARB, "glActiveTextureARB");
    Resolve(x.glClientActiveTextureARB, "glClientActiveTextureARB");
  } else {
    Log("- GL_ARB_multitexture\t\t: Fail");
  }

  if (GroupPresent({"GL_EXT_framebuffer_object"}, "glGenRenderbuffersEXT")) {
    Log("- GL_EXT_framebuffer_object\t\t: Ok");
    x.HasFramebufferObject = true;
    Resolve(x.glGenRenderbuffersEXT, "glGenRenderbuffersEXT");
    Resolve(x.glDeleteRenderbuffersEXT, "glDeleteRenderbuffersEXT");
    Resolve(x.glBindRenderbufferEXT, "glBindRenderbufferEXT");
    Resolve(x.glRenderbufferStorageEXT, "glRenderbufferStorageEXT");
    Resolve(x.glGenFramebuffersEXT, "glGenFramebuffersEXT");
    Resolve(x.glDeleteFramebuffersEXT, "glDeleteFramebuffersEXT");
    Resolve(x.glBindFramebufferEXT, "glBindFramebufferEXT");
    Resolve(x.glFramebufferTexture2DEXT, "glFramebufferTexture2DEXT");
    Resolve(x.glFramebufferRenderbufferEXT, "glFramebufferRenderbufferEXT");
    Resolve(x.glCheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT");
  } else {
    Log("- GL_EXT_framebuffer_object\t\t: Fail");
  }

  if (GroupPresent({"GL_ARB_shader_objects", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader"},
                   "glDeleteObjectARB")) {
    Log("- GL_ARB_shading_language\t\t: Ok");
    x.HasShadingLanguage = true;
    Resolve(x.glDeleteObjectARB, "glDeleteObjectARB");
    Resolve(x.glCreateProgramObjectARB, "glCreateProgramObjectARB");
    Resolve(x.glCreateShaderObjectARB, "glCreateShaderObjectARB");
    Resolve(x.glShaderSourceARB, "glShaderSourceARB");
    Resolve(x.glAttachObjectARB, "glAttachObjectARB");
    Resolve(x.glLinkProgramARB, "glLinkProgramARB");
    Resolve(x.glUseProgramObjectARB, "glUseProgramObjectARB");
    Resolve(x.glCompileShaderARB, "glCompileShaderARB");
    Resolve(x.glGetObjectParameterivARB, "glGetObjectParameterivARB");
    Resolve(x.glGetAttribLocationARB, "glGetAttribLocationARB");
    Resolve(x.glGetUniformLocationARB, "glGetUniformLocationARB");
    Resolve(x.glVertexAttrib1fARB, "glVertexAttrib1fARB");
    Resolve(x.glVertexAttrib2fARB, "glVertexAttrib2fARB");
    Resolve(x.glVertexAttrib3fARB, "glVertexAttrib3fARB");
    Resolve(x.glUniform1fARB, "glUniform1fARB");
    Resolve(x.glUniform2fARB, "glUniform2fARB");
    Resolve(x.glUniform3fARB, "glUniform3fARB");
    Resolve(x.glUniform1iARB, "glUniform1iARB");
  } else {
    Log("- GL_ARB_shading_language\t\t: Fail");
  }

  if (GroupPresent({"GL_ARB_vertex_buffer_object"}, "glBindBufferARB")) {
    Log("- GL_ARB_vertex_buffer_object\t: Ok");
    x.HasVertexBufferObject = true;
    Resolve(x.glBindBufferARB, "glBindBufferARB");
    Resolve(x.glDeleteBuffersARB, "glDeleteBuffersARB");
    Resolve(x.glGenBuffersARB, "glGenBuffersARB");
    Resolve(x.glBufferDataARB, "glBufferDataARB");
    Resolve(x.glBufferSubDataARB, "glBufferSubDataARB");
  } else {
    Log("- GL_ARB_vertex_buffer_object\t: Fail");
  }
}

int32_t TOGL::FPS() { return fpsValue_; }
void TOGL::SetVSync(bool on) { vsync_ = on; }
bool TOGL::GetVSync() { return vsync_; }

void TOGL::Clear(bool color, bool depth, bool stencil) {
  GLbitfield mask = 0;
  if (color) mask |= GL_COLOR_BUFFER_BIT;
  if (depth) mask |= GL_DEPTH_BUFFER_BIT;
  if (stencil) mask |= GL_STENCIL_BUFFER_BIT;
  glClear(mask);
}

void TOGL::Swap() {
  if (GLExtensions.HasSwapControl) {
    int wanted = vsync_ ? 1 : 0;
    if (GLExtensions.GetSwapIntervalEXT() != wanted) GLExtensions.SwapIntervalEXT(wanted);
  }
  glFlush();
  plat::gl::SwapBuffers(dc_);
  // Compared as a wrapping difference: the millisecond clock may be negative.
  int32_t now = TimeMs();
  if (!fpsStarted_ || static_cast<int32_t>(static_cast<uint32_t>(now) -
                                           static_cast<uint32_t>(fpsTime_)) >= 0) {
    fpsStarted_ = true;
    fpsTime_ = static_cast<int32_t>(static_cast<uint32_t>(TimeMs()) + 1000u);
    fpsValue_ = fpsCount_;
    fpsCount_ = 0;
  }
  ++fpsCount_;
}

void TOGL::SetAASamples(int32_t samples) {
  if (Registry.Wnd && Registry.Wnd->Created()) return;
  aaSamples_ = samples;
}

int32_t TOGL::GetAASamples() { return aaSamples_; }

void TOGL::Set2D(float x, float y, float w, float h) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  double left = x, top = y;
  glOrtho(left, left + w, top + h, top, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void TOGL::Set3D(float fov, float znear, float zfar) {
  double w = Registry.Wnd ? Registry.Wnd->ModeWidth() : 640;
  double h = Registry.Wnd ? Registry.Wnd->ModeHeight() : 480;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fov, w / h, znear, zfar);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void TOGL::LightPos(int32_t light, float x, float y, float z) {
  const GLfloat v[4] = {x, y, z, 1};
  glLightfv(static_cast<GLenum>(light), GL_POSITION, v);
}

void TOGL::LightColor(int32_t light, float r, float g, float b) {
  const GLfloat v[4] = {r, g, b, 1};
  glLightfv(static_cast<GLenum>(light), GL_DIFFUSE, v);
  glLightfv(static_cast<GLenum>(light), GL_SPECULAR, v);
}

void TOGL::Blend(int32_t mode) {
  switch (mode) {
    case BLEND_NONE: glDisable(GL_BLEND); return;
    case BLEND_ALPHA: glEnable(GL_BLEND); glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); return;
    case BLEND_ADD: glEnable(GL_BLEND); glBlendFunc(GL_SRC_ALPHA, GL_ONE); return;
    case BLEND_MULT: glEnable(GL_BLEND); glBlendFunc(GL_ZERO, GL_SRC_COLOR); return;
    default: glEnable(GL_BLEND); return;
  }
}
