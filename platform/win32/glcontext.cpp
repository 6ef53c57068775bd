// OpenGL contexts over WGL. A device context is the window's HDC (GetDC of
// the HWND), a GL context is the HGLRC, and a pixel format is the driver's
// own format index.
#include "platform/glcontext.h"

#include "platform/win32/win32.h"

#include <GL/gl.h>
#include <GL/wglext.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace plat::gl {

namespace {

// The contexts this unit made: a handle it did not hand out never reaches
// the driver.
std::vector<HGLRC>& Contexts() {
  static auto* contexts = new std::vector<HGLRC>;
  return *contexts;
}

bool ContextKnown(HGLRC rc) {
  const auto& c = Contexts();
  return rc && std::find(c.begin(), c.end(), rc) != c.end();
}

HDC AsDC(DeviceContext dc) { return static_cast<HDC>(dc); }

// A device context of a window: what GetDC handed out.
bool WindowDC(HDC dc) { return dc && GetObjectType(dc) == OBJ_DC && WindowFromDC(dc); }

// Loaded with the program, which imports its wgl calls from it.
HMODULE OpenGL32() {
  static HMODULE module = GetModuleHandleA("opengl32.dll");
  return module;
}

// wglGetProcAddress of the current context. Some drivers answer with small
// integers or -1 instead of null for names they lack.
void* DriverProc(const char* name) {
  auto address = reinterpret_cast<intptr_t>(wglGetProcAddress(name));
  if (address >= 0 && address <= 3) return nullptr;
  if (address == -1) return nullptr;
  return reinterpret_cast<void*>(address);
}

template <class P>
P Proc(const char* name) {
  return reinterpret_cast<P>(DriverProc(name));
}

// The WGL extensions the engine's calls depend on, read again whenever
// another context is current (entry points of WGL belong to the driver of
// the current context).
struct WglProcs {
  HGLRC rc = nullptr;
  PFNWGLGETEXTENSIONSSTRINGARBPROC getExtensionsARB = nullptr;
  PFNWGLGETEXTENSIONSSTRINGEXTPROC getExtensionsEXT = nullptr;
  PFNWGLCHOOSEPIXELFORMATARBPROC choosePixelFormat = nullptr;
  PFNWGLGETPIXELFORMATATTRIBIVARBPROC getPixelFormatAttribiv = nullptr;
  PFNWGLSWAPINTERVALEXTPROC swapInterval = nullptr;
  PFNWGLGETSWAPINTERVALEXTPROC getSwapInterval = nullptr;
};

WglProcs cached;

const WglProcs& Current() {
  HGLRC rc = wglGetCurrentContext();
  if (rc == cached.rc) return cached;
  WglProcs& procs = cached;
  procs = WglProcs{};
  procs.rc = rc;
  if (!rc) return procs;
  procs.getExtensionsARB = Proc<PFNWGLGETEXTENSIONSSTRINGARBPROC>("wglGetExtensionsStringARB");
  procs.getExtensionsEXT = Proc<PFNWGLGETEXTENSIONSSTRINGEXTPROC>("wglGetExtensionsStringEXT");
  procs.choosePixelFormat = Proc<PFNWGLCHOOSEPIXELFORMATARBPROC>("wglChoosePixelFormatARB");
  procs.getPixelFormatAttribiv =
      Proc<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>("wglGetPixelFormatAttribivARB");
  procs.swapInterval = Proc<PFNWGLSWAPINTERVALEXTPROC>("wglSwapIntervalEXT");
  procs.getSwapInterval = Proc<PFNWGLGETSWAPINTERVALEXTPROC>("wglGetSwapIntervalEXT");
  return procs;
}

// Whole-token match in a space-separated list.
bool HasToken(const char* list, std::string_view name) {
  if (!list) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    size_t end = rest.find(' ');
    if (rest.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// As on the SDL backend, an environment variable named after an extension
// and set to 0 hides that extension from the lookup (a knob for trying the
// engine's paths without it).
bool HiddenByEnvironment(const char* name) {
  char value[2] = {};
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && value[0] == '0';
}

bool ListedGL(std::string_view name) {
  if (auto list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)))
    return HasToken(list, name);
  // A core-profile context has no extension string, only the indexed list.
  using GetStringi = const GLubyte*(APIENTRY*)(GLenum, GLuint);
  auto getStringi = Proc<GetStringi>("glGetStringi");
  if (!getStringi) return false;
  GLint count = 0;
  glGetIntegerv(0x821D /* GL_NUM_EXTENSIONS */, &count);
  for (GLint i = 0; i < count; ++i) {
    auto s = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (s && name == s) return true;
  }
  return false;
}

bool ListedWGL(std::string_view name) {
  const WglProcs& procs = Current();
  const char* list = nullptr;
  if (procs.getExtensionsARB) list = procs.getExtensionsARB(wglGetCurrentDC());
  if (!list && procs.getExtensionsEXT) list = procs.getExtensionsEXT();
  return HasToken(list, name);
}

PIXELFORMATDESCRIPTOR ToWindows(const PixelFormatDescriptor& pfd) {
  PIXELFORMATDESCRIPTOR d{};
  d.nSize = sizeof d;
  d.nVersion = 1;
  d.dwFlags = pfd.flags;
  d.iPixelType = pfd.pixelType;
  d.cColorBits = pfd.colorBits;
  d.cDepthBits = pfd.depthBits;
  d.cStencilBits = pfd.stencilBits;
  d.iLayerType = pfd.layerType;
  return d;
}

// Samples of a format through WGL_ARB_multisample's attributes; -1 when the
// driver cannot say.
int32_t SamplesOf(HDC dc, int32_t format) {
  const WglProcs& procs = Current();
  if (!procs.getPixelFormatAttribiv || format < 1) return -1;
  const int names[2] = {WGL_SAMPLE_BUFFERS_ARB, WGL_SAMPLES_ARB};
  int values[2] = {0, 0};
  bool own = !dc;
  if (own) dc = ::GetDC(nullptr);
  BOOL ok = procs.getPixelFormatAttribiv(dc, format, 0, 2, names, values);
  if (own) ::ReleaseDC(nullptr, dc);
  if (!ok) return -1;
  return values[0] > 0 ? values[1] : 0;
}

// Whether two formats have the same buffers: the engine asks again for the
// format a window already has, and a driver may list one set of buffers
// under more than one index.
bool SameBuffers(HDC dc, int32_t a, int32_t b) {
  PIXELFORMATDESCRIPTOR da{}, db{};
  if (!DescribePixelFormat(dc, a, sizeof da, &da) || !DescribePixelFormat(dc, b, sizeof db, &db))
    return false;
  const DWORD kinds = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  return (da.dwFlags & kinds) == (db.dwFlags & kinds) && da.iPixelType == db.iPixelType &&
         da.cColorBits == db.cColorBits && da.cAlphaBits == db.cAlphaBits &&
         da.cDepthBits == db.cDepthBits && da.cStencilBits == db.cStencilBits &&
         SamplesOf(dc, a) == SamplesOf(dc, b);
}

// wglChoosePixelFormatARB with the colour, depth and stencil sizes of the
// format already on the window added where the request leaves them out:
// left out, the driver would take any size, down to none.
int32_t ChooseMultisample(DeviceContext dc, const int32_t* intAttribs, const float* floatAttribs,
                          uint32_t maxFormats, int32_t* formats, uint32_t* numFormats) {
  if (numFormats) *numFormats = 0;
  HDC hdc = AsDC(dc);
  auto choose = Current().choosePixelFormat;
  if (!choose || !WindowDC(hdc) || !formats || !numFormats) return 0;
  PIXELFORMATDESCRIPTOR has{};
  int current = GetPixelFormat(hdc);
  if (current < 1 || !DescribePixelFormat(hdc, current, sizeof has, &has)) return 0;

  std::vector<int> attribs;
  bool color = false, depth = false, stencil = false, type = false;
  for (const int32_t* a = intAttribs; a && a[0] != 0; a += 2) {
    color |= a[0] == WGL_COLOR_BITS_ARB;
    depth |= a[0] == WGL_DEPTH_BITS_ARB;
    stencil |= a[0] == WGL_STENCIL_BITS_ARB;
    type |= a[0] == WGL_PIXEL_TYPE_ARB;
    attribs.push_back(a[0]);
    attribs.push_back(a[1]);
  }
  auto add = [&attribs](bool given, int name, int value) {
    if (given) return;
    attribs.push_back(name);
    attribs.push_back(value);
  };
  add(type, WGL_PIXEL_TYPE_ARB, WGL_TYPE_RGBA_ARB);
  add(color, WGL_COLOR_BITS_ARB, has.cColorBits);
  add(depth, WGL_DEPTH_BITS_ARB, has.cDepthBits);
  add(stencil, WGL_STENCIL_BITS_ARB, has.cStencilBits);
  attribs.push_back(0);
  attribs.push_back(0);
  UINT found = 0;
  BOOL ok = choose(hdc, attribs.data(), floatAttribs, maxFormats, formats, &found);
  *numFormats = ok ? std::min<UINT>(found, maxFormats) : 0;
  return ok ? 1 : 0;
}

}  // namespace

