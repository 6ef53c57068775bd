// OpenGL contexts on the window system's windows: pixel formats, a
// multisample format chooser, contexts, procedure lookup, swap interval and
// buffer swap.
//
// A pixel format is a set of GL buffer sizes (colour, depth, stencil, double
// buffering, samples) with an index of its own, 1 and up. On X11 a window's
// format is fixed when the window is made (platform/window.h CreateWindow),
// so SetPixelFormat only confirms it; a window adopted from a host keeps the
// format its host gave it. On Windows the index is the driver's own, and a
// window takes its format once, at the first SetPixelFormat.
#ifndef BRIMEL_PLATFORM_GLCONTEXT_H
#define BRIMEL_PLATFORM_GLCONTEXT_H

#include <cstdint>

#include "brimel.h"

namespace plat::gl {

// The drawable of a window: on X11 the window handle itself, once checked;
// on Windows the window's device context (HDC).
using DeviceContext = void*;
using GLContext = void*;

constexpr uint32_t PFD_DOUBLEBUFFER = 0x00000001u;
constexpr uint32_t PFD_DRAW_TO_WINDOW = 0x00000004u;
constexpr uint32_t PFD_SUPPORT_OPENGL = 0x00000020u;
constexpr uint8_t PFD_TYPE_RGBA = 0;
constexpr uint8_t PFD_MAIN_PLANE = 0;

struct PixelFormatDescriptor {
  uint32_t flags;
  uint8_t pixelType;
  uint8_t colorBits;
  uint8_t depthBits;
  uint8_t stencilBits;
  uint8_t layerType;
};

// Attributes of the multisample chooser (integer pairs ended by 0, 0).
constexpr int32_t WGL_DRAW_TO_WINDOW_ARB = 0x2001;
constexpr int32_t WGL_SUPPORT_OPENGL_ARB = 0x2010;
constexpr int32_t WGL_DOUBLE_BUFFER_ARB = 0x2011;
constexpr int32_t WGL_SAMPLE_BUFFERS_ARB = 0x2041;
constexpr int32_t WGL_SAMPLES_ARB = 0x2042;

// Null when the window is not one of the window system's.
DeviceContext GetDC(TWindowHandle window);
void ReleaseDC(TWindowHandle window, DeviceContext dc);

// The format for a request, 0 when it cannot be met (not a window format
// with OpenGL, not RGBA, or more than 32 colour, 32 depth or 8 stencil bits).
int32_t ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& pfd);
// True when the window has that format (or one of the same buffer sizes), or
// has none yet and takes it (on X11 only a host's GL window can be without).
bool SetPixelFormat(DeviceContext dc, int32_t format, const PixelFormatDescriptor& pfd);
// Samples of a format (0 for none or an unknown index).
int32_t FormatSamples(int32_t format);

// A compatibility-profile context for the window's format, current on that
// window at once (as SDL makes it; WGL's would not be, so the Windows backend
// makes it current itself).
GLContext CreateContext(DeviceContext dc);
// Null, null releases the current context.
bool MakeCurrent(DeviceContext dc, GLContext rc);
bool DeleteContext(GLContext rc);

// Entry point by name. On GLX every name resolves, so an extension's
// presence must come from ExtensionSupported, never from a non-null address.
// On Windows the OpenGL 1.1 entry points are opengl32.dll's own exports.
void* GetProcAddress(const char* name);
// Whole-token match in the current context's extension list (for WGL_
// names, the window system's list). An environment variable named after the
// extension and set to 0 hides it.
bool ExtensionSupported(const char* name);

// The driver's multisample format chooser, null when the current context's
// driver has none. It reports the best format for the request (numFormats 1)
// or none (0); on GLX it tries each request by making a window of that format,
// as a format the driver lacks fails there. Colour, depth and stencil sizes
// are those of the format already on `dc` unless the request names them.
using ChoosePixelFormatARBProc = int32_t (*)(DeviceContext dc, const int32_t* intAttribs,
                                             const float* floatAttribs, uint32_t maxFormats,
                                             int32_t* formats, uint32_t* numFormats);
ChoosePixelFormatARBProc GetChoosePixelFormatARB();

// Whether the current context's driver accepts a swap interval at all.
bool SwapControlSupported();
// Set (1 on success, 0 on failure) and query the swap interval.
int SwapIntervalEXT(int interval);
int GetSwapIntervalEXT();

bool SwapBuffers(DeviceContext dc);

}  // namespace plat::gl

#endif
