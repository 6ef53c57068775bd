/*
 * Sets up the OpenGL context, resolves the extension entry points and wraps the common drawing
 * state: clearing, projections, lights, blending and buffer swaps. ProbeAA, if it is to count,
 * must run before Init: it leaves the multisample format in pixelFormat_, which Init prefers to an
 * ordinary choice. Init then makes the context current, and after that ReadExtensions can fill the
 * global GLExtensions table, which Swap consults for its vertical sync control. The window and the
 * texture manager are reached through Registry, and both must be there when Init runs.
 */
#include "graphics/ogl.h"

#include <GL/glu.h>

#include <string>

#include "core/log.h"
#include "core/sys_main.h"
#include "graphics/glext.h"
#include "graphics/tex.h"
#include "platform/glcontext.h"
#include "platform/window.h"
#include "window/wnd.h"

// Static storage starts zeroed, so a group that is never taken over keeps a false flag and null
// entries. MaxAnisotropy likewise stays 0 if the driver rejects the query.
TGLExtensions GLExtensions;

namespace {

// Shared by ProbeAA and Init, so the temporary window and the real one ask for the same kind of
// format.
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

// glGetString gives null on an error, and a std::string must not be built from null, hence the
// empty text.
std::string GlString(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

// Resolves a group's entry points, by the names of its extensions or of the
// core version that has it, and tells whether every one resolved. The list
// and the version decide whether a group is there; the addresses can only
// confirm it, since GLX hands out an address for any name at all.
class TGroupEntries {
 public:
  explicit TGroupEntries(TGLGroupSource source) : core_(source == TGLGroupSource::Core) {}
  // One slot serves both names because the extension function and its core successor are called
  // the same way; P is the slot's own pointer type.
  template <class P>
  void operator()(P& entry, const char* extensionName, const char* coreName) {
    Take(entry, core_ ? coreName : extensionName);
  }
  template <class P>
  void Take(P& entry, const char* name) {
    void* address = plat::gl::GetProcAddress(name);
    // Once one name fails, the result stays false for the whole group, though later names are
    // still looked up.
    complete_ = complete_ && address;
    entry = reinterpret_cast<P>(address);
  }
  bool Core() const { return core_; }
  bool Complete() const { return complete_; }

 private:
  bool core_;
  bool complete_ = true;
};

// The core shading language splits two object calls of the extension into a
// program and a shader variant; programs and shaders share one name space,
// so the object's kind picks the variant.
struct TCoreObjects {
  PFNGLISPROGRAMPROC IsProgram;
  PFNGLDELETEPROGRAMPROC DeleteProgram;
  PFNGLDELETESHADERPROC DeleteShader;
  PFNGLGETPROGRAMIVPROC GetProgramiv;
  PFNGLGETSHADERIVPROC GetShaderiv;
} coreObjects;

// Stored in GLExtensions.glDeleteObjectARB, so it needs the same signature and calling convention
// as a driver entry. Zero is not a program, so it goes to glDeleteShader, which ignores it.
void APIENTRY DeleteObjectCore(GLhandleARB object) {
  if (coreObjects.IsProgram(object))
    coreObjects.DeleteProgram(object);
  else
    coreObjects.DeleteShader(object);
}

// The query name passes through unchanged: the ARB names for compile status, link status and log
// length have the same values as the core ones.
void APIENTRY GetObjectParameterivCore(GLhandleARB object, GLenum name, GLint* value) {
  if (coreObjects.IsProgram(object))
    coreObjects.GetProgramiv(object, name, value);
  else
    coreObjects.GetShaderiv(object, name, value);
}

}  // namespace

TOGL::TOGL() = default;

// Undoes Init in reverse: fonts before the context, and the context before the device context it
// was made on. Each handle is tested because Init can fail before it is obtained.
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
  // Another TOGL may have been registered since; its pointer must not be cleared.
  if (Registry.OGL == this) Registry.OGL = nullptr;
}

void TOGL::Log(std::string_view text) { LogTagged(TAG_OPENGL, text); }