DeviceContext GetDC(TWindowHandle window) {
  auto hwnd = static_cast<HWND>(window);
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  return ::GetDC(hwnd);
}

void ReleaseDC(TWindowHandle window, DeviceContext dc) {
  HDC hdc = AsDC(dc);
  if (!hdc) return;
  // The window the DC belongs to, also when the caller no longer knows it.
  HWND owner = WindowFromDC(hdc);
  ::ReleaseDC(owner ? owner : static_cast<HWND>(window), hdc);
}

int32_t ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& pfd) {
  HDC hdc = AsDC(dc);
  if (!WindowDC(hdc)) return 0;
  const uint32_t needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if ((pfd.flags & needed) != needed || pfd.pixelType != PFD_TYPE_RGBA) return 0;
  if (pfd.colorBits > 32 || pfd.depthBits > 32 || pfd.stencilBits > 8) return 0;
  PIXELFORMATDESCRIPTOR d = ToWindows(pfd);
  return ::ChoosePixelFormat(hdc, &d);
}

bool SetPixelFormat(DeviceContext dc, int32_t format, const PixelFormatDescriptor& pfd) {
  HDC hdc = AsDC(dc);
  if (!WindowDC(hdc) || format < 1) return false;
  // A window's format is set once for its whole life.
  int current = GetPixelFormat(hdc);
  if (current == format) return true;
  if (current != 0) return SameBuffers(hdc, current, format);
  PIXELFORMATDESCRIPTOR d = ToWindows(pfd);
  return ::SetPixelFormat(hdc, format, &d) != FALSE;
}

