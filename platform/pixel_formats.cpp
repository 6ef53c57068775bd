/*
 * Keeps a growing table of buffer-size requests and names each by its position plus one, which
 * leaves 0 free to mean no format. Descriptors and multisample attribute lists are checked and
 * reduced to a request; equal requests share one index, so callers can store a plain number and
 * get the sizes back later.
 */
#include "platform/pixel_formats.h"

#include <algorithm>
#include <vector>

namespace plat::gl {

namespace {

// Never freed: windows and contexts are torn down from static destructors.
std::vector<FormatRequest>& Requests() {
  // Being first in the table makes this request index 1: 32 colour, 24 depth and 8 stencil bits,
  // double buffered, no multisampling.
  static auto* requests = new std::vector<FormatRequest>{{32, 24, 8, true, 0}};
  return *requests;
}

}  // namespace

int32_t IndexOf(const FormatRequest& request) {
  auto& requests = Requests();
  auto it = std::find(requests.begin(), requests.end(), request);
  if (it != requests.end()) return static_cast<int32_t>(it - requests.begin()) + 1;
  requests.push_back(request);
  return static_cast<int32_t>(requests.size());
}

const FormatRequest* RequestOf(int32_t format) {
  auto& requests = Requests();
  if (format < 1 || static_cast<size_t>(format) > requests.size()) return nullptr;
  // The pointer leads into the vector, so it holds only until IndexOf next appends a request.
  return &requests[static_cast<size_t>(format) - 1];
}

int32_t IndexForDescriptor(const PixelFormatDescriptor& pfd) {
  const uint32_t needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if ((pfd.flags & needed) != needed || pfd.pixelType != PFD_TYPE_RGBA) return 0;
  if (pfd.colorBits > 32 || pfd.depthBits > 32 || pfd.stencilBits > 8) return 0;
  return IndexOf({pfd.colorBits, pfd.depthBits, pfd.stencilBits,
                  (pfd.flags & PFD_DOUBLEBUFFER) != 0, 0});
}

MultisampleRead ReadMultisampleRequest(const FormatRequest& base, const int32_t* intAttribs,
                                       uint32_t maxFormats, FormatRequest& want) {
  want = base;
  bool toWindow = true, withGl = true;
  int32_t sampleBuffers = 0;
  want.samples = 0;
  // Name and value pairs, ended by a zero name; a null list counts as empty. An unknown name wins
  // over an unmeetable one, since the latter is judged after the loop.
  for (const int32_t* a = intAttribs; a && a[0] != 0; a += 2) {
    switch (a[0]) {
      case WGL_DRAW_TO_WINDOW_ARB: toWindow = a[1] != 0; break;
      case WGL_SUPPORT_OPENGL_ARB: withGl = a[1] != 0; break;
      case WGL_DOUBLE_BUFFER_ARB: want.doubleBuffer = a[1] != 0; break;
      case WGL_SAMPLE_BUFFERS_ARB: sampleBuffers = a[1]; break;
      case WGL_SAMPLES_ARB: want.samples = a[1]; break;
      default: return MultisampleRead::kUnknown;
    }
  }
  if (!toWindow || !withGl || maxFormats < 1) return MultisampleRead::kNothing;
  // A sample count without sample buffers is dropped: buffers 0 with samples 4 becomes a plain
  // request.
  if (sampleBuffers <= 0) want.samples = 0;
  if (sampleBuffers > 0 && want.samples <= 0) return MultisampleRead::kNothing;
  return MultisampleRead::kRequest;
}

}  // namespace plat::gl
