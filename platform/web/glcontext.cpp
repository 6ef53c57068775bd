// GL contexts in the browser: a WebGL context on the window's canvas, with
// Emscripten's desktop GL emulation and our fix-ups over it
// (platform/web/gl_fixup.h). The frame is shown when the main thread next
// gives the browser its turn, which a buffer swap does.
#include "platform/glcontext.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pixel_formats.h"
#include "platform/web/gl_fixup.h"
#include "platform/web/web.h"
#include "platform/web/window_internal.h"

extern "C" void* emscripten_GetProcAddress(const char* name);

namespace plat::gl {

namespace {

// The contexts made here; never freed (see window.cpp).
std::vector<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>& Contexts() {
  static auto* contexts = new std::vector<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>;
  return *contexts;
}

bool ContextKnown(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE rc) {
  auto& c = Contexts();
  return rc > 0 && std::find(c.begin(), c.end(), rc) != c.end();
}

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE Handle(GLContext rc) {
  return static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(rc));
}

// The multisample chooser: WebGL offers one multisampled drawing buffer,
// of the browser's sample count, asked for when the context is made.
int32_t ChooseMultisample(DeviceContext dc, const int32_t* intAttribs, const float*,
                          uint32_t maxFormats, int32_t* formats, uint32_t* numFormats) {
  if (numFormats) *numFormats = 0;
  detail::WindowRec* rec = detail::Find(dc);
  const FormatRequest* base = rec ? RequestOf(rec->format) : nullptr;
  if (!base || !formats || !numFormats) return 0;
  FormatRequest want;
  switch (ReadMultisampleRequest(*base, intAttribs, maxFormats, want)) {
    case MultisampleRead::kUnknown: return 0;
    case MultisampleRead::kNothing: return 1;
    case MultisampleRead::kRequest: break;
  }
  if (want.samples > 4) return 1;
  formats[0] = IndexOf(want);
  *numFormats = 1;
  return 1;
}

}  // namespace

}  // namespace plat::gl

namespace plat::detail {

int GlContextCount() { return static_cast<int>(gl::Contexts().size()); }

}  // namespace plat::detail

namespace plat::gl {

DeviceContext GetDC(TWindowHandle window) { return detail::Find(window) ? window : nullptr; }

void ReleaseDC(TWindowHandle, DeviceContext) {}

int32_t ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& pfd) {
  if (!detail::Find(dc)) return 0;
  return IndexForDescriptor(pfd);
}

// A canvas takes its format with its context: until then it can take any.
bool SetPixelFormat(DeviceContext dc, int32_t format, const PixelFormatDescriptor&) {
  detail::WindowRec* rec = detail::Find(dc);
  const FormatRequest* request = RequestOf(format);
  if (!rec || !request) return false;
  const FormatRequest* has = RequestOf(rec->format);
  if (has && *has == *request) return true;
  rec->format = format;
  return true;
}

int32_t FormatSamples(int32_t format) {
  const FormatRequest* request = RequestOf(format);
  return request ? request->samples : 0;
}

GLContext CreateContext(DeviceContext dc) {
  detail::WindowRec* rec = detail::Find(dc);
  if (!rec) return nullptr;
  const FormatRequest* request = RequestOf(rec->format);
  if (!request) request = RequestOf(1);
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;
  attrs.depth = request->depthBits > 0;
  attrs.stencil = request->stencilBits > 0;
  attrs.antialias = request->samples > 0;
  // The frame stays readable after it is shown (screen captures, tests).
  attrs.preserveDrawingBuffer = EM_TRUE;
  // WebGL 2 where the browser has it: textures of any size repeat and take
  // mipmaps there, and depth buffers have 24 bits. The GL layer serves both.
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.enableExtensionsByDefault = EM_TRUE;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE rc = emscripten_webgl_create_context(rec->canvas.c_str(), &attrs);
  if (rc <= 0) {
    attrs.majorVersion = 1;
    rc = emscripten_webgl_create_context(rec->canvas.c_str(), &attrs);
  }
  if (rc <= 0) return nullptr;
  Contexts().push_back(rc);
  emscripten_webgl_make_context_current(rc);
  web::FixupContextCurrent();
  return reinterpret_cast<GLContext>(static_cast<intptr_t>(rc));
}

bool MakeCurrent(DeviceContext dc, GLContext rc) {
  if (!rc) return emscripten_webgl_make_context_current(0) == EMSCRIPTEN_RESULT_SUCCESS;
  if (!detail::Find(dc) || !ContextKnown(Handle(rc))) return false;
  return emscripten_webgl_make_context_current(Handle(rc)) == EMSCRIPTEN_RESULT_SUCCESS;
}

bool DeleteContext(GLContext rc) {
  auto& c = Contexts();
  auto it = std::find(c.begin(), c.end(), Handle(rc));
  if (!rc || it == c.end()) return false;
  c.erase(it);
  emscripten_webgl_destroy_context(Handle(rc));
  detail::MaybeCloseVideo();
  return true;
}

void* GetProcAddress(const char* name) {
  if (!name) return nullptr;
  if (const void* fixed = web::FixupProcAddress(name)) return const_cast<void*>(fixed);
  return emscripten_GetProcAddress(name);
}

bool ExtensionSupported(const char* name) {
  if (!name || !*name || emscripten_webgl_get_current_context() <= 0) return false;
  if (const char* hidden = std::getenv(name); hidden && std::strcmp(hidden, "0") == 0) return false;
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    bool starts = p == list || p[-1] == ' ';
    bool ends = p[n] == ' ' || p[n] == 0;
    if (starts && ends) return true;
  }
  return false;
}

ChoosePixelFormatARBProc GetChoosePixelFormatARB() {
  return emscripten_webgl_get_current_context() > 0 ? ChooseMultisample : nullptr;
}

// The browser shows frames at its own pace; there is no interval to set.
bool SwapControlSupported() { return false; }
int SwapIntervalEXT(int) { return 0; }
int GetSwapIntervalEXT() { return 0; }

bool SwapBuffers(DeviceContext dc) {
  if (!detail::Find(dc)) return false;
  static bool first = true;
  if (first) {
    // Start-up as a user sees it: the page's clock at its first frame
    // (bench/web/run.py reads it).
    first = false;
    EM_ASM({ Module.brimelFirstFrameMs = performance.now(); });
  }
  web::Yield();
  return true;
}

}  // namespace plat::gl
