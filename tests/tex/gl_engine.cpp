#include "gl_engine.h"

#include <SDL.h>

#include "core/com.h"
#include "graphics/glext.h"
#include "graphics/tex.h"

namespace {

template <class I>
void ReleaseHandle(I*& handle) {
  if (handle) handle->Release();
  handle = nullptr;
}

template <class F>
void Resolve(F& f, const char* name) {
  f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

}  // namespace

GlEngine::GlEngine() {
  logPath_ = dir_.Path() + "/log.txt";
  eng = GetEngine("log.txt");
  log = eng->Log();
  wnd = eng->Wnd();
  ogl = eng->OGL();
  inp = eng->Inp();
  vbo = eng->VBO();
  tex = eng->Tex();
  vfp = eng->VFP();
  vec = eng->Vec();
  snd = eng->Snd();
}

// Stand-in until the window system makes the context: a small SDL window
// with a compatibility context and the extension table filled by hand.
bool GlEngine::Open() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* w = SDL_CreateWindow("tex", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return false;
  if (!SDL_GL_CreateContext(w)) return false;
  TGLExtensions& e = GLExtensions;
  e.HasMultitexture = true;
  Resolve(e.glActiveTextureARB, "glActiveTextureARB");
  Resolve(e.glClientActiveTextureARB, "glClientActiveTextureARB");
  e.HasFramebufferObject = true;
  Resolve(e.glGenRenderbuffersEXT, "glGenRenderbuffersEXT");
  Resolve(e.glDeleteRenderbuffersEXT, "glDeleteRenderbuffersEXT");
  Resolve(e.glBindRenderbufferEXT, "glBindRenderbufferEXT");
  Resolve(e.glRenderbufferStorageEXT, "glRenderbufferStorageEXT");
  Resolve(e.glGenFramebuffersEXT, "glGenFramebuffersEXT");
  Resolve(e.glDeleteFramebuffersEXT, "glDeleteFramebuffersEXT");
  Resolve(e.glBindFramebufferEXT, "glBindFramebufferEXT");
  Resolve(e.glFramebufferTexture2DEXT, "glFramebufferTexture2DEXT");
  Resolve(e.glFramebufferRenderbufferEXT, "glFramebufferRenderbufferEXT");
  Resolve(e.glCheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT");
  glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &e.MaxAnisotropy);
  return Registry.Tex->Init();
}

void GlEngine::Shutdown() {
  ReleaseHandle(snd);
  ReleaseHandle(vec);
  ReleaseHandle(vfp);
  ReleaseHandle(tex);
  ReleaseHandle(vbo);
  ReleaseHandle(inp);
  ReleaseHandle(ogl);
  ReleaseHandle(wnd);
  ReleaseHandle(eng);
  ReleaseHandle(log);
}

std::vector<std::string> GlEngine::Log() const {
  return testing_support::ReadLogMessages(logPath_);
}

std::vector<std::string> GlEngine::TexLog() const {
  std::vector<std::string> out;
  for (const std::string& line : Log())
    if (line.rfind("Texture : ", 0) == 0) out.push_back(line.substr(10));
  return out;
}