// Lowers aaSamples_ to the highest count, from the requested one down, for which a format is
// found. With 4 requested and 2 the best available, it tries 4, 3 and 2, then keeps 2 and that
// format. If no count works it ends at 0, pixelFormat_ is left alone and Init makes an ordinary
// choice. A throwaway window is used because, by WGL's rules, the attribute-based chooser needs a
// current context, and a window's pixel format can be set just once.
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
        // A zero pair ends the list, so no float attributes are requested.
        const float floatAttribs[] = {0, 0};
        while (aaSamples_ > 0) {
          // Index 7 is the value paired with WGL_SAMPLES_ARB at index 6; adding a pair before it
          // would move this index.
          attribs[7] = aaSamples_;
          int32_t found = 0;
          uint32_t count = 0;
          // The call can succeed and still match nothing, so the count is tested as well.
          if (choose(dc, attribs, floatAttribs, 1, &found, &count) != 0 && count >= 1) {
            pixelFormat_ = found;
            break;
          }
          --aaSamples_;
        }
      }
    }
  }
  // The context is unbound before it is deleted, and the window goes last because the device
  // context belongs to it.
  if (rc) {
    plat::gl::MakeCurrent(nullptr, nullptr);
    plat::gl::DeleteContext(rc);
  }
  if (dc) plat::gl::ReleaseDC(window, dc);
  if (window) plat::DestroyWindow(window);
}

