// Pixel formats where the system has no numbered formats of its own (X11
// through SDL, the browser): each distinct request for buffer sizes gets an
// index, 1 and up, kept for the life of the process; index 1 is the engine's
// standard request. With the checks and the multisample request reading
// that both such backends share.
#ifndef BRIMEL_PLATFORM_PIXEL_FORMATS_H
#define BRIMEL_PLATFORM_PIXEL_FORMATS_H

#include <cstdint>

#include "platform/glcontext.h"

namespace plat::gl {

struct FormatRequest {
  int32_t colorBits;
  int32_t depthBits;
  int32_t stencilBits;
  bool doubleBuffer;
  int32_t samples;
  bool operator==(const FormatRequest&) const = default;
};

// The index of a request (a new one for a request not seen before).
int32_t IndexOf(const FormatRequest& request);
// The request of an index; null for an unknown one.
const FormatRequest* RequestOf(int32_t format);

// The index for a ChoosePixelFormat request, 0 when it cannot be met (not a
// window format with OpenGL, not RGBA, or more than 32 colour, 32 depth or
// 8 stencil bits).
int32_t IndexForDescriptor(const PixelFormatDescriptor& pfd);

// Reads a multisample chooser's integer attributes over `base` into `want`.
// kUnknown: an attribute the chooser does not know (the call fails);
// kNothing: no window format can meet it (the call succeeds with no format);
// kRequest: `want` is the request to look for.
enum class MultisampleRead { kUnknown, kNothing, kRequest };
MultisampleRead ReadMultisampleRequest(const FormatRequest& base, const int32_t* intAttribs,
                                       uint32_t maxFormats, FormatRequest& want);

}  // namespace plat::gl

#endif