int32_t FormatSamples(int32_t format) {
  return std::max<int32_t>(SamplesOf(wglGetCurrentDC(), format), 0);
}

GLContext CreateContext(DeviceContext dc) {
  HDC hdc = AsDC(dc);
  if (!WindowDC(hdc)) return nullptr;
  HGLRC rc = wglCreateContext(hdc);
  if (!rc) return nullptr;
  // Current on its window at once, as on the SDL backend.
  if (!wglMakeCurrent(hdc, rc)) {
    wglDeleteContext(rc);
    return nullptr;
  }
  Contexts().push_back(rc);
  return rc;
}

bool MakeCurrent(DeviceContext dc, GLContext rc) {
  // WGL refuses to release when nothing is current; released is released.
  if (!rc) return wglMakeCurrent(nullptr, nullptr) || !wglGetCurrentContext();
  HDC hdc = AsDC(dc);
  auto hglrc = static_cast<HGLRC>(rc);
  if (!WindowDC(hdc) || !ContextKnown(hglrc)) return false;
  return wglMakeCurrent(hdc, hglrc) != FALSE;
}

bool DeleteContext(GLContext rc) {
  auto hglrc = static_cast<HGLRC>(rc);
  if (!ContextKnown(hglrc)) return false;
  auto& c = Contexts();
  c.erase(std::find(c.begin(), c.end(), hglrc));
  if (wglGetCurrentContext() == hglrc) wglMakeCurrent(nullptr, nullptr);
  // A later context may get the same handle from another driver.
  if (cached.rc == hglrc) cached = WglProcs{};
  return wglDeleteContext(hglrc) != FALSE;
}

void* GetProcAddress(const char* name) {
  if (!name || !*name) return nullptr;
  if (void* address = DriverProc(name)) return address;
  // wglGetProcAddress knows only what lies beyond OpenGL 1.1; the 1.1 entry
  // points are opengl32.dll's own exports.
  HMODULE gl = OpenGL32();
  return gl ? reinterpret_cast<void*>(::GetProcAddress(gl, name)) : nullptr;
}

bool ExtensionSupported(const char* name) {
  if (!name || !*name || !wglGetCurrentContext()) return false;
  if (HiddenByEnvironment(name)) return false;
  std::string_view n(name);
  if (n.find(' ') != std::string_view::npos) return false;
  if (n.rfind("WGL_", 0) == 0) return ListedWGL(n);
  return ListedGL(n);
}

ChoosePixelFormatARBProc GetChoosePixelFormatARB() {
  if (!ExtensionSupported("WGL_ARB_pixel_format")) return nullptr;
  return Current().choosePixelFormat ? ChooseMultisample : nullptr;
}

bool SwapControlSupported() {
  if (!ExtensionSupported("WGL_EXT_swap_control")) return false;
  const WglProcs& procs = Current();
  return procs.swapInterval && procs.getSwapInterval;
}

int SwapIntervalEXT(int interval) {
  auto set = Current().swapInterval;
  return set && set(interval) ? 1 : 0;
}

int GetSwapIntervalEXT() {
  auto get = Current().getSwapInterval;
  return get ? get() : 0;
}

bool SwapBuffers(DeviceContext dc) {
  HDC hdc = AsDC(dc);
  return WindowDC(hdc) && ::SwapBuffers(hdc) != FALSE;
}

}  // namespace plat::gl
