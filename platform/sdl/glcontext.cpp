/*
 * Serves Windows-style pixel format and context calls through SDL. A device context is the window
 * handle itself, and a format is an index into the shared request table, stored in the window's
 * record by SetPixelFormat. SDL takes buffer sizes from global attributes when a window or context
 * is made, so they are set just before each creation. Contexts made here stay in a list until
 * deleted, which lets later calls turn down handles not in it.
 */
#include "platform/glcontext.h"

#include <algorithm>
#include <vector>

#include "platform/pixel_formats.h"
#include "platform/sdl/window_internal.h"

namespace plat::gl {

namespace {

// The contexts made here; never freed (see window.cpp).
std::vector<GLContext>& Contexts() {
  static auto* contexts = new std::vector<GLContext>;
  return *contexts;
}

// Writes every size each time, so nothing lingers from an earlier request. Colour bits become bits
// per channel: 24 or 32 give 8, 16 gives 5, 8 gives 3.
void SetAttributes(const FormatRequest& s) {
  int channel = s.colorBits >= 24 ? 8 : s.colorBits >= 15 ? 5 : s.colorBits > 0 ? 3 : 0;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, s.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, s.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, s.doubleBuffer ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, s.samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, s.samples > 0 ? s.samples : 0);
  // The engine draws with the fixed-function pipeline: ask for the
  // compatibility profile (drivers hand out their newest such context).
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
}

// Returns 0 when the call fails and 1 when it was understood, even if no format was found;
// *numFormats tells the two successes apart. At most one format is returned, and the float
// attributes are ignored.
int32_t ChooseMultisample(DeviceContext dc, const int32_t* intAttribs, const float*,
                          uint32_t maxFormats, int32_t* formats, uint32_t* numFormats) {
  if (numFormats) *numFormats = 0;
  detail::WindowRec* rec = detail::Find(dc);
  const FormatRequest* base = rec ? RequestOf(rec->format) : nullptr;
  // A window whose format is still 0 has no base request, so the call fails for it.
  if (!base || !formats || !numFormats) return 0;
  FormatRequest want;
  switch (ReadMultisampleRequest(*base, intAttribs, maxFormats, want)) {
    case MultisampleRead::kUnknown: return 0;
    case MultisampleRead::kNothing: return 1;
    case MultisampleRead::kRequest: break;
  }
  // GLX refuses a sample count it lacks when the window is made.
  SetAttributes(want);
  // A hidden one-pixel window tests whether the system can meet the request. The probe's
  // attributes stay set in SDL afterwards.
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) return 1;
  SDL_DestroyWindow(probe);
  // Only a request that passed the probe gets an index here. This may move the table, so `base`
  // must not be used from here on.
  formats[0] = IndexOf(want);
  *numFormats = 1;
  return 1;
}

}  // namespace

namespace {
// Compares handles by value only, so an already deleted context is never dereferenced.
bool ContextKnown(GLContext rc) {
  auto& c = Contexts();
  return rc && std::find(c.begin(), c.end(), rc) != c.end();
}
}  // namespace

}  // namespace plat::gl

namespace plat::detail {

int GlContextCount() { return static_cast<int>(gl::Contexts().size()); }

bool ApplyFormatAttributes(int32_t format) {
  // A window with no format yet (0) gets the standard request; an unknown positive index leaves
  // SDL's attributes untouched.
  const gl::FormatRequest* request = gl::RequestOf(format > 0 ? format : 1);
  if (!request) return false;
  gl::SetAttributes(*request);
  return true;
}

}  // namespace plat::detail

namespace plat::gl {

// Nothing is acquired here, which is why ReleaseDC has nothing to do.
DeviceContext GetDC(TWindowHandle window) { return detail::Find(window) ? window : nullptr; }

void ReleaseDC(TWindowHandle, DeviceContext) {}

int32_t ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& pfd) {
  if (!detail::Find(dc)) return 0;
  return IndexForDescriptor(pfd);
}

bool SetPixelFormat(DeviceContext dc, int32_t format, const PixelFormatDescriptor&) {
  detail::WindowRec* rec = detail::Find(dc);
  const FormatRequest* request = RequestOf(format);
  if (!rec || !request) return false;
  // The first format is only recorded: the buffers were settled when the window was made, and it
  // must have been made for OpenGL. After that, only an equal request succeeds.
  if (rec->format == 0) {
    if (!(SDL_GetWindowFlags(rec->sdl) & SDL_WINDOW_OPENGL)) return false;
    rec->format = format;
    return true;
  }
  const FormatRequest* has = RequestOf(rec->format);
  return has && *has == *request;
}

int32_t FormatSamples(int32_t format) {
  const FormatRequest* request = RequestOf(format);
  return request ? request->samples : 0;
}

GLContext CreateContext(DeviceContext dc) {
  detail::WindowRec* rec = detail::Find(dc);
  if (!rec) return nullptr;
  // The context's configuration must match the window's visual.
  if (const FormatRequest* request = RequestOf(rec->format)) SetAttributes(*request);
  else SetAttributes(*RequestOf(1));
  // The attributes were set again above because a multisample probe may have changed them since
  // the window was made. SDL also makes the new context current.
  SDL_GLContext rc = SDL_GL_CreateContext(rec->sdl);
  if (!rc) return nullptr;
  Contexts().push_back(rc);
  return rc;
}

bool MakeCurrent(DeviceContext dc, GLContext rc) {
  // A null context releases the current one, whatever the device context.
  if (!rc) {
    if (!detail::VideoReady()) return false;
    return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
  }
  detail::WindowRec* rec = detail::Find(dc);
  if (!rec || !ContextKnown(rc)) return false;
  return SDL_GL_MakeCurrent(rec->sdl, rc) == 0;
}

bool DeleteContext(GLContext rc) {
  auto& c = Contexts();
  auto it = std::find(c.begin(), c.end(), rc);
  if (!rc || it == c.end()) return false;
  // The context leaves the list and is destroyed before the video system is given its chance to
  // close, so GlContextCount no longer includes it by then.
  c.erase(it);
  SDL_GL_DeleteContext(rc);
  detail::MaybeCloseVideo();
  return true;
}

void* GetProcAddress(const char* name) {
  if (!name || !detail::VideoReady()) return nullptr;
  return SDL_GL_GetProcAddress(name);
}

bool ExtensionSupported(const char* name) {
  // Extensions belong to a context, so without a current one the answer is false.
  if (!name || !detail::VideoReady() || !SDL_GL_GetCurrentContext()) return false;
  return SDL_GL_ExtensionSupported(name) == SDL_TRUE;
}

ChoosePixelFormatARBProc GetChoosePixelFormatARB() {
  // Callers need a current context first, or they get null even where multisampling exists.
  return ExtensionSupported("GL_ARB_multisample") ? ChooseMultisample : nullptr;
}

bool SwapControlSupported() {
  if (!detail::VideoReady() || !SDL_GL_GetCurrentContext()) return false;
  // Setting the interval the driver already has changes nothing, and fails
  // where the driver offers no swap control.
  return SDL_GL_SetSwapInterval(SDL_GL_GetSwapInterval()) == 0;
}

// Turns SDL's zero for success into 1, and a failure into 0.
int SwapIntervalEXT(int interval) { return SDL_GL_SetSwapInterval(interval) == 0 ? 1 : 0; }

int GetSwapIntervalEXT() { return SDL_GL_GetSwapInterval(); }

bool SwapBuffers(DeviceContext dc) {
  detail::WindowRec* rec = detail::Find(dc);
  if (!rec) return false;
  SDL_GL_SwapWindow(rec->sdl);
  return true;
}

}  // namespace plat::gl