// A false result leaves dc_ and rc_ as far as they got; the destructor releases them.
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
  // Needs the context made current just above: the strings, limits and extension list are queried
  // from it.
  ReadExtensions();
  glDepthFunc(GL_LESS);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glClearColor(0, 0, 0, 0);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_ALPHA_TEST);
  // With the alpha test enabled, fragments of alpha 0 are dropped before they can write colour or
  // depth, so the empty parts of a texture do not hide what is drawn behind them later.
  glAlphaFunc(GL_GREATER, 0);
  glViewport(0, 0, wnd->ModeWidth(), wnd->ModeHeight());
  if (!Registry.Tex || !Registry.Tex->Init()) return false;
  defFont_ = FontCreate("FixedSys", 8);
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

  // Each group is resolved into a copy and taken over only when complete, so
  // that a missing group leaves no entry behind.
  const int32_t version = GLVersionNumber(GlString(GL_VERSION).c_str());
  auto group = [&](TGLGroup which, const char* line, bool TGLExtensions::*has, auto resolve) {
    const TGLGroupSource source = GLGroupSource(which, version, plat::gl::ExtensionSupported);
    // The copy starts from the current table, so taking it over below keeps the groups resolved
    // earlier.
    TGLExtensions found = x;
    TGroupEntries entries(source);
    if (source != TGLGroupSource::None) resolve(found, entries);
    // The source is tested again because Complete() starts out true: a group whose resolve step
    // was skipped would otherwise pass.
    const bool present = source != TGLGroupSource::None && entries.Complete();
    Log(std::string(line) + (present ? "Ok" : "Fail"));
    if (!present) return;
    x = found;
    // Set after the copy is taken over, as the copy still holds the old flag and would overwrite
    // it.
    x.*has = true;
  };

  group(TGLGroup::Multitexture, "- GL_ARB_multitexture\t\t: ", &TGLExtensions::HasMultitexture,
        [](TGLExtensions& f, TGroupEntries& e) {
          e(f.glActiveTextureARB, "glActiveTextureARB", "glActiveTexture");
          e(f.glClientActiveTextureARB, "glClientActiveTextureARB", "glClientActiveTexture");
        });

  group(TGLGroup::FramebufferObject, "- GL_EXT_framebuffer_object\t\t: ",
        &TGLExtensions::HasFramebufferObject, [](TGLExtensions& f, TGroupEntries& e) {
          e(f.glGenRenderbuffersEXT, "glGenRenderbuffersEXT", "glGenRenderbuffers");
          e(f.glDeleteRenderbuffersEXT, "glDeleteRenderbuffersEXT", "glDeleteRenderbuffers");
          e(f.glBindRenderbufferEXT, "glBindRenderbufferEXT", "glBindRenderbuffer");
          e(f.glRenderbufferStorageEXT, "glRenderbufferStorageEXT", "glRenderbufferStorage");
          e(f.glGenFramebuffersEXT, "glGenFramebuffersEXT", "glGenFramebuffers");
          e(f.glDeleteFramebuffersEXT, "glDeleteFramebuffersEXT", "glDeleteFramebuffers");
          e(f.glBindFramebufferEXT, "glBindFramebufferEXT", "glBindFramebuffer");
          e(f.glFramebufferTexture2DEXT, "glFramebufferTexture2DEXT", "glFramebufferTexture2D");
          e(f.glFramebufferRenderbufferEXT, "glFramebufferRenderbufferEXT",
            "glFramebufferRenderbuffer");
          e(f.glCheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT",
            "glCheckFramebufferStatus");
        });

  group(TGLGroup::ShadingLanguage, "- GL_ARB_shading_language\t\t: ",
        &TGLExtensions::HasShadingLanguage, [](TGLExtensions& f, TGroupEntries& e) {
          // The core has no single call to delete or query either kind of object, so the five real
          // functions go to coreObjects and the table gets the two wrappers. If one of the five is
          // missing the group is incomplete and the wrappers never reach GLExtensions.
          if (e.Core()) {
            e.Take(coreObjects.IsProgram, "glIsProgram");
            e.Take(coreObjects.DeleteProgram, "glDeleteProgram");
            e.Take(coreObjects.DeleteShader, "glDeleteShader");
            e.Take(coreObjects.GetProgramiv, "glGetProgramiv");
            e.Take(coreObjects.GetShaderiv, "glGetShaderiv");
            f.glDeleteObjectARB = DeleteObjectCore;
            f.glGetObjectParameterivARB = GetObjectParameterivCore;
          } else {
            e.Take(f.glDeleteObjectARB, "glDeleteObjectARB");
            e.Take(f.glGetObjectParameterivARB, "glGetObjectParameterivARB");
          }
          e(f.glCreateProgramObjectARB, "glCreateProgramObjectARB", "glCreateProgram");
          e(f.glCreateShaderObjectARB, "glCreateShaderObjectARB", "glCreateShader");
          e(f.glShaderSourceARB, "glShaderSourceARB", "glShaderSource");
          e(f.glAttachObjectARB, "glAttachObjectARB", "glAttachShader");
          e(f.glLinkProgramARB, "glLinkProgramARB", "glLinkProgram");
          e(f.glUseProgramObjectARB, "glUseProgramObjectARB", "glUseProgram");
          e(f.glCompileShaderARB, "glCompileShaderARB", "glCompileShader");
          e(f.glGetAttribLocationARB, "glGetAttribLocationARB", "glGetAttribLocation");
          e(f.glGetUniformLocationARB, "glGetUniformLocationARB", "glGetUniformLocation");
          e(f.glVertexAttrib1fARB, "glVertexAttrib1fARB", "glVertexAttrib1f");
          e(f.glVertexAttrib2fARB, "glVertexAttrib2fARB", "glVertexAttrib2f");
          e(f.glVertexAttrib3fARB, "glVertexAttrib3fARB", "glVertexAttrib3f");
          e(f.glUniform1fARB, "glUniform1fARB", "glUniform1f");
          e(f.glUniform2fARB, "glUniform2fARB", "glUniform2f");
          e(f.glUniform3fARB, "glUniform3fARB", "glUniform3f");
          e(f.glUniform1iARB, "glUniform1iARB", "glUniform1i");
        });

  group(TGLGroup::VertexBufferObject, "- GL_ARB_vertex_buffer_object\t: ",
        &TGLExtensions::HasVertexBufferObject, [](TGLExtensions& f, TGroupEntries& e) {
          e(f.glBindBufferARB, "glBindBufferARB", "glBindBuffer");
          e(f.glDeleteBuffersARB, "glDeleteBuffersARB", "glDeleteBuffers");
          e(f.glGenBuffersARB, "glGenBuffersARB", "glGenBuffers");
          e(f.glBufferDataARB, "glBufferDataARB", "glBufferData");
          e(f.glBufferSubDataARB, "glBufferSubDataARB", "glBufferSubData");
        });
}

int32_t TOGL::FPS() { return fpsValue_; }
// Just records the wish; the next Swap applies it, so this may be called before a context exists.
void TOGL::SetVSync(bool on) { vsync_ = on; }
bool TOGL::GetVSync() { return vsync_; }

// With three false arguments the mask is 0 and nothing is cleared. Clearing obeys the current
// write masks, so depth writes must be on for the depth buffer to be cleared.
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
    // The interval is set only when it differs, yet it is checked at each swap, so a value set
    // elsewhere is replaced by the one vsync_ asks for.
    if (GLExtensions.GetSwapIntervalEXT() != wanted) GLExtensions.SwapIntervalEXT(wanted);
  }
  glFlush();
  plat::gl::SwapBuffers(dc_);
  // Compared as a wrapping difference: the millisecond clock may be negative.
  int32_t now = TimeMs();
  // If fpsTime_ is 2147483647 and the clock has wrapped to -2147483648, the wrapped difference is
  // 1, so the period is seen as over; a plain comparison would say it is not.
  if (!fpsStarted_ || static_cast<int32_t>(static_cast<uint32_t>(now) -
                                           static_cast<uint32_t>(fpsTime_)) >= 0) {
    fpsStarted_ = true;
    fpsTime_ = static_cast<int32_t>(static_cast<uint32_t>(TimeMs()) + 1000u);
    // The value is the number of swaps since the last update, not scaled by the time passed: swaps
    // 1500 ms apart give 1. The present swap is counted below, in the new period.
    fpsValue_ = fpsCount_;
    fpsCount_ = 0;
  }
  ++fpsCount_;
}

void TOGL::SetAASamples(int32_t samples) {
  // The pixel format is settled by the time the window exists, so a late change is ignored.
  if (Registry.Wnd && Registry.Wnd->Created()) return;
  aaSamples_ = samples;
}

int32_t TOGL::GetAASamples() { return aaSamples_; }

void TOGL::Set2D(float x, float y, float w, float h) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  double left = x, top = y;
  // Bottom is the larger y, so y grows downwards: Set2D(0, 0, 640, 480) puts (0, 0) at the top
  // left and (640, 480) at the bottom right. Depth runs from -1 to 1. Both matrices are replaced,
  // and the modelview matrix is left selected for the caller.
  glOrtho(left, left + w, top + h, top, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The aspect ratio comes from the window's mode, not from the current viewport; without a window
// it is 640 / 480. The field of view is vertical, in degrees, and znear must be above 0.
void TOGL::Set3D(float fov, float znear, float zfar) {
  double w = Registry.Wnd ? Registry.Wnd->ModeWidth() : 640;
  double h = Registry.Wnd ? Registry.Wnd->ModeHeight() : 480;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fov, w / h, znear, zfar);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The light is a GL name such as GL_LIGHT0, not an index from 0. The final 1 makes it a positional
// light, and GL transforms the position by the modelview matrix of this moment, so call it after
// the camera is set.
void TOGL::LightPos(int32_t light, float x, float y, float z) {
  const GLfloat v[4] = {x, y, z, 1};
  glLightfv(static_cast<GLenum>(light), GL_POSITION, v);
}

// Ambient light is not touched; it keeps its earlier value.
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
    // The frame's colour is multiplied by the source colour: white leaves it as it is, black turns
    // it black, and source alpha plays no part.
    case BLEND_MULT: glEnable(GL_BLEND); glBlendFunc(GL_ZERO, GL_SRC_COLOR); return;
    // An unknown mode turns blending on with whatever factors were set last.
    default: glEnable(GL_BLEND); return;
  }
}
