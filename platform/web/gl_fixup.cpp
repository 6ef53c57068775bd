// The GL fix-up layer of the browser backend: desktop GL behaviour that
// Emscripten's legacy GL emulation (-sLEGACY_GL_EMULATION=1) lacks or gets
// wrong, filled in underneath the engine. See gl_fixup.h for the list.
//
// How the functions are taken over
// --------------------------------
// Every GL function of Emscripten's JS library is imported into the wasm
// module under its own name (glTexImage2D) and under an alias
// (emscripten_glTexImage2D). A C definition of the plain name satisfies the
// program's references, so the import of that name is never made; the alias
// stays importable, and this file calls it to reach the library's own version.
// Where the emulation hooks a function (glEnable, glActiveTexture,
// glShaderSource, glLinkProgram, glGetIntegerv, glGetString, ...), it
// reassigns both names before the wasm imports are bound, so the alias leads
// through the emulation's hook exactly as the plain name would have. (The
// one exception, glGetTexEnviv, is hooked under its plain name only; this
// file does not define it and calls it by that name.) No JS library of our
// own is needed, and programs get the fixes by linking the engine.
//
// emscripten_GetProcAddress knows nothing of these definitions: it hands out
// the aliases. FixupProcAddress answers first for every name defined here.
//
// Immediate mode is the layer's own: glBegin..glEnd collects whole vertices
// (position, texture coordinates, colour, normal) from the current state, and
// glEnd feeds them to the emulation's glBegin/glEnd one complete vertex at a
// time. The emulation itself lays out a begin/end block by the order of the
// first calls and breaks when a vertex has fewer attributes than the first
// (glColor once before three glVertex calls), and glNormal or glTexCoord
// outside glBegin write into its vertex buffer. Owning the calls also makes
// display lists a plain recording of the same operations.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/web/gl_fixup.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

// The library's own versions of the functions defined below.
extern "C" {
void emscripten_glBegin(GLenum mode);
void emscripten_glEnd(void);
void emscripten_glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void emscripten_glTexCoord2f(GLfloat s, GLfloat t);
void emscripten_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void emscripten_glNormal3f(GLfloat x, GLfloat y, GLfloat z);
void emscripten_glVertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z);
void emscripten_glEnable(GLenum cap);
void emscripten_glDisable(GLenum cap);
GLboolean emscripten_glIsEnabled(GLenum cap);
void emscripten_glActiveTexture(GLenum texture);
void emscripten_glMatrixMode(GLenum mode);
void emscripten_glLoadIdentity(void);
void emscripten_glLoadMatrixf(const GLfloat* m);
void emscripten_glMultMatrixf(const GLfloat* m);
void emscripten_glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void emscripten_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void emscripten_glScalef(GLfloat x, GLfloat y, GLfloat z);
void emscripten_glPushMatrix(void);
void emscripten_glPopMatrix(void);
void emscripten_glBindTexture(GLenum target, GLuint texture);
void emscripten_glDeleteTextures(GLsizei n, const GLuint* textures);
void emscripten_glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                             GLsizei height, GLint border, GLenum format, GLenum type,
                             const void* pixels);
void emscripten_glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                GLsizei width, GLsizei height, GLenum format, GLenum type,
                                const void* pixels);
void emscripten_glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x,
                                 GLint y, GLsizei width, GLsizei height, GLint border);
void emscripten_glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                    GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glTexParameteri(GLenum target, GLenum pname, GLint param);
void emscripten_glTexParameterf(GLenum target, GLenum pname, GLfloat param);
void emscripten_glGetTexParameteriv(GLenum target, GLenum pname, GLint* params);
void emscripten_glGetTexParameterfv(GLenum target, GLenum pname, GLfloat* params);
void emscripten_glGenerateMipmap(GLenum target);
void emscripten_glPixelStorei(GLenum pname, GLint param);
void emscripten_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                             GLenum type, void* pixels);
void emscripten_glHint(GLenum target, GLenum mode);
const GLubyte* emscripten_glGetString(GLenum name);
GLenum emscripten_glGetError(void);
void emscripten_glGetIntegerv(GLenum pname, GLint* params);
void emscripten_glGetFloatv(GLenum pname, GLfloat* params);
void emscripten_glGetBooleanv(GLenum pname, GLboolean* params);
void emscripten_glRenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width,
                                      GLsizei height);
GLuint emscripten_glCreateShader(GLenum type);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string,
                               const GLint* length);
void emscripten_glCompileShader(GLuint shader);
void emscripten_glDeleteShader(GLuint shader);
void emscripten_glAttachShader(GLuint program, GLuint shader);
void emscripten_glDetachShader(GLuint program, GLuint shader);
void emscripten_glLinkProgram(GLuint program);
GLint emscripten_glGetAttribLocation(GLuint program, const GLchar* name);
void emscripten_glGetBufferParameteriv(GLenum target, GLenum pname, GLint* params);
void emscripten_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
void emscripten_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void emscripten_glBindBuffer(GLenum target, GLuint buffer);
void emscripten_glDeleteBuffers(GLsizei n, const GLuint* buffers);
void emscripten_glCopyBufferSubData(GLenum readTarget, GLenum writeTarget, GLintptr readOffset,
                                    GLintptr writeOffset, GLsizeiptr size);
void emscripten_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void emscripten_glNormalPointer(GLenum type, GLsizei stride, const void* pointer);
void emscripten_glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void emscripten_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void emscripten_glClientActiveTexture(GLenum texture);
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void emscripten_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void emscripten_glDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count,
                                    GLenum type, const void* indices);
}

namespace {

// ---------------------------------------------------------------------------
// State

// Texture units whose enable flag and current coordinates are tracked.
constexpr int kUnits = 32;
constexpr int kMaxListNesting = 64;
constexpr size_t kMaxAttribDepth = 16;

// Enums named by value: extension enums whose names differ between headers.
constexpr GLenum kBgr = 0x80E0;
constexpr GLenum kBgra = 0x80E1;
constexpr GLenum kGenerateMipmap = 0x8191;
constexpr GLenum kGenerateMipmapHint = 0x8192;
constexpr GLenum kDerivativeHint = 0x8B8B;
constexpr GLenum kClampToBorder = 0x812D;
constexpr GLenum kDepthStencil = 0x84F9;
constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr GLenum kRgba4 = 0x8056;
constexpr GLenum kRgb565 = 0x8D62;
constexpr GLenum kUint8888 = 0x8035;
constexpr GLenum kUint8888Rev = 0x8367;

struct Vertex {
  float pos[4];
  float tex[4];
  float color[4];
  float normal[3];
};

enum class OpCode : uint8_t {
  Begin,
  End,
  Vertex,
  TexCoord,
  Color,
  Normal,
  Translate,
  Rotate,
  Scale,
  MultMatrix,
  LoadMatrix,
  LoadIdentity,
  PushMatrix,
  PopMatrix,
  MatrixMode,
  BindTexture,
  Enable,
  Disable,
  CallList,
  CallListOffset,  // a glCallLists entry: the list base is added when it runs
  PushAttrib,
  PopAttrib,
};

struct Op {
  OpCode code;
  GLenum e;   // mode, target, cap, unit, mask
  GLuint u;   // list name, texture name, index of a matrix
  float f[4];
};

struct DisplayList {
  std::vector<Op> ops;
  std::vector<std::array<float, 16>> matrices;
};

struct TexInfo {
  GLenum base = 0;  // the WebGL format the pixels are stored in
  bool intensity = false;
  GLsizei width = 0, height = 0;
  // What the program asked for; on WebGL 1 a non-power-of-two texture gets
  // clamped versions of these.
  GLint wrapS = GL_REPEAT, wrapT = GL_REPEAT, minFilter = GL_NEAREST_MIPMAP_LINEAR;
  bool autoMipmap = false;
};

struct ShaderInfo {
  GLenum type;
  uint32_t texCoordMask;  // gl_TexCoord[i] read by a fragment shader
  bool fogCoord;
};

// One glPushAttrib: the groups in `mask`, the rest unset.
struct AttribFrame {
  GLbitfield mask = 0;
  // GL_CURRENT_BIT
  float color[4], normal[3], tex[kUnits][4];
  // capabilities (one bit per kCaps entry) and GL_TEXTURE_2D per unit
  uint64_t caps = 0;
  uint32_t texture2D = 0;
  // GL_COLOR_BUFFER_BIT
  GLint alphaFunc, blend[4], blendEquation[2];
  GLfloat alphaRef, blendColor[4], clearColor[4];
  GLboolean colorMask[4];
  // GL_DEPTH_BUFFER_BIT
  GLint depthFunc;
  GLfloat depthClear;
  GLboolean depthMask;
  // GL_STENCIL_BUFFER_BIT: func, ref, value mask, fail, depth fail, pass,
  // write mask, clear value
  GLint stencil[8];
  // GL_TEXTURE_BIT
  GLint activeUnit, binding[kUnits], envMode[kUnits];
  // GL_VIEWPORT_BIT
  GLint viewport[4];
  GLfloat depthRange[2];
  // GL_SCISSOR_BIT
  GLint scissor[4];
  // GL_POLYGON_BIT
  GLint cullFace, frontFace;
  GLfloat polygonOffset[2];
  // GL_FOG_BIT: mode, density, start, end; colour
  GLfloat fog[4], fogColor[4];
  // GL_TRANSFORM_BIT
  GLint matrixMode;
  // GL_LIST_BIT
  GLuint listBase;
};

struct State {
  int webgl = 1;
  std::string extensions;
  GLenum error = GL_NO_ERROR;

  // Current vertex attributes, and the block between glBegin and glEnd.
  float color[4] = {1, 1, 1, 1};
  float normal[3] = {0, 0, 1};
  float tex[kUnits][4] = {};
  bool inBegin = false;
  GLenum mode = 0;
  std::vector<Vertex> vertices;
  bool colorChanged = false, normalChanged = false;

  // Texture units.
  GLuint unit = 0;
  GLuint highestUnit = 0;
  uint32_t texture2D = 0;  // GL_TEXTURE_2D enabled, one bit per unit

  // Display lists. Names reserved by glGenLists map to null until compiled.
  std::map<GLuint, std::shared_ptr<const DisplayList>> lists;
  GLuint compiling = 0;
  GLenum compileMode = GL_COMPILE;
  DisplayList recording;
  GLuint listBase = 0;
  int nesting = 0;

  std::vector<AttribFrame> attribs;
  std::unordered_map<GLuint, TexInfo> textures;
  std::unordered_map<GLuint, ShaderInfo> shaders;
  std::unordered_map<GLuint, std::vector<GLuint>> programShaders;
  std::unordered_map<GLuint, bool> programTakesColor;
  // Buffers mapped by glMapBuffer: their contents while mapped.
  std::unordered_map<GLuint, std::pair<std::vector<uint8_t>, GLenum>> mapped;

  // Every buffer object's contents, as the program gave them.
  std::unordered_map<GLuint, std::vector<uint8_t>> buffers;
  // The array buffer bound when each client array's pointer was set, by the
  // emulation's numbering of the arrays.
  std::vector<GLuint> arraySource;
  // A draw the layer lays out itself: its vertices in order, and a piece of
  // them interleaved.
  std::vector<uint32_t> drawOrder;
  std::vector<uint8_t> interleaved;
};

State& S() {
  static State state;
  return state;
}

void ResetState() {
  State& s = S();
  s = State();
  for (auto& t : s.tex) t[3] = 1;
}

void SetError(GLenum error) {
  if (S().error == GL_NO_ERROR) S().error = error;
}

bool Pow2(GLsizei v) { return v > 0 && (v & (v - 1)) == 0; }

GLsizei FloorPow2(GLsizei v) {
  GLsizei p = 1;
  while (p * 2 <= v) p *= 2;
  return p;
}

size_t Align(size_t bytes, GLint alignment) {
  const size_t a = alignment > 0 ? size_t(alignment) : 1;
  return (bytes + a - 1) / a * a;
}

GLint GetInt(GLenum pname) {
  GLint v = 0;
  emscripten_glGetIntegerv(pname, &v);
  return v;
}

// ---------------------------------------------------------------------------
// Pixel formats

// Where each of R, G, B, A sits within a client pixel of unsigned bytes, -1
// when the format has none; luminance formats carry L in the R slot.
struct Layout {
  bool known = false;
  int comps = 0;
  bool luminance = false;
  int8_t at[4] = {-1, -1, -1, -1};
};

Layout ClientLayout(GLenum format, GLenum type) {
  Layout l;
  auto set = [&l](int comps, int r, int g, int b, int a) {
    l.known = true;
    l.comps = comps;
    l.at[0] = int8_t(r);
    l.at[1] = int8_t(g);
    l.at[2] = int8_t(b);
    l.at[3] = int8_t(a);
  };
  switch (format) {
    case GL_RGBA: set(4, 0, 1, 2, 3); break;
    case kBgra: set(4, 2, 1, 0, 3); break;
    case GL_RGB: set(3, 0, 1, 2, -1); break;
    case kBgr: set(3, 2, 1, 0, -1); break;
    case GL_RED: set(1, 0, -1, -1, -1); break;
    case GL_GREEN: set(1, -1, 0, -1, -1); break;
    case GL_BLUE: set(1, -1, -1, 0, -1); break;
    case GL_ALPHA: set(1, -1, -1, -1, 0); break;
    case GL_LUMINANCE: set(1, 0, -1, -1, -1); l.luminance = true; break;
    case GL_LUMINANCE_ALPHA: set(2, 0, -1, -1, 1); l.luminance = true; break;
    default: return Layout();
  }
  // Packed 8-bit channels: _REV is the byte order of the format on a little
  // endian machine, the plain one is reversed.
  if (type == kUint8888 && l.comps == 4) {
    for (int8_t& a : l.at) a = int8_t(3 - a);
  } else if (type != GL_UNSIGNED_BYTE && !(type == kUint8888Rev && l.comps == 4)) {
    return Layout();
  }
  return l;
}

// What a texture of a desktop internal format is stored as in WebGL, which
// takes only unsized formats equal to the client format. Intensity becomes
// luminance-alpha with the value in both.
struct Storage {
  bool known = false;
  GLenum base = 0;
  bool intensity = false;
};

Storage StorageFor(GLint internal) {
  Storage s;
  s.known = true;
  switch (internal) {
    case GL_ALPHA: case GL_ALPHA4: case GL_ALPHA8: case GL_ALPHA12: case GL_ALPHA16:
    case GL_COMPRESSED_ALPHA:
      s.base = GL_ALPHA;
      break;
    case 1: case GL_LUMINANCE: case GL_LUMINANCE4: case GL_LUMINANCE8: case GL_LUMINANCE12:
    case GL_LUMINANCE16: case GL_COMPRESSED_LUMINANCE:
      s.base = GL_LUMINANCE;
      break;
    case 2: case GL_LUMINANCE_ALPHA: case GL_LUMINANCE4_ALPHA4: case GL_LUMINANCE6_ALPHA2:
    case GL_LUMINANCE8_ALPHA8: case GL_LUMINANCE12_ALPHA4: case GL_LUMINANCE12_ALPHA12:
    case GL_LUMINANCE16_ALPHA16: case GL_COMPRESSED_LUMINANCE_ALPHA:
      s.base = GL_LUMINANCE_ALPHA;
      break;
    case GL_INTENSITY: case GL_INTENSITY4: case GL_INTENSITY8: case GL_INTENSITY12:
    case GL_INTENSITY16: case GL_COMPRESSED_INTENSITY:
      s.base = GL_LUMINANCE_ALPHA;
      s.intensity = true;
      break;
    case 3: case GL_RGB: case GL_R3_G3_B2: case GL_RGB4: case GL_RGB5: case GL_RGB8:
    case GL_RGB10: case GL_RGB12: case GL_RGB16: case GL_COMPRESSED_RGB: case kBgr:
      s.base = GL_RGB;
      break;
    case 4: case GL_RGBA: case GL_RGBA2: case GL_RGBA4: case GL_RGB5_A1: case GL_RGBA8:
    case GL_RGB10_A2: case GL_RGBA12: case GL_RGBA16: case GL_COMPRESSED_RGBA: case kBgra:
      s.base = GL_RGBA;
      break;
    default:
      return Storage();
  }
  return s;
}

int Components(GLenum base) {
  switch (base) {
    case GL_RGBA: return 4;
    case GL_RGB: return 3;
    case GL_LUMINANCE_ALPHA: return 2;
    default: return 1;
  }
}

// Client pixels (rows aligned to `alignment`) to tightly packed pixels of the
// storage format, by way of RGBA as desktop GL converts: luminance fills R, G
// and B; a missing alpha is 1; luminance is taken from R.
std::vector<uint8_t> ToStorage(const Layout& src, const void* pixels, GLsizei width,
                               GLsizei height, GLint alignment, const Storage& dst) {
  const int outComps = Components(dst.base);
  std::vector<uint8_t> out(size_t(width) * size_t(height) * size_t(outComps));
  const size_t stride = Align(size_t(width) * size_t(src.comps), alignment);
  uint8_t* o = out.data();
  for (GLsizei y = 0; y < height; ++y) {
    const uint8_t* p = static_cast<const uint8_t*>(pixels) + size_t(y) * stride;
    for (GLsizei x = 0; x < width; ++x, p += src.comps) {
      uint8_t c[4];
      for (int i = 0; i < 3; ++i) c[i] = src.at[i] >= 0 ? p[src.at[i]] : 0;
      if (src.luminance) c[1] = c[2] = c[0];
      c[3] = src.at[3] >= 0 ? p[src.at[3]] : 255;
      switch (dst.base) {
        case GL_RGBA: *o++ = c[0]; *o++ = c[1]; *o++ = c[2]; *o++ = c[3]; break;
        case GL_RGB: *o++ = c[0]; *o++ = c[1]; *o++ = c[2]; break;
        case GL_LUMINANCE_ALPHA: *o++ = c[0]; *o++ = dst.intensity ? c[0] : c[3]; break;
        case GL_LUMINANCE: *o++ = c[0]; break;
        default: *o++ = c[3]; break;  // GL_ALPHA
      }
    }
  }
  return out;
}

// Area-weighted resampling of a tightly packed image, one axis at a time:
// each output pixel averages the input it covers, partial pixels by their
// covered share. A downscale by a whole factor is a plain box filter.
std::vector<uint8_t> Scale(const std::vector<uint8_t>& src, int comps, GLsizei sw, GLsizei sh,
                           GLsizei dw, GLsizei dh) {
  auto axis = [comps](const float* in, int inCount, size_t inStep, float* out, int outCount,
                      size_t outStep, int lines, size_t inLine, size_t outLine) {
    const double ratio = double(inCount) / outCount;
    for (int o = 0; o < outCount; ++o) {
      const double lo = o * ratio, hi = (o + 1) * ratio;
      for (int line = 0; line < lines; ++line) {
        for (int c = 0; c < comps; ++c) {
          double sum = 0;
          for (int i = int(lo); i < inCount && i < hi; ++i) {
            const double w = std::min<double>(hi, i + 1) - std::max<double>(lo, i);
            sum += w * in[line * inLine + i * inStep + c];
          }
          out[line * outLine + o * outStep + c] = float(sum / ratio);
        }
      }
    }
  };
  std::vector<float> in(src.begin(), src.end());
  std::vector<float> mid(size_t(dw) * size_t(sh) * size_t(comps));
  std::vector<float> fin(size_t(dw) * size_t(dh) * size_t(comps));
  // Along x: lines are rows. Along y: lines are columns.
  axis(in.data(), sw, comps, mid.data(), dw, comps, sh, size_t(sw) * comps, size_t(dw) * comps);
  axis(mid.data(), sh, size_t(dw) * comps, fin.data(), dh, size_t(dw) * comps, dw, comps, comps);
  std::vector<uint8_t> out(fin.size());
  for (size_t i = 0; i < fin.size(); ++i)
    out[i] = uint8_t(std::clamp(std::lround(fin[i]), 0L, 255L));
  return out;
}

// The next mipmap level: each pixel the rounded mean of the 2x2 block above
// it (2x1 or 1x2 once a side is down to 1).
std::vector<uint8_t> HalveBox(const std::vector<uint8_t>& src, int comps, GLsizei w, GLsizei h) {
  const GLsizei nw = std::max<GLsizei>(1, w / 2), nh = std::max<GLsizei>(1, h / 2);
  const int sx = w > 1 ? 2 : 1, sy = h > 1 ? 2 : 1, n = sx * sy;
  std::vector<uint8_t> out(size_t(nw) * size_t(nh) * size_t(comps));
  for (GLsizei y = 0; y < nh; ++y)
    for (GLsizei x = 0; x < nw; ++x)
      for (int c = 0; c < comps; ++c) {
        int sum = 0;
        for (int dy = 0; dy < sy; ++dy)
          for (int dx = 0; dx < sx; ++dx)
            sum += src[(size_t(y * sy + dy) * w + size_t(x * sx + dx)) * comps + c];
        out[(size_t(y) * nw + x) * comps + c] = uint8_t((sum + n / 2) / n);
      }
  return out;
}

// ---------------------------------------------------------------------------
// Textures

GLuint Bound2D() { return GLuint(GetInt(GL_TEXTURE_BINDING_2D)); }

// Sets the bound texture's wrap modes and minifying filter: what the program
// asked for, or on WebGL 1 for a non-power-of-two texture the clamped,
// mipmap-free versions, without which such a texture samples as black.
void ApplyTexParams(const TexInfo& t) {
  const bool clamp = S().webgl == 1 && t.width > 0 && (!Pow2(t.width) || !Pow2(t.height));
  GLint minFilter = t.minFilter;
  if (clamp && minFilter != GL_NEAREST && minFilter != GL_LINEAR)
    minFilter = (minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_NEAREST_MIPMAP_LINEAR)
                    ? GL_NEAREST
                    : GL_LINEAR;
  emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clamp ? GL_CLAMP_TO_EDGE : t.wrapS);
  emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clamp ? GL_CLAMP_TO_EDGE : t.wrapT);
  emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

// Records a new level 0 of the bound 2D texture.
void NoteLevel0(GLenum base, bool intensity, GLsizei width, GLsizei height) {
  TexInfo& t = S().textures[Bound2D()];
  const bool resized = t.width != width || t.height != height;
  t.base = base;
  t.intensity = intensity;
  t.width = width;
  t.height = height;
  if (resized && S().webgl == 1) ApplyTexParams(t);
}

// GL_GENERATE_MIPMAP: rebuild the chain after level 0 changed.
void AutoMipmap(GLenum target, GLint level) {
  if (target != GL_TEXTURE_2D || level != 0) return;
  auto it = S().textures.find(Bound2D());
  if (it == S().textures.end() || !it->second.autoMipmap) return;
  const TexInfo& t = it->second;
  if (S().webgl >= 2 || (Pow2(t.width) && Pow2(t.height))) emscripten_glGenerateMipmap(target);
}

// WebGL 1 has no levels above 0 for a non-power-of-two texture, and samples
// only level 0 once its filter is clamped: such uploads are dropped.
bool SkipLevel(GLenum target, GLint level) {
  if (S().webgl >= 2 || target != GL_TEXTURE_2D || level == 0) return false;
  auto it = S().textures.find(Bound2D());
  return it != S().textures.end() && it->second.width > 0 &&
         (!Pow2(it->second.width) || !Pow2(it->second.height));
}

void UploadTight(GLenum target, GLint level, GLenum base, GLsizei w, GLsizei h,
                 const void* data, bool sub, GLint x = 0, GLint y = 0) {
  const GLint alignment = GetInt(GL_UNPACK_ALIGNMENT);
  emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (sub)
    emscripten_glTexSubImage2D(target, level, x, y, w, h, base, GL_UNSIGNED_BYTE, data);
  else
    emscripten_glTexImage2D(target, level, GLint(base), w, h, 0, base, GL_UNSIGNED_BYTE, data);
  emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

// Whether client pixels can go to WebGL as they are.
bool Direct(GLenum format, GLenum type, const Storage& st) {
  return format == st.base && !st.intensity &&
         (type == GL_UNSIGNED_BYTE || (type == kUint8888Rev && format == GL_RGBA));
}

GLenum DepthFormat(GLint internal) {
  switch (internal) {
    case GL_DEPTH_COMPONENT: case GL_DEPTH_COMPONENT16: case GL_DEPTH_COMPONENT24:
    case GL_DEPTH_COMPONENT32:
      return GL_DEPTH_COMPONENT;
    case kDepthStencil: case kDepth24Stencil8:
      return kDepthStencil;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Immediate mode

void ExecColor(float r, float g, float b, float a) {
  State& s = S();
  s.color[0] = r, s.color[1] = g, s.color[2] = b, s.color[3] = a;
  if (s.inBegin)
    s.colorChanged = true;
  else
    emscripten_glColor4f(r, g, b, a);  // for arrays drawn without colours
}

// The emulation's lighting shaders read the normal from attribute 1; with no
// normal array that attribute's constant value is what they see.
void ApplyNormalToArrays() {
  const State& s = S();
  emscripten_glVertexAttrib3f(1, s.normal[0], s.normal[1], s.normal[2]);
}

void ExecNormal(float x, float y, float z) {
  State& s = S();
  s.normal[0] = x, s.normal[1] = y, s.normal[2] = z;
  if (s.inBegin)
    s.normalChanged = true;
  else
    ApplyNormalToArrays();
}

void ExecTexCoord(GLuint unit, float a, float b, float c, float d) {
  if (unit >= kUnits) return;
  float* t = S().tex[unit];
  t[0] = a, t[1] = b, t[2] = c, t[3] = d;
}

void ExecVertex(float x, float y, float z, float w) {
  State& s = S();
  if (!s.inBegin) return;
  Vertex v;
  v.pos[0] = x, v.pos[1] = y, v.pos[2] = z, v.pos[3] = w;
  std::memcpy(v.tex, s.tex[0], sizeof v.tex);
  std::memcpy(v.color, s.color, sizeof v.color);
  std::memcpy(v.normal, s.normal, sizeof v.normal);
  s.vertices.push_back(v);
}

void ExecBegin(GLenum mode) {
  State& s = S();
  if (s.inBegin) return SetError(GL_INVALID_OPERATION);
  if (mode > GL_POLYGON) return SetError(GL_INVALID_ENUM);
  s.inBegin = true;
  s.mode = mode;
  s.vertices.clear();
  s.colorChanged = s.normalChanged = false;
}

// A program of the application whose vertex shader has no gl_Color makes the
// emulation point a missing attribute at the colours of a begin/end block;
// colours are sent only where they are read.
bool SendColors() {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);  // 0 for the emulation's own
  if (program <= 0) return true;
  auto [it, added] = S().programTakesColor.try_emplace(GLuint(program), false);
  if (added) it->second = emscripten_glGetAttribLocation(GLuint(program), "a_color") >= 0;
  return it->second;
}

// Per draw, the emulation takes at most 65536 vertices (16-bit indices) in
// a 2 MB buffer; larger blocks go in pieces of at most this many, a multiple
// of 2, 3 and 4 so that lines, triangles and quads split whole.
constexpr size_t kPiece = 16380;

// The first n vertices of `mode` trimmed to whole primitives, with quad
// strips and polygons named as the emulation's triangle strips and fans,
// which have the same vertex order.
size_t WholePrimitives(GLenum& mode, size_t n) {
  switch (mode) {
    case GL_LINES: return n - n % 2;
    case GL_TRIANGLES: return n - n % 3;
    case GL_QUADS: return n - n % 4;
    case GL_LINE_STRIP: case GL_LINE_LOOP: return n < 2 ? 0 : n;
    case GL_TRIANGLE_STRIP: case GL_TRIANGLE_FAN: return n < 3 ? 0 : n;
    case GL_QUAD_STRIP: mode = GL_TRIANGLE_STRIP; return n < 4 ? 0 : n - n % 2;
    case GL_POLYGON: mode = GL_TRIANGLE_FAN; return n < 3 ? 0 : n;
    default: return n;
  }
}

// Draws n vertices of whole primitives in pieces of at most `piece` (a
// multiple of 12) by draw(mode, first, end, withFirstVertex): the vertices
// [first, end), after vertex 0 when withFirstVertex.
template <class Draw>
void InPieces(GLenum mode, size_t n, size_t piece, Draw draw) {
  if (n <= piece) return draw(mode, 0, n, false);
  switch (mode) {
    case GL_LINE_STRIP:  // pieces share their end vertex
    case GL_LINE_LOOP:
      for (size_t i = 0; i + 1 < n; i += piece - 1)
        draw(GL_LINE_STRIP, i, std::min(n, i + piece), false);
      if (mode == GL_LINE_LOOP) draw(GL_LINES, n - 1, n, true);  // the closing line
      break;
    case GL_TRIANGLE_STRIP:  // two shared, and an even start keeps the winding
      for (size_t i = 0; i + 2 < n; i += piece - 2) draw(mode, i, std::min(n, i + piece), false);
      break;
    case GL_TRIANGLE_FAN:  // each piece starts again from the centre
      for (size_t i = 1; i + 1 < n; i += piece - 2)
        draw(mode, i, std::min(n, i + piece - 1), true);
      break;
    default:
      for (size_t i = 0; i < n; i += piece) draw(mode, i, std::min(n, i + piece), false);
      break;
  }
}

// The emulation draws a begin/end block, as its arrays from client memory,
// only while no array buffer is bound; with one bound it reads the buffer.
template <class F>
void WithoutArrayBuffer(F f) {
  const GLuint bound = GLuint(GetInt(GL_ARRAY_BUFFER_BINDING));
  if (bound) emscripten_glBindBuffer(GL_ARRAY_BUFFER, 0);
  f();
  if (bound) emscripten_glBindBuffer(GL_ARRAY_BUFFER, bound);
}

void EmitVertices(GLenum mode, const std::vector<Vertex>& v, size_t first, size_t end,
                  bool withFirstVertex, bool colors) {
  emscripten_glBegin(mode);
  auto put = [colors](const Vertex& x) {
    emscripten_glTexCoord2f(x.tex[0], x.tex[1]);
    if (colors) emscripten_glColor4f(x.color[0], x.color[1], x.color[2], x.color[3]);
    emscripten_glNormal3f(x.normal[0], x.normal[1], x.normal[2]);
    emscripten_glVertex4f(x.pos[0], x.pos[1], x.pos[2], x.pos[3]);
  };
  if (withFirstVertex) put(v[0]);
  for (size_t i = first; i < end; ++i) put(v[i]);
  emscripten_glEnd();
}

void Submit() {
  State& s = S();
  GLenum mode = s.mode;
  const size_t n = WholePrimitives(mode, s.vertices.size());
  if (n == 0) return;
  const bool colors = SendColors();
  WithoutArrayBuffer([&] {
    InPieces(mode, n, kPiece, [&](GLenum m, size_t first, size_t end, bool withFirstVertex) {
      EmitVertices(m, s.vertices, first, end, withFirstVertex, colors);
    });
  });
}

void ExecEnd() {
  State& s = S();
  if (!s.inBegin) return SetError(GL_INVALID_OPERATION);
  s.inBegin = false;
  Submit();
  s.vertices.clear();
  // The last colour and normal of the block are current afterwards.
  if (s.colorChanged) emscripten_glColor4f(s.color[0], s.color[1], s.color[2], s.color[3]);
  if (s.normalChanged) ApplyNormalToArrays();
}

// ---------------------------------------------------------------------------
// Enables, texture units, matrices

void ExecEnable(GLenum cap, bool on) {
  State& s = S();
  if (cap == GL_TEXTURE_2D && s.unit < kUnits) {
    if (on)
      s.texture2D |= 1u << s.unit;
    else
      s.texture2D &= ~(1u << s.unit);
  }
  if (on)
    emscripten_glEnable(cap);
  else
    emscripten_glDisable(cap);
}

bool IsEnabled(GLenum cap) {
  const State& s = S();
  // The emulation keeps GL_TEXTURE_2D to itself and always answers false.
  if (cap == GL_TEXTURE_2D) return s.unit < kUnits && (s.texture2D >> s.unit & 1u);
  return emscripten_glIsEnabled(cap) != 0;
}

void ExecActiveTexture(GLenum texture) {
  State& s = S();
  s.unit = texture - GL_TEXTURE0;
  s.highestUnit = std::max(s.highestUnit, std::min<GLuint>(s.unit, kUnits - 1));
  emscripten_glActiveTexture(texture);
}

void ExecPushAttrib(GLbitfield mask);
void ExecPopAttrib();
void ExecCallList(GLuint name);

// ---------------------------------------------------------------------------
// Display lists

// Between glNewList and glEndList the calls of this file that have an
// OpCode are recorded: immediate mode, matrices, glEnable/glDisable,
// glBindTexture, glCallList(s) and glPush/PopAttrib. Any other GL call made
// then runs at once, as outside a list (desktop GL would record most of
// them too); the engine's lists hold only recorded calls.
//
// True when the call was recorded and must not also run now (GL_COMPILE).
bool Recorded(const Op& op) {
  State& s = S();
  if (!s.compiling) return false;
  s.recording.ops.push_back(op);
  return s.compileMode == GL_COMPILE;
}

bool RecordedMatrix(OpCode code, const float* m) {
  State& s = S();
  if (!s.compiling) return false;
  std::array<float, 16> copy;
  std::copy(m, m + 16, copy.begin());
  s.recording.matrices.push_back(copy);
  s.recording.ops.push_back(Op{code, 0, GLuint(s.recording.matrices.size() - 1), {}});
  return s.compileMode == GL_COMPILE;
}

void Replay(const DisplayList& list) {
  for (const Op& op : list.ops) {
    const float* f = op.f;
    switch (op.code) {
      case OpCode::Begin: ExecBegin(op.e); break;
      case OpCode::End: ExecEnd(); break;
      case OpCode::Vertex: ExecVertex(f[0], f[1], f[2], f[3]); break;
      case OpCode::TexCoord: ExecTexCoord(op.e, f[0], f[1], f[2], f[3]); break;
      case OpCode::Color: ExecColor(f[0], f[1], f[2], f[3]); break;
      case OpCode::Normal: ExecNormal(f[0], f[1], f[2]); break;
      case OpCode::Translate: emscripten_glTranslatef(f[0], f[1], f[2]); break;
      case OpCode::Rotate: emscripten_glRotatef(f[0], f[1], f[2], f[3]); break;
      case OpCode::Scale: emscripten_glScalef(f[0], f[1], f[2]); break;
      case OpCode::MultMatrix: emscripten_glMultMatrixf(list.matrices[op.u].data()); break;
      case OpCode::LoadMatrix: emscripten_glLoadMatrixf(list.matrices[op.u].data()); break;
      case OpCode::LoadIdentity: emscripten_glLoadIdentity(); break;
      case OpCode::PushMatrix: emscripten_glPushMatrix(); break;
      case OpCode::PopMatrix: emscripten_glPopMatrix(); break;
      case OpCode::MatrixMode: emscripten_glMatrixMode(op.e); break;
      case OpCode::BindTexture: emscripten_glBindTexture(op.e, op.u); break;
      case OpCode::Enable: ExecEnable(op.e, true); break;
      case OpCode::Disable: ExecEnable(op.e, false); break;
      case OpCode::CallList: ExecCallList(op.u); break;
      case OpCode::CallListOffset: ExecCallList(S().listBase + op.u); break;
      case OpCode::PushAttrib: ExecPushAttrib(op.e); break;
      case OpCode::PopAttrib: ExecPopAttrib(); break;
    }
  }
}

void ExecCallList(GLuint name) {
  State& s = S();
  if (s.nesting >= kMaxListNesting) return;
  auto it = s.lists.find(name);
  if (it == s.lists.end() || !it->second) return;
  // Held while it runs: a list may delete itself.
  std::shared_ptr<const DisplayList> list = it->second;
  ++s.nesting;
  Replay(*list);
  --s.nesting;
}

// The n-th list offset of a glCallLists array.
GLuint ListOffset(GLenum type, const void* lists, GLsizei i) {
  const auto* b = static_cast<const uint8_t*>(lists);
  switch (type) {
    case GL_BYTE: return GLuint(int32_t(static_cast<const GLbyte*>(lists)[i]));
    case GL_UNSIGNED_BYTE: return b[i];
    case GL_SHORT: return GLuint(int32_t(static_cast<const GLshort*>(lists)[i]));
    case GL_UNSIGNED_SHORT: return static_cast<const GLushort*>(lists)[i];
    case GL_INT: return GLuint(static_cast<const GLint*>(lists)[i]);
    case GL_UNSIGNED_INT: return static_cast<const GLuint*>(lists)[i];
    case GL_FLOAT: return GLuint(static_cast<const GLfloat*>(lists)[i]);
    case GL_2_BYTES: return GLuint(b[2 * i]) << 8 | b[2 * i + 1];
    case GL_3_BYTES: return GLuint(b[3 * i]) << 16 | GLuint(b[3 * i + 1]) << 8 | b[3 * i + 2];
    case GL_4_BYTES:
      return GLuint(b[4 * i]) << 24 | GLuint(b[4 * i + 1]) << 16 | GLuint(b[4 * i + 2]) << 8 |
             b[4 * i + 3];
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Attribute stack

// Capabilities saved by glPushAttrib, with the groups that include them.
struct CapGroup {
  GLenum cap;
  GLbitfield groups;
};

constexpr CapGroup kCaps[] = {
    {GL_ALPHA_TEST, GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT},
    {GL_BLEND, GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT},
    {GL_DITHER, GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT},
    {GL_DEPTH_TEST, GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT},
    {GL_STENCIL_TEST, GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT},
    {GL_SCISSOR_TEST, GL_ENABLE_BIT | GL_SCISSOR_BIT},
    {GL_CULL_FACE, GL_ENABLE_BIT | GL_POLYGON_BIT},
    {GL_POLYGON_OFFSET_FILL, GL_ENABLE_BIT | GL_POLYGON_BIT},
    {GL_FOG, GL_ENABLE_BIT | GL_FOG_BIT},
    {GL_LIGHTING, GL_ENABLE_BIT | GL_LIGHTING_BIT},
    {GL_LIGHT0, GL_ENABLE_BIT | GL_LIGHTING_BIT},
    {GL_LIGHT1, GL_ENABLE_BIT | GL_LIGHTING_BIT},
    {GL_LIGHT2, GL_ENABLE_BIT | GL_LIGHTING_BIT},
    {GL_LIGHT3, GL_ENABLE_BIT | GL_LIGHTING_BIT},
    {GL_LIGHT4, GL_ENABLE_BIT | GL_LIGHTING_BIT},
    {GL_LIGHT5, GL_ENABLE_BIT | GL_LIGHTING_BIT},
    {GL_LIGHT6, GL_ENABLE_BIT | GL_LIGHTING_BIT},
    {GL_LIGHT7, GL_ENABLE_BIT | GL_LIGHTING_BIT},
    {GL_CLIP_PLANE0, GL_ENABLE_BIT | GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE1, GL_ENABLE_BIT | GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE2, GL_ENABLE_BIT | GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE3, GL_ENABLE_BIT | GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE4, GL_ENABLE_BIT | GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE5, GL_ENABLE_BIT | GL_TRANSFORM_BIT},
    {GL_SAMPLE_ALPHA_TO_COVERAGE, GL_ENABLE_BIT | GL_MULTISAMPLE_BIT},
    {GL_SAMPLE_COVERAGE, GL_ENABLE_BIT | GL_MULTISAMPLE_BIT},
};
static_assert(std::size(kCaps) <= 64);


// Runs `f` with each texture unit in use active, then the current one again.
template <class F>
void ForEachUnit(F f) {
  const State& s = S();
  const GLuint current = s.unit;
  for (GLuint u = 0; u <= s.highestUnit; ++u) {
    emscripten_glActiveTexture(GL_TEXTURE0 + u);
    f(u);
  }
  emscripten_glActiveTexture(GL_TEXTURE0 + current);
}

void ExecPushAttrib(GLbitfield mask) {
  State& s = S();
  if (s.attribs.size() >= kMaxAttribDepth) return SetError(GL_STACK_OVERFLOW);
  AttribFrame a;
  a.mask = mask;
  if (mask & GL_CURRENT_BIT) {
    std::memcpy(a.color, s.color, sizeof a.color);
    std::memcpy(a.normal, s.normal, sizeof a.normal);
    std::memcpy(a.tex, s.tex, sizeof a.tex);
  }
  for (size_t i = 0; i < std::size(kCaps); ++i)
    if ((mask & kCaps[i].groups) && IsEnabled(kCaps[i].cap)) a.caps |= uint64_t(1) << i;
  if (mask & (GL_ENABLE_BIT | GL_TEXTURE_BIT)) a.texture2D = s.texture2D;
  if (mask & GL_COLOR_BUFFER_BIT) {
    a.alphaFunc = GetInt(GL_ALPHA_TEST_FUNC);
    emscripten_glGetFloatv(GL_ALPHA_TEST_REF, &a.alphaRef);
    a.blend[0] = GetInt(GL_BLEND_SRC_RGB);
    a.blend[1] = GetInt(GL_BLEND_DST_RGB);
    a.blend[2] = GetInt(GL_BLEND_SRC_ALPHA);
    a.blend[3] = GetInt(GL_BLEND_DST_ALPHA);
    a.blendEquation[0] = GetInt(GL_BLEND_EQUATION_RGB);
    a.blendEquation[1] = GetInt(GL_BLEND_EQUATION_ALPHA);
    emscripten_glGetFloatv(GL_BLEND_COLOR, a.blendColor);
    emscripten_glGetFloatv(GL_COLOR_CLEAR_VALUE, a.clearColor);
    emscripten_glGetBooleanv(GL_COLOR_WRITEMASK, a.colorMask);
  }
  if (mask & GL_DEPTH_BUFFER_BIT) {
    a.depthFunc = GetInt(GL_DEPTH_FUNC);
    emscripten_glGetFloatv(GL_DEPTH_CLEAR_VALUE, &a.depthClear);
    emscripten_glGetBooleanv(GL_DEPTH_WRITEMASK, &a.depthMask);
  }
  if (mask & GL_STENCIL_BUFFER_BIT) {
    const GLenum names[8] = {GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK,
                             GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL,
                             GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_WRITEMASK,
                             GL_STENCIL_CLEAR_VALUE};
    for (int i = 0; i < 8; ++i) a.stencil[i] = GetInt(names[i]);
  }
  if (mask & GL_TEXTURE_BIT) {
    a.activeUnit = GLint(s.unit);
    ForEachUnit([&a](GLuint u) {
      a.binding[u] = GetInt(GL_TEXTURE_BINDING_2D);
      a.envMode[u] = GL_MODULATE;
      glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &a.envMode[u]);
    });
  }
  if (mask & GL_VIEWPORT_BIT) {
    emscripten_glGetIntegerv(GL_VIEWPORT, a.viewport);
    emscripten_glGetFloatv(GL_DEPTH_RANGE, a.depthRange);
  }
  if (mask & GL_SCISSOR_BIT) emscripten_glGetIntegerv(GL_SCISSOR_BOX, a.scissor);
  if (mask & GL_POLYGON_BIT) {
    a.cullFace = GetInt(GL_CULL_FACE_MODE);
    a.frontFace = GetInt(GL_FRONT_FACE);
    emscripten_glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &a.polygonOffset[0]);
    emscripten_glGetFloatv(GL_POLYGON_OFFSET_UNITS, &a.polygonOffset[1]);
  }
  if (mask & GL_FOG_BIT) {
    const GLenum names[4] = {GL_FOG_MODE, GL_FOG_DENSITY, GL_FOG_START, GL_FOG_END};
    for (int i = 0; i < 4; ++i) emscripten_glGetFloatv(names[i], &a.fog[i]);
    emscripten_glGetFloatv(GL_FOG_COLOR, a.fogColor);
  }
  if (mask & GL_TRANSFORM_BIT) a.matrixMode = GetInt(GL_MATRIX_MODE);
  if (mask & GL_LIST_BIT) a.listBase = s.listBase;
  s.attribs.push_back(a);
}

void ExecPopAttrib() {
  State& s = S();
  if (s.attribs.empty()) return SetError(GL_STACK_UNDERFLOW);
  const AttribFrame a = s.attribs.back();
  s.attribs.pop_back();
  const GLbitfield mask = a.mask;
  if (mask & GL_CURRENT_BIT) {
    std::memcpy(s.tex, a.tex, sizeof a.tex);
    std::memcpy(s.normal, a.normal, sizeof a.normal);
    ApplyNormalToArrays();
    ExecColor(a.color[0], a.color[1], a.color[2], a.color[3]);
  }
  for (size_t i = 0; i < std::size(kCaps); ++i)
    if (mask & kCaps[i].groups) {
      const bool on = (a.caps >> i) & 1;
      if (on != IsEnabled(kCaps[i].cap)) ExecEnable(kCaps[i].cap, on);
    }
  if (mask & GL_COLOR_BUFFER_BIT) {
    glAlphaFunc(GLenum(a.alphaFunc), a.alphaRef);
    glBlendFuncSeparate(a.blend[0], a.blend[1], a.blend[2], a.blend[3]);
    glBlendEquationSeparate(a.blendEquation[0], a.blendEquation[1]);
    glBlendColor(a.blendColor[0], a.blendColor[1], a.blendColor[2], a.blendColor[3]);
    glClearColor(a.clearColor[0], a.clearColor[1], a.clearColor[2], a.clearColor[3]);
    glColorMask(a.colorMask[0], a.colorMask[1], a.colorMask[2], a.colorMask[3]);
  }
  if (mask & GL_DEPTH_BUFFER_BIT) {
    glDepthFunc(GLenum(a.depthFunc));
    glClearDepth(a.depthClear);
    glDepthMask(a.depthMask);
  }
  if (mask & GL_STENCIL_BUFFER_BIT) {
    glStencilFunc(GLenum(a.stencil[0]), a.stencil[1], GLuint(a.stencil[2]));
    glStencilOp(GLenum(a.stencil[3]), GLenum(a.stencil[4]), GLenum(a.stencil[5]));
    glStencilMask(GLuint(a.stencil[6]));
    glClearStencil(a.stencil[7]);
  }
  if (mask & (GL_ENABLE_BIT | GL_TEXTURE_BIT)) {
    const uint32_t before = s.texture2D;
    const GLuint current = mask & GL_TEXTURE_BIT ? GLuint(a.activeUnit) : s.unit;
    ForEachUnit([&](GLuint u) {
      const bool on = (a.texture2D >> u) & 1;
      if (on != bool((before >> u) & 1)) {
        s.unit = u;
        ExecEnable(GL_TEXTURE_2D, on);
      }
      if (mask & GL_TEXTURE_BIT) {
        emscripten_glBindTexture(GL_TEXTURE_2D, GLuint(a.binding[u]));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, a.envMode[u]);
      }
    });
    s.unit = current;
    emscripten_glActiveTexture(GL_TEXTURE0 + current);
  }
  if (mask & GL_VIEWPORT_BIT) {
    glViewport(a.viewport[0], a.viewport[1], a.viewport[2], a.viewport[3]);
    glDepthRange(a.depthRange[0], a.depthRange[1]);
  }
  if (mask & GL_SCISSOR_BIT) glScissor(a.scissor[0], a.scissor[1], a.scissor[2], a.scissor[3]);
  if (mask & GL_POLYGON_BIT) {
    glCullFace(GLenum(a.cullFace));
    glFrontFace(GLenum(a.frontFace));
    glPolygonOffset(a.polygonOffset[0], a.polygonOffset[1]);
  }
  if (mask & GL_FOG_BIT) {
    glFogf(GL_FOG_MODE, a.fog[0]);
    glFogf(GL_FOG_DENSITY, a.fog[1]);
    glFogf(GL_FOG_START, a.fog[2]);
    glFogf(GL_FOG_END, a.fog[3]);
    glFogfv(GL_FOG_COLOR, a.fogColor);
  }
  if (mask & GL_TRANSFORM_BIT) emscripten_glMatrixMode(GLenum(a.matrixMode));
  if (mask & GL_LIST_BIT) s.listBase = a.listBase;
}

// ---------------------------------------------------------------------------
// Shaders

// Desktop GLSL 1.10/1.20 source made acceptable to the emulation, which
// rewrites the fixed-function names (gl_Vertex, ftransform(), gl_TexCoord[],
// gl_Color, ...) into attributes, uniforms and varyings of its own and then
// hands the text to WebGL as GLSL ES 1.00. It puts its declarations in
// front, so a #version line would no longer be first: it is blanked (line
// numbers of compile errors stay right). gl_NormalMatrix, which it does not
// know, becomes the model-view matrix's rotation part, the same matrix for
// rotations, translations and uniform scales.
std::string PrepareSource(std::string src) {
  for (size_t at = 0; (at = src.find("#version", at)) != std::string::npos;) {
    size_t end = src.find('\n', at);
    if (end == std::string::npos) end = src.size();
    const int version = std::atoi(src.c_str() + at + 8);
    if (version < 300) src.replace(at, end - at, end - at, ' ');
    at = end;
  }
  const std::string from = "gl_NormalMatrix", to = "mat3(gl_ModelViewMatrix)";
  for (size_t at = 0; (at = src.find(from, at)) != std::string::npos; at += to.size())
    src.replace(at, from.size(), to);
  return src;
}

uint32_t TexCoordsRead(const std::string& src) {
  uint32_t mask = 0;
  const std::string key = "gl_TexCoord[";
  for (size_t at = 0; (at = src.find(key, at)) != std::string::npos; at += key.size()) {
    const int unit = std::atoi(src.c_str() + at + key.size());
    if (unit >= 0 && unit < 8) mask |= 1u << unit;
  }
  return mask;
}

GLuint AttachBuiltShader(GLuint program, GLenum type, const std::string& source) {
  const GLuint shader = emscripten_glCreateShader(type);
  S().shaders[shader] = ShaderInfo{type, 0, false};
  const GLchar* text = source.c_str();
  emscripten_glShaderSource(shader, 1, &text, nullptr);
  emscripten_glCompileShader(shader);
  emscripten_glAttachShader(program, shader);
  S().programShaders[program].push_back(shader);
  // Deleted with the program it belongs to.
  emscripten_glDeleteShader(shader);
  return shader;
}

// WebGL links no program without both stages; desktop GL runs the missing
// one as fixed function. A fragment-only program gets a vertex shader that
// does the fixed-function transform and passes colour, the texture
// coordinates its fragment shader reads, and the fog coordinate; a
// vertex-only program gets a fragment shader writing the interpolated
// colour.
void CompleteProgram(GLuint program) {
  State& s = S();
  bool vertex = false, fragment = false, fog = false;
  uint32_t texCoords = 0;
  for (GLuint shader : s.programShaders[program]) {
    auto it = s.shaders.find(shader);
    if (it == s.shaders.end()) return;  // not one of ours: leave it alone
    vertex |= it->second.type == GL_VERTEX_SHADER;
    fragment |= it->second.type == GL_FRAGMENT_SHADER;
    texCoords |= it->second.texCoordMask;
    fog |= it->second.fogCoord;
  }
  if (fragment && !vertex) {
    std::string src =
        "void main() {\n"
        "  gl_Position = ftransform();\n"
        "  gl_FrontColor = gl_Color;\n";
    for (int i = 0; i < 8; ++i)
      if (texCoords >> i & 1)
        src += "  gl_TexCoord[" + std::to_string(i) + "] = gl_MultiTexCoord" +
               std::to_string(i) + ";\n";
    if (fog) src += "  gl_FogFragCoord = abs((gl_ModelViewMatrix * gl_Vertex).z);\n";
    src += "}\n";
    AttachBuiltShader(program, GL_VERTEX_SHADER, src);
  } else if (vertex && !fragment) {
    AttachBuiltShader(program, GL_FRAGMENT_SHADER, "void main() { gl_FragColor = gl_Color; }\n");
  }
}

// ---------------------------------------------------------------------------
// Helpers of the entry points: queries, conversions, recording

void BuildExtensions() {
  State& s = S();
  const char* base = reinterpret_cast<const char*>(emscripten_glGetString(GL_EXTENSIONS));
  std::string list = base ? base : "";
  // Listed by the emulation, but their entry points (glGenProgramsARB,
  // glProgramStringARB, ...) do not exist.
  for (const char* gone : {"GL_ARB_vertex_program", "GL_ARB_fragment_program"}) {
    const std::string token = gone;
    for (size_t at = 0; (at = list.find(token, at)) != std::string::npos;) {
      const size_t end = at + token.size();
      if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' '))
        list.erase(at, end < list.size() ? token.size() + 1 : token.size());
      else
        at = end;
    }
  }
  while (!list.empty() && list.back() == ' ') list.pop_back();
  list += " GL_EXT_bgra GL_SGIS_generate_mipmap";
  if (s.webgl >= 2) list += " GL_ARB_texture_non_power_of_two";
  s.extensions = list;
}

// State the layer keeps that WebGL cannot answer; false for any other.
bool LayerState(GLenum pname, GLfloat* out) {
  const State& s = S();
  switch (pname) {
    case GL_CURRENT_COLOR: std::copy(s.color, s.color + 4, out); return true;
    case GL_CURRENT_NORMAL: std::copy(s.normal, s.normal + 3, out); return true;
    case GL_CURRENT_TEXTURE_COORDS:
      std::copy(s.tex[std::min<GLuint>(s.unit, kUnits - 1)],
                s.tex[std::min<GLuint>(s.unit, kUnits - 1)] + 4, out);
      return true;
    case GL_TEXTURE_2D: out[0] = IsEnabled(GL_TEXTURE_2D); return true;
    case GL_LIST_BASE: out[0] = float(s.listBase); return true;
    case GL_LIST_INDEX: out[0] = float(s.compiling); return true;
    case GL_LIST_MODE: out[0] = s.compiling ? float(s.compileMode) : 0; return true;
    case GL_MAX_LIST_NESTING: out[0] = kMaxListNesting; return true;
    case GL_ATTRIB_STACK_DEPTH: out[0] = float(s.attribs.size()); return true;
    case GL_MAX_ATTRIB_STACK_DEPTH: out[0] = kMaxAttribDepth; return true;
    default: return false;
  }
}

int LayerStateCount(GLenum pname) {
  switch (pname) {
    case GL_CURRENT_COLOR: case GL_CURRENT_TEXTURE_COORDS: return 4;
    case GL_CURRENT_NORMAL: return 3;
    default: return 1;
  }
}

// Signed integer colour components as desktop GL 1.x maps them: (2c+1)/(2^b-1).
template <class T>
float SNorm(T c) {
  constexpr double range = double(std::numeric_limits<std::make_unsigned_t<T>>::max());
  return float((2.0 * double(c) + 1.0) / range);
}
template <class T>
float UNorm(T c) {
  return float(double(c) / double(std::numeric_limits<T>::max()));
}

void Vertex4(float x, float y, float z, float w) {
  if (Recorded(Op{OpCode::Vertex, 0, 0, {x, y, z, w}})) return;
  ExecVertex(x, y, z, w);
}
void TexCoord4(GLuint unit, float s, float t, float r, float q) {
  if (Recorded(Op{OpCode::TexCoord, unit, 0, {s, t, r, q}})) return;
  ExecTexCoord(unit, s, t, r, q);
}
void Color4(float r, float g, float b, float a) {
  if (Recorded(Op{OpCode::Color, 0, 0, {r, g, b, a}})) return;
  ExecColor(r, g, b, a);
}
void Normal3(float x, float y, float z) {
  if (Recorded(Op{OpCode::Normal, 0, 0, {x, y, z, 0}})) return;
  ExecNormal(x, y, z);
}

void TexParam(GLenum target, GLenum pname, GLfloat value) {
  const GLint e = GLint(value);
  switch (pname) {
    case kGenerateMipmap:
      if (target == GL_TEXTURE_2D) S().textures[Bound2D()].autoMipmap = value != 0;
      return;
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T:
    case GL_TEXTURE_MIN_FILTER: {
      GLint v = (e == GL_CLAMP || e == GLint(kClampToBorder)) ? GL_CLAMP_TO_EDGE : e;
      if (target != GL_TEXTURE_2D) return emscripten_glTexParameteri(target, pname, v);
      TexInfo& t = S().textures[Bound2D()];
      (pname == GL_TEXTURE_WRAP_S ? t.wrapS : pname == GL_TEXTURE_WRAP_T ? t.wrapT : t.minFilter) =
          v;
      return ApplyTexParams(t);
    }
    case GL_TEXTURE_WRAP_R:
      if (S().webgl >= 2)
        emscripten_glTexParameteri(target, pname, e == GL_CLAMP ? GL_CLAMP_TO_EDGE : e);
      return;
    case GL_TEXTURE_BASE_LEVEL: case GL_TEXTURE_MAX_LEVEL: case GL_TEXTURE_COMPARE_MODE:
    case GL_TEXTURE_COMPARE_FUNC:
      if (S().webgl >= 2) emscripten_glTexParameteri(target, pname, e);
      return;
    case GL_TEXTURE_MIN_LOD: case GL_TEXTURE_MAX_LOD:
      if (S().webgl >= 2) emscripten_glTexParameterf(target, pname, value);
      return;
    case GL_TEXTURE_PRIORITY: case GL_TEXTURE_BORDER_COLOR: case GL_DEPTH_TEXTURE_MODE:
    case GL_TEXTURE_LOD_BIAS:
      return;  // nothing like them in WebGL
    case GL_TEXTURE_MAX_ANISOTROPY_EXT:
      return emscripten_glTexParameterf(target, pname, value);
    default:
      return emscripten_glTexParameteri(target, pname, e);
  }
}

// The program asked for these; on WebGL 1 the texture may have others.
bool RequestedTexParam(GLenum target, GLenum pname, GLint* out) {
  if (target != GL_TEXTURE_2D) return false;
  auto it = S().textures.find(Bound2D());
  const TexInfo t = it != S().textures.end() ? it->second : TexInfo();
  switch (pname) {
    case kGenerateMipmap: *out = t.autoMipmap; return true;
    case GL_TEXTURE_WRAP_S: *out = t.wrapS; return true;
    case GL_TEXTURE_WRAP_T: *out = t.wrapT; return true;
    case GL_TEXTURE_MIN_FILTER: *out = t.minFilter; return true;
    default: return false;
  }
}

// The binding query of a buffer target; 0 for an unknown target or one the
// context lacks.
GLenum BufferBinding(GLenum target) {
  switch (target) {
    case GL_ARRAY_BUFFER: return GL_ARRAY_BUFFER_BINDING;
    case GL_ELEMENT_ARRAY_BUFFER: return GL_ELEMENT_ARRAY_BUFFER_BINDING;
    default: break;
  }
  if (S().webgl < 2) return 0;
  switch (target) {
    case GL_PIXEL_PACK_BUFFER: return GL_PIXEL_PACK_BUFFER_BINDING;
    case GL_PIXEL_UNPACK_BUFFER: return GL_PIXEL_UNPACK_BUFFER_BINDING;
    case GL_COPY_READ_BUFFER: case GL_COPY_WRITE_BUFFER: return target;  // named alike
    case GL_TRANSFORM_FEEDBACK_BUFFER: return GL_TRANSFORM_FEEDBACK_BUFFER_BINDING;
    case GL_UNIFORM_BUFFER: return GL_UNIFORM_BUFFER_BINDING;
    default: return 0;
  }
}

// The buffer bound to `target`; 0 for none.
GLuint BoundBuffer(GLenum target) {
  const GLenum binding = BufferBinding(target);
  return binding ? GLuint(GetInt(binding)) : 0;
}

// The bound buffer's bytes, on WebGL 2; WebGL 1 cannot read a buffer back.
bool ReadBuffer(GLenum target, GLintptr offset, GLsizeiptr size, void* out) {
  if (size <= 0) return true;
  return EM_ASM_INT({
    if (!GLctx.getBufferSubData) return 0;
    GLctx.getBufferSubData($0, $1, HEAPU8, $2, $3);
    return 1;
  }, target, offset, out, size) != 0;
}

// ---------------------------------------------------------------------------
// Buffer objects and client arrays
//
// The emulation draws client arrays right in one layout only: interleaved,
// one stride for all arrays, all in the bound array buffer or all in client
// memory. For any other it copies the arrays from client memory into an
// interleaved block: from the arrays' addresses, which for a bound buffer
// are offsets into it (and then it draws the bound buffer as if it had the
// block's layout), and only as many vertices, from the first, as the draw
// has indices or vertices. Its indexed draws take 16-bit indices only, and
// need them in client memory when the vertices are there; it draws GL_QUADS
// only from client memory and not by index, and no quad strips or polygons.
// Such draws the layer lays out itself. It keeps a copy of every buffer
// object's contents, gathers the vertices the draw uses, in the order it
// uses them, from those copies or from client memory into one interleaved
// block, and has the emulation draw that block from client memory, in
// pieces it can take. Draws in the layout the emulation handles go to it
// untouched.

// The emulation's numbering of the client arrays.
constexpr int kPositionArray = 0, kNormalArray = 1, kColorArray = 2, kTexCoordArray0 = 3;
constexpr int kMaxArrays = 64;

// The enabled client arrays as the emulation holds them, in the order of
// their numbers, with the state its draws go by.
struct ClientArrays {
  int32_t arrayBuffer, elementBuffer, clientUnit, tempBytes;
  int32_t count;
  struct Array {
    int32_t index, size, type, stride, pointer;
  } array[kMaxArrays];
};

void ReadClientArrays(ClientArrays& c) {
  static_assert(offsetof(ClientArrays, array) == 5 * sizeof(int32_t));
  c.count = EM_ASM_INT({
    var out = $0 >> 2;
    HEAP32[out] = GLctx.currentArrayBufferBinding | 0;
    HEAP32[out + 1] = GLctx.currentElementArrayBufferBinding | 0;
    HEAP32[out + 2] = GLImmediate.clientActiveTexture | 0;
    HEAP32[out + 3] = GL.MAX_TEMP_BUFFER_SIZE;
    if (!GLImmediate.totalEnabledClientAttributes) return 0;
    var n = 0;
    for (var i = 0; i < GLImmediate.NUM_ATTRIBUTES && n < $1; i++) {
      var a = GLImmediate.enabledClientAttributes[i] && GLImmediate.clientAttributes[i];
      if (!a || !a.size) continue;
      var at = out + 5 + 5 * n++;
      HEAP32[at] = i;
      HEAP32[at + 1] = a.size;
      HEAP32[at + 2] = a.type;
      HEAP32[at + 3] = a.stride;
      HEAP32[at + 4] = a.pointer;
    }
    return n;
  }, &c, kMaxArrays);
}

size_t TypeBytes(GLenum type) {
  switch (type) {
    case GL_BYTE: case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT: case GL_UNSIGNED_SHORT: return 2;
    case GL_INT: case GL_UNSIGNED_INT: case GL_FLOAT: return 4;
    case GL_DOUBLE: return 8;
    default: return 0;
  }
}

size_t IndexBytes(GLenum type) {
  switch (type) {
    case GL_UNSIGNED_BYTE: return 1;
    case GL_UNSIGNED_SHORT: return 2;
    case GL_UNSIGNED_INT: return 4;
    default: return 0;
  }
}

GLuint ArraySource(int index) {
  const std::vector<GLuint>& v = S().arraySource;
  return size_t(index) < v.size() ? v[size_t(index)] : 0;
}

// A client array's pointer was set: as desktop GL does, it reads from the
// buffer bound now, whatever is bound when it is drawn.
void NoteArraySource(int index) {
  std::vector<GLuint>& v = S().arraySource;
  if (size_t(index) >= v.size()) v.resize(size_t(index) + 1, 0);
  v[size_t(index)] = GLuint(GetInt(GL_ARRAY_BUFFER_BINDING));
}

// A buffer object's contents as the layer keeps them; null for none. On
// WebGL 2 a buffer the GPU last wrote is read back here.
const std::vector<uint8_t>* Contents(GLuint buffer) {
  State& s = S();
  auto it = s.buffers.find(buffer);
  if (it != s.buffers.end()) return &it->second;
  if (!buffer || s.webgl < 2) return nullptr;
  const GLuint previous = BoundBuffer(GL_COPY_READ_BUFFER);
  emscripten_glBindBuffer(GL_COPY_READ_BUFFER, buffer);
  GLint size = 0;
  emscripten_glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
  std::vector<uint8_t> data(size_t(std::max(size, 0)));
  const bool read = ReadBuffer(GL_COPY_READ_BUFFER, 0, size, data.data());
  emscripten_glBindBuffer(GL_COPY_READ_BUFFER, previous);
  return read ? &(s.buffers[buffer] = std::move(data)) : nullptr;
}

// One draw call of the program.
struct DrawCall {
  GLenum mode;
  GLint first;  // glDrawArrays
  GLsizei count;
  bool indexed;
  GLenum type;  // of the indices
  const void* indices;
  bool range;  // glDrawRangeElements, with the vertices start..end
  GLuint start, end;
};

// The largest of `count` 16-bit indices in client memory.
uint32_t LargestIndex(const void* indices, GLsizei count) {
  uint32_t top = 0;
  for (GLsizei i = 0; i < count; ++i) {
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(indices) + 2 * size_t(i), 2);
    top = std::max<uint32_t>(top, v);
  }
  return top;
}

// Whether the emulation draws this right by itself: every array read from
// the array buffer bound now, or from client memory when none is, in its
// interleaved layout (one stride, a multiple of 4, holding a whole vertex),
// in a primitive WebGL has; by 16-bit indices, which must be in client
// memory when the vertices are unless the range is given. Whatever it copies
// from client memory must fit its buffer.
bool EmulationDraws(const ClientArrays& c, const DrawCall& d) {
  if (c.count == 0) return true;  // no client arrays: WebGL draws it as it is
  for (int i = 0; i < c.count; ++i)
    if (TypeBytes(GLenum(c.array[i].type)) == 0) return true;  // a type unknown here
  if (d.mode > GL_TRIANGLE_FAN) return false;
  const int32_t stride = c.array[0].stride;
  size_t vertex = 0;
  uint32_t lowest = std::numeric_limits<uint32_t>::max();
  for (int i = 0; i < c.count; ++i) {
    const ClientArrays::Array& a = c.array[i];
    if (a.type == GL_DOUBLE || a.stride != stride || ArraySource(a.index) != GLuint(c.arrayBuffer))
      return false;
    vertex += size_t(a.size) * TypeBytes(GLenum(a.type));
    lowest = std::min(lowest, uint32_t(a.pointer));
  }
  if (stride <= 0 || size_t(stride) < vertex || stride % 4 != 0) return false;
  const uint64_t indices = uintptr_t(d.indices);
  if (d.indexed) {
    if (d.type != GL_UNSIGNED_SHORT) return false;
    if (!c.elementBuffer &&
        (indices % 2 != 0 || indices + uint64_t(d.count) * 2 > emscripten_get_heap_size() ||
         uint64_t(d.count) * 2 > uint64_t(c.tempBytes)))
      return false;
  }
  if (c.arrayBuffer) return true;
  // From client memory it copies whole strides from the lowest array on.
  if (lowest % 4 != 0) return false;
  for (int i = 0; i < c.count; ++i) {
    const ClientArrays::Array& a = c.array[i];
    if (uint32_t(a.pointer) - lowest + size_t(a.size) * TypeBytes(GLenum(a.type)) > size_t(stride))
      return false;
  }
  if (d.indexed && c.elementBuffer && !d.range) return false;
  const uint64_t vertices = !d.indexed ? uint64_t(d.first) + uint64_t(d.count)
                            : d.range  ? uint64_t(d.end) + 1
                                       : uint64_t(LargestIndex(d.indices, d.count)) + 1;
  return vertices * uint64_t(stride) <= uint64_t(c.tempBytes);
}

// The vertices of a draw in the order it uses them; false, with the error
// set, when its indices cannot be read.
bool DrawOrder(const ClientArrays& c, const DrawCall& d, std::vector<uint32_t>& order) {
  const size_t n = size_t(d.count);
  order.resize(n);
  if (!d.indexed) {
    for (size_t i = 0; i < n; ++i) order[i] = uint32_t(d.first) + uint32_t(i);
    return true;
  }
  const size_t size = IndexBytes(d.type);
  uint64_t at = uintptr_t(d.indices), end = emscripten_get_heap_size();
  if (c.elementBuffer) {
    const std::vector<uint8_t>* data = Contents(GLuint(c.elementBuffer));
    if (!data) {
      SetError(GL_INVALID_OPERATION);
      return false;
    }
    at += uintptr_t(data->data());
    end = uintptr_t(data->data()) + data->size();
  }
  if (at + uint64_t(n) * size > end) {
    SetError(GL_INVALID_OPERATION);
    return false;
  }
  const uint8_t* p = reinterpret_cast<const uint8_t*>(uintptr_t(at));
  for (size_t i = 0; i < n; ++i, p += size) {
    if (size == 1) {
      order[i] = *p;
    } else if (size == 2) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      order[i] = v;
    } else {
      std::memcpy(&order[i], p, 4);
    }
  }
  return true;
}

void SetArray(int index, GLint size, GLenum type, GLsizei stride, const void* pointer) {
  switch (index) {
    case kPositionArray: return emscripten_glVertexPointer(size, type, stride, pointer);
    case kNormalArray: return emscripten_glNormalPointer(type, stride, pointer);
    case kColorArray: return emscripten_glColorPointer(size, type, stride, pointer);
    default:
      emscripten_glClientActiveTexture(GL_TEXTURE0 + GLenum(index - kTexCoordArray0));
      return emscripten_glTexCoordPointer(size, type, stride, pointer);
  }
}

// One array of a draw the layer lays out: where its elements are read, and
// where they go in a vertex of the interleaved block.
struct Gathered {
  uint64_t at, end;    // element 0, and the end of the memory it lies in
  size_t step, bytes;  // from one element to the next; one element
  bool doubles;        // GL_DOUBLE, which WebGL lacks, goes as GL_FLOAT
  size_t offset;
};

void DrawLaidOut(const ClientArrays& c, const DrawCall& d) {
  State& s = S();
  std::vector<uint32_t>& order = s.drawOrder;
  if (!DrawOrder(c, d, order)) return;
  GLenum mode = d.mode;
  const size_t n = WholePrimitives(mode, order.size());
  // Without positions nothing is drawn.
  if (n == 0 || c.array[0].index != kPositionArray) return;
  const uint32_t top = *std::max_element(order.begin(), order.begin() + ptrdiff_t(n));

  Gathered g[kMaxArrays];
  size_t stride = 0;
  for (int i = 0; i < c.count; ++i) {
    const ClientArrays::Array& a = c.array[i];
    Gathered& x = g[i];
    x.bytes = size_t(a.size) * TypeBytes(GLenum(a.type));
    x.step = a.stride > 0 ? size_t(a.stride) : x.bytes;
    x.doubles = a.type == GL_DOUBLE;
    x.at = uint32_t(a.pointer);
    x.end = emscripten_get_heap_size();
    if (const GLuint buffer = ArraySource(a.index)) {
      const std::vector<uint8_t>* data = Contents(buffer);
      if (!data) return SetError(GL_INVALID_OPERATION);
      x.at += uintptr_t(data->data());
      x.end = uintptr_t(data->data()) + data->size();
    }
    if (x.at + uint64_t(top) * x.step + x.bytes > x.end) return SetError(GL_INVALID_OPERATION);
    x.offset = stride;
    stride += Align(x.doubles ? x.bytes / 2 : x.bytes, 4);
  }

  const size_t piece = std::min(kPiece, size_t(c.tempBytes) / stride / 12 * 12);
  if (s.interleaved.size() < piece * stride) s.interleaved.resize(piece * stride);
  uint8_t* const block = s.interleaved.data();
  for (int i = 0; i < c.count; ++i) {
    const ClientArrays::Array& a = c.array[i];
    SetArray(a.index, a.size, g[i].doubles ? GL_FLOAT : GLenum(a.type), GLsizei(stride),
             block + g[i].offset);
  }
  if (c.arrayBuffer) emscripten_glBindBuffer(GL_ARRAY_BUFFER, 0);
  InPieces(mode, n, piece, [&](GLenum m, size_t first, size_t end, bool withFirstVertex) {
    uint8_t* out = block;
    auto put = [&](uint32_t v) {
      for (int i = 0; i < c.count; ++i) {
        const Gathered& x = g[i];
        const auto* src = reinterpret_cast<const uint8_t*>(uintptr_t(x.at + uint64_t(v) * x.step));
        uint8_t* dst = out + x.offset;
        if (!x.doubles) {
          std::memcpy(dst, src, x.bytes);
          continue;
        }
        for (size_t k = 0; k < x.bytes / 8; ++k) {
          double value;
          std::memcpy(&value, src + 8 * k, 8);
          const float f = float(value);
          std::memcpy(dst + 4 * k, &f, 4);
        }
      }
      out += stride;
    };
    if (withFirstVertex) put(order[0]);
    for (size_t i = first; i < end; ++i) put(order[i]);
    emscripten_glDrawArrays(m, 0, GLsizei(size_t(out - block) / stride));
  });
  if (c.arrayBuffer) emscripten_glBindBuffer(GL_ARRAY_BUFFER, GLuint(c.arrayBuffer));
  for (int i = 0; i < c.count; ++i) {
    const ClientArrays::Array& a = c.array[i];
    SetArray(a.index, a.size, GLenum(a.type), a.stride,
             reinterpret_cast<const void*>(uintptr_t(uint32_t(a.pointer))));
  }
  emscripten_glClientActiveTexture(GL_TEXTURE0 + GLenum(c.clientUnit));
}

void Draw(const DrawCall& d) {
  if (d.mode > GL_POLYGON || (d.indexed && IndexBytes(d.type) == 0))
    return SetError(GL_INVALID_ENUM);
  if (d.count < 0 || d.first < 0 || (d.range && d.end < d.start)) return SetError(GL_INVALID_VALUE);
  if (d.count == 0) return;
  ClientArrays c;
  ReadClientArrays(c);
  if (!EmulationDraws(c, d)) return DrawLaidOut(c, d);
  if (!d.indexed)
    emscripten_glDrawArrays(d.mode, d.first, d.count);
  else if (d.range)
    emscripten_glDrawRangeElements(d.mode, d.start, d.end, d.count, d.type, d.indices);
  else
    emscripten_glDrawElements(d.mode, d.count, d.type, d.indices);
}

}  // namespace

// ---------------------------------------------------------------------------
// The GL entry points

extern "C" {

void glBegin(GLenum mode) {
  if (Recorded(Op{OpCode::Begin, mode, 0, {}})) return;
  ExecBegin(mode);
}

void glEnd(void) {
  if (Recorded(Op{OpCode::End, 0, 0, {}})) return;
  ExecEnd();
}

#define BRIMEL_VERTEX(T, S)                                                        \
  void glVertex2##S(T x, T y) { Vertex4(float(x), float(y), 0, 1); }               \
  void glVertex3##S(T x, T y, T z) { Vertex4(float(x), float(y), float(z), 1); }   \
  void glVertex4##S(T x, T y, T z, T w) {                                          \
    Vertex4(float(x), float(y), float(z), float(w));                               \
  }                                                                                \
  void glVertex2##S##v(const T* v) { Vertex4(float(v[0]), float(v[1]), 0, 1); }    \
  void glVertex3##S##v(const T* v) { Vertex4(float(v[0]), float(v[1]), float(v[2]), 1); } \
  void glVertex4##S##v(const T* v) {                                               \
    Vertex4(float(v[0]), float(v[1]), float(v[2]), float(v[3]));                   \
  }                                                                                \
  void glTexCoord1##S(T s) { TexCoord4(0, float(s), 0, 0, 1); }                    \
  void glTexCoord2##S(T s, T t) { TexCoord4(0, float(s), float(t), 0, 1); }        \
  void glTexCoord3##S(T s, T t, T r) { TexCoord4(0, float(s), float(t), float(r), 1); } \
  void glTexCoord4##S(T s, T t, T r, T q) {                                        \
    TexCoord4(0, float(s), float(t), float(r), float(q));                          \
  }                                                                                \
  void glTexCoord1##S##v(const T* v) { TexCoord4(0, float(v[0]), 0, 0, 1); }       \
  void glTexCoord2##S##v(const T* v) { TexCoord4(0, float(v[0]), float(v[1]), 0, 1); } \
  void glTexCoord3##S##v(const T* v) {                                             \
    TexCoord4(0, float(v[0]), float(v[1]), float(v[2]), 1);                        \
  }                                                                                \
  void glTexCoord4##S##v(const T* v) {                                             \
    TexCoord4(0, float(v[0]), float(v[1]), float(v[2]), float(v[3]));              \
  }                                                                                \
  void glMultiTexCoord1##S(GLenum u, T s) { TexCoord4(u - GL_TEXTURE0, float(s), 0, 0, 1); } \
  void glMultiTexCoord2##S(GLenum u, T s, T t) {                                   \
    TexCoord4(u - GL_TEXTURE0, float(s), float(t), 0, 1);                          \
  }                                                                                \
  void glMultiTexCoord3##S(GLenum u, T s, T t, T r) {                              \
    TexCoord4(u - GL_TEXTURE0, float(s), float(t), float(r), 1);                   \
  }                                                                                \
  void glMultiTexCoord4##S(GLenum u, T s, T t, T r, T q) {                         \
    TexCoord4(u - GL_TEXTURE0, float(s), float(t), float(r), float(q));            \
  }                                                                                \
  void glMultiTexCoord1##S##v(GLenum u, const T* v) {                              \
    TexCoord4(u - GL_TEXTURE0, float(v[0]), 0, 0, 1);                              \
  }                                                                                \
  void glMultiTexCoord2##S##v(GLenum u, const T* v) {                              \
    TexCoord4(u - GL_TEXTURE0, float(v[0]), float(v[1]), 0, 1);                    \
  }                                                                                \
  void glMultiTexCoord3##S##v(GLenum u, const T* v) {                              \
    TexCoord4(u - GL_TEXTURE0, float(v[0]), float(v[1]), float(v[2]), 1);          \
  }                                                                                \
  void glMultiTexCoord4##S##v(GLenum u, const T* v) {                              \
    TexCoord4(u - GL_TEXTURE0, float(v[0]), float(v[1]), float(v[2]), float(v[3])); \
  }                                                                                \
  void glRect##S(T x1, T y1, T x2, T y2) {                                         \
    glBegin(GL_POLYGON);                                                           \
    Vertex4(float(x1), float(y1), 0, 1);                                           \
    Vertex4(float(x2), float(y1), 0, 1);                                           \
    Vertex4(float(x2), float(y2), 0, 1);                                           \
    Vertex4(float(x1), float(y2), 0, 1);                                           \
    glEnd();                                                                       \
  }                                                                                \
  void glRect##S##v(const T* a, const T* b) { glRect##S(a[0], a[1], b[0], b[1]); }

BRIMEL_VERTEX(GLshort, s)
BRIMEL_VERTEX(GLint, i)
BRIMEL_VERTEX(GLfloat, f)
BRIMEL_VERTEX(GLdouble, d)
#undef BRIMEL_VERTEX

// N is how a component turns into a float: F as it is, SNorm or UNorm.
#define BRIMEL_F(c) float(c)
#define BRIMEL_COLOR(T, S, N)                                                      \
  void glColor3##S(T r, T g, T b) { Color4(N(r), N(g), N(b), 1); }                 \
  void glColor4##S(T r, T g, T b, T a) { Color4(N(r), N(g), N(b), N(a)); }         \
  void glColor3##S##v(const T* v) { Color4(N(v[0]), N(v[1]), N(v[2]), 1); }        \
  void glColor4##S##v(const T* v) { Color4(N(v[0]), N(v[1]), N(v[2]), N(v[3])); }
#define BRIMEL_NORMAL(T, S, N)                                                     \
  void glNormal3##S(T x, T y, T z) { Normal3(N(x), N(y), N(z)); }                  \
  void glNormal3##S##v(const T* v) { Normal3(N(v[0]), N(v[1]), N(v[2])); }

BRIMEL_COLOR(GLbyte, b, SNorm)
BRIMEL_COLOR(GLshort, s, SNorm)
BRIMEL_COLOR(GLint, i, SNorm)
BRIMEL_COLOR(GLubyte, ub, UNorm)
BRIMEL_COLOR(GLushort, us, UNorm)
BRIMEL_COLOR(GLuint, ui, UNorm)
BRIMEL_COLOR(GLfloat, f, BRIMEL_F)
BRIMEL_COLOR(GLdouble, d, BRIMEL_F)
BRIMEL_NORMAL(GLbyte, b, SNorm)
BRIMEL_NORMAL(GLshort, s, SNorm)
BRIMEL_NORMAL(GLint, i, SNorm)
BRIMEL_NORMAL(GLfloat, f, BRIMEL_F)
BRIMEL_NORMAL(GLdouble, d, BRIMEL_F)
#undef BRIMEL_COLOR
#undef BRIMEL_NORMAL
#undef BRIMEL_F

// Display lists

GLuint glGenLists(GLsizei range) {
  State& s = S();
  if (range < 0) {
    SetError(GL_INVALID_VALUE);
    return 0;
  }
  if (range == 0) return 0;
  // The first run of `range` free names.
  GLuint start = 1;
  for (const auto& entry : s.lists) {
    if (entry.first >= start + GLuint(range)) break;
    if (entry.first >= start) start = entry.first + 1;
  }
  for (GLuint name = start; name < start + GLuint(range); ++name) s.lists[name] = nullptr;
  return start;
}

void glNewList(GLuint list, GLenum mode) {
  State& s = S();
  if (list == 0) return SetError(GL_INVALID_VALUE);
  if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return SetError(GL_INVALID_ENUM);
  if (s.compiling || s.inBegin) return SetError(GL_INVALID_OPERATION);
  s.compiling = list;
  s.compileMode = mode;
  s.recording = DisplayList();
}

void glEndList(void) {
  State& s = S();
  if (!s.compiling) return SetError(GL_INVALID_OPERATION);
  s.lists[s.compiling] = std::make_shared<const DisplayList>(std::move(s.recording));
  s.recording = DisplayList();
  s.compiling = 0;
}

void glCallList(GLuint list) {
  if (Recorded(Op{OpCode::CallList, 0, list, {}})) return;
  ExecCallList(list);
}

void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
  State& s = S();
  if (n < 0) return SetError(GL_INVALID_VALUE);
  if (type < GL_BYTE || type > GL_4_BYTES) return SetError(GL_INVALID_ENUM);
  for (GLsizei i = 0; i < n; ++i) {
    const GLuint offset = ListOffset(type, lists, i);
    if (Recorded(Op{OpCode::CallListOffset, 0, offset, {}})) continue;
    ExecCallList(s.listBase + offset);
  }
}

void glListBase(GLuint base) { S().listBase = base; }

void glDeleteLists(GLuint list, GLsizei range) {
  State& s = S();
  if (range < 0) return SetError(GL_INVALID_VALUE);
  auto it = s.lists.lower_bound(list);
  while (it != s.lists.end() && it->first - list < GLuint(range)) it = s.lists.erase(it);
}

GLboolean glIsList(GLuint list) { return S().lists.count(list) ? GL_TRUE : GL_FALSE; }

// Attributes

void glPushAttrib(GLbitfield mask) {
  if (Recorded(Op{OpCode::PushAttrib, mask, 0, {}})) return;
  ExecPushAttrib(mask);
}

void glPopAttrib(void) {
  if (Recorded(Op{OpCode::PopAttrib, 0, 0, {}})) return;
  ExecPopAttrib();
}

// Enables, units, matrices, bindings (recorded in display lists)

void glEnable(GLenum cap) {
  if (Recorded(Op{OpCode::Enable, cap, 0, {}})) return;
  ExecEnable(cap, true);
}

void glDisable(GLenum cap) {
  if (Recorded(Op{OpCode::Disable, cap, 0, {}})) return;
  ExecEnable(cap, false);
}

GLboolean glIsEnabled(GLenum cap) { return IsEnabled(cap) ? GL_TRUE : GL_FALSE; }

void glActiveTexture(GLenum texture) { ExecActiveTexture(texture); }

void glMatrixMode(GLenum mode) {
  if (Recorded(Op{OpCode::MatrixMode, mode, 0, {}})) return;
  emscripten_glMatrixMode(mode);
}

void glLoadIdentity(void) {
  if (Recorded(Op{OpCode::LoadIdentity, 0, 0, {}})) return;
  emscripten_glLoadIdentity();
}

void glLoadMatrixf(const GLfloat* m) {
  if (RecordedMatrix(OpCode::LoadMatrix, m)) return;
  emscripten_glLoadMatrixf(m);
}

void glLoadMatrixd(const GLdouble* m) {
  float f[16];
  std::copy(m, m + 16, f);
  glLoadMatrixf(f);
}

void glMultMatrixf(const GLfloat* m) {
  if (RecordedMatrix(OpCode::MultMatrix, m)) return;
  emscripten_glMultMatrixf(m);
}

void glMultMatrixd(const GLdouble* m) {
  float f[16];
  std::copy(m, m + 16, f);
  glMultMatrixf(f);
}

void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  const float m[16] = {float(2 / (r - l)), 0, 0, 0,
                       0, float(2 / (t - b)), 0, 0,
                       0, 0, float(-2 / (f - n)), 0,
                       float(-(r + l) / (r - l)), float(-(t + b) / (t - b)),
                       float(-(f + n) / (f - n)), 1};
  glMultMatrixf(m);
}

void glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  const float m[16] = {float(2 * n / (r - l)), 0, 0, 0,
                       0, float(2 * n / (t - b)), 0, 0,
                       float((r + l) / (r - l)), float((t + b) / (t - b)),
                       float(-(f + n) / (f - n)), -1,
                       0, 0, float(-2 * f * n / (f - n)), 0};
  glMultMatrixf(m);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  if (Recorded(Op{OpCode::Translate, 0, 0, {x, y, z, 0}})) return;
  emscripten_glTranslatef(x, y, z);
}
void glTranslated(GLdouble x, GLdouble y, GLdouble z) {
  glTranslatef(float(x), float(y), float(z));
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  if (Recorded(Op{OpCode::Rotate, 0, 0, {angle, x, y, z}})) return;
  emscripten_glRotatef(angle, x, y, z);
}
void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
  glRotatef(float(angle), float(x), float(y), float(z));
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
  if (Recorded(Op{OpCode::Scale, 0, 0, {x, y, z, 0}})) return;
  emscripten_glScalef(x, y, z);
}
void glScaled(GLdouble x, GLdouble y, GLdouble z) { glScalef(float(x), float(y), float(z)); }

void glPushMatrix(void) {
  if (Recorded(Op{OpCode::PushMatrix, 0, 0, {}})) return;
  emscripten_glPushMatrix();
}

void glPopMatrix(void) {
  if (Recorded(Op{OpCode::PopMatrix, 0, 0, {}})) return;
  emscripten_glPopMatrix();
}

void glBindTexture(GLenum target, GLuint texture) {
  if (Recorded(Op{OpCode::BindTexture, target, texture, {}})) return;
  emscripten_glBindTexture(target, texture);
}

// Textures

void glDeleteTextures(GLsizei n, const GLuint* textures) {
  for (GLsizei i = 0; i < n; ++i) S().textures.erase(textures[i]);
  emscripten_glDeleteTextures(n, textures);
}

void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                  GLsizei height, GLint border, GLenum format, GLenum type,
                  const GLvoid* pixels) {
  const Storage st = StorageFor(internalformat);
  if (!st.known) {
    // Depth, float and compressed-generic formats: WebGL wants the unsized
    // depth format itself; anything else goes as it is.
    const GLenum depth = DepthFormat(internalformat);
    emscripten_glTexImage2D(target, level, depth ? GLint(depth) : internalformat, width, height,
                            border, format, type, pixels);
    return;
  }
  if (SkipLevel(target, level)) return;
  const Layout src = ClientLayout(format, type);
  if (!src.known) {
    // Packed 16-bit or float pixels cannot be rearranged here; the storage
    // format follows the client's, as WebGL requires.
    emscripten_glTexImage2D(target, level, GLint(format), width, height, border, format, type,
                            pixels);
  } else if (!pixels || Direct(format, type, st)) {
    emscripten_glTexImage2D(target, level, GLint(st.base), width, height, border, st.base,
                            GL_UNSIGNED_BYTE, pixels);
  } else {
    const std::vector<uint8_t> data =
        ToStorage(src, pixels, width, height, GetInt(GL_UNPACK_ALIGNMENT), st);
    UploadTight(target, level, st.base, width, height, data.data(), false);
  }
  if (target == GL_TEXTURE_2D && level == 0)
    NoteLevel0(src.known ? st.base : format, src.known && st.intensity, width, height);
  AutoMipmap(target, level);
}

void glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                     GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
  if (SkipLevel(target, level)) return;
  const Layout src = ClientLayout(format, type);
  Storage st;
  if (target == GL_TEXTURE_2D) {
    auto it = S().textures.find(Bound2D());
    if (it != S().textures.end() && it->second.base) {
      st = StorageFor(GLint(it->second.base));
      st.intensity = st.known && it->second.intensity;
    }
  }
  if (!st.known) st = StorageFor(GLint(format));
  if (!src.known || !st.known || !pixels || Direct(format, type, st)) {
    emscripten_glTexSubImage2D(target, level, xoffset, yoffset, width, height,
                               src.known && st.known ? st.base : format,
                               src.known ? GL_UNSIGNED_BYTE : type, pixels);
  } else {
    const std::vector<uint8_t> data =
        ToStorage(src, pixels, width, height, GetInt(GL_UNPACK_ALIGNMENT), st);
    UploadTight(target, level, st.base, width, height, data.data(), true, xoffset, yoffset);
  }
  AutoMipmap(target, level);
}

void glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y,
                      GLsizei width, GLsizei height, GLint border) {
  const Storage st = StorageFor(GLint(internalformat));
  // Intensity cannot be copied into two channels; luminance is the nearest.
  const GLenum base = !st.known ? internalformat : st.intensity ? GL_LUMINANCE : st.base;
  if (SkipLevel(target, level)) return;
  emscripten_glCopyTexImage2D(target, level, base, x, y, width, height, border);
  if (target == GL_TEXTURE_2D && level == 0) NoteLevel0(base, false, width, height);
  AutoMipmap(target, level);
}

void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                         GLint y, GLsizei width, GLsizei height) {
  if (SkipLevel(target, level)) return;
  emscripten_glCopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
  AutoMipmap(target, level);
}

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
  TexParam(target, pname, GLfloat(param));
}
void glTexParameterf(GLenum target, GLenum pname, GLfloat param) { TexParam(target, pname, param); }
void glTexParameteriv(GLenum target, GLenum pname, const GLint* params) {
  if (pname != GL_TEXTURE_BORDER_COLOR) TexParam(target, pname, GLfloat(params[0]));
}
void glTexParameterfv(GLenum target, GLenum pname, const GLfloat* params) {
  if (pname != GL_TEXTURE_BORDER_COLOR) TexParam(target, pname, params[0]);
}

void glGetTexParameteriv(GLenum target, GLenum pname, GLint* params) {
  if (!RequestedTexParam(target, pname, params))
    emscripten_glGetTexParameteriv(target, pname, params);
}
void glGetTexParameterfv(GLenum target, GLenum pname, GLfloat* params) {
  GLint v;
  if (RequestedTexParam(target, pname, &v))
    params[0] = GLfloat(v);
  else
    emscripten_glGetTexParameterfv(target, pname, params);
}

// Reads and queries

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  GLvoid* pixels) {
  const Layout dst = ClientLayout(format, type);
  const bool plain = format == GL_RGBA && type == GL_UNSIGNED_BYTE;
  if (plain || !dst.known || width <= 0 || height <= 0 || !pixels) {
    emscripten_glReadPixels(x, y, width, height, format, type, pixels);
    // Into a pixel pack buffer: the layer's copy of it is out of date.
    if (const GLuint pack = BoundBuffer(GL_PIXEL_PACK_BUFFER)) S().buffers.erase(pack);
    return;
  }
  // WebGL reads RGBA bytes only; the rows of both sides follow the
  // caller's pack alignment.
  const GLint alignment = GetInt(GL_PACK_ALIGNMENT);
  const size_t srcStride = Align(size_t(width) * 4, alignment);
  const size_t dstStride = Align(size_t(width) * size_t(dst.comps), alignment);
  std::vector<uint8_t> rgba(srcStride * size_t(height));
  emscripten_glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (GLsizei row = 0; row < height; ++row) {
    const uint8_t* s = rgba.data() + size_t(row) * srcStride;
    uint8_t* d = static_cast<uint8_t*>(pixels) + size_t(row) * dstStride;
    for (GLsizei col = 0; col < width; ++col, s += 4, d += dst.comps) {
      for (int c = 0; c < 4; ++c)
        if (dst.at[c] >= 0) d[dst.at[c]] = s[c];
      // Luminance read back is R + G + B, clamped.
      if (dst.luminance) d[dst.at[0]] = uint8_t(std::min(255, s[0] + s[1] + s[2]));
    }
  }
}

void glHint(GLenum target, GLenum mode) {
  if (mode != GL_DONT_CARE && mode != GL_FASTEST && mode != GL_NICEST)
    return SetError(GL_INVALID_ENUM);
  // Hints are advice; WebGL knows these two and refuses the desktop ones.
  if (target == kGenerateMipmapHint || (target == kDerivativeHint && S().webgl >= 2))
    emscripten_glHint(target, mode);
}

const GLubyte* glGetString(GLenum name) {
  if (name == GL_EXTENSIONS && !S().extensions.empty())
    return reinterpret_cast<const GLubyte*>(S().extensions.c_str());
  return emscripten_glGetString(name);
}

GLenum glGetError(void) {
  const GLenum own = S().error;
  if (own != GL_NO_ERROR) {
    S().error = GL_NO_ERROR;
    return own;
  }
  return emscripten_glGetError();
}

void glGetFloatv(GLenum pname, GLfloat* params) {
  if (!LayerState(pname, params)) emscripten_glGetFloatv(pname, params);
}

void glGetIntegerv(GLenum pname, GLint* params) {
  GLfloat v[4];
  if (!LayerState(pname, v)) return emscripten_glGetIntegerv(pname, params);
  // Colours read as integers span the whole range, as desktop GL has them.
  const bool color = pname == GL_CURRENT_COLOR;
  for (int i = 0; i < LayerStateCount(pname); ++i)
    params[i] = color ? GLint(std::lround(double(v[i]) * 2147483647.0)) : GLint(v[i]);
}

void glGetBooleanv(GLenum pname, GLboolean* params) {
  GLfloat v[4];
  if (!LayerState(pname, v)) return emscripten_glGetBooleanv(pname, params);
  for (int i = 0; i < LayerStateCount(pname); ++i) params[i] = v[i] != 0 ? GL_TRUE : GL_FALSE;
}

// Frame buffer storage: WebGL 1 has no 24-bit depth or 8-bit colour
// renderbuffers, and neither version takes unsized ones.
void glRenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) {
  const bool v1 = S().webgl < 2;
  GLenum f = internalformat;
  switch (internalformat) {
    case GL_DEPTH_COMPONENT: case GL_DEPTH_COMPONENT24: case GL_DEPTH_COMPONENT32:
      f = v1 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
      break;
    case kDepthStencil: case kDepth24Stencil8: f = v1 ? kDepthStencil : kDepth24Stencil8; break;
    case GL_RGBA: case GL_RGBA8: f = v1 ? kRgba4 : GL_RGBA8; break;
    case GL_RGB: case GL_RGB8: f = v1 ? kRgb565 : GL_RGB8; break;
    default: break;
  }
  emscripten_glRenderbufferStorage(target, f, width, height);
}

// Shaders

GLuint glCreateShader(GLenum type) {
  const GLuint shader = emscripten_glCreateShader(type);
  if (shader) S().shaders[shader] = ShaderInfo{type, 0, false};
  return shader;
}

void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string,
                    const GLint* length) {
  std::string src;
  for (GLsizei i = 0; i < count; ++i) {
    if (!string[i]) continue;
    if (length && length[i] >= 0)
      src.append(string[i], size_t(length[i]));
    else
      src.append(string[i]);
  }
  src = PrepareSource(std::move(src));
  auto it = S().shaders.find(shader);
  if (it != S().shaders.end() && it->second.type == GL_FRAGMENT_SHADER) {
    it->second.texCoordMask = TexCoordsRead(src);
    it->second.fogCoord = src.find("gl_FogFragCoord") != std::string::npos;
  }
  const GLchar* text = src.c_str();
  emscripten_glShaderSource(shader, 1, &text, nullptr);
}

void glAttachShader(GLuint program, GLuint shader) {
  emscripten_glAttachShader(program, shader);
  std::vector<GLuint>& list = S().programShaders[program];
  if (std::find(list.begin(), list.end(), shader) == list.end()) list.push_back(shader);
}

void glDetachShader(GLuint program, GLuint shader) {
  emscripten_glDetachShader(program, shader);
  std::vector<GLuint>& list = S().programShaders[program];
  list.erase(std::remove(list.begin(), list.end(), shader), list.end());
}

void glLinkProgram(GLuint program) {
  CompleteProgram(program);
  S().programTakesColor.erase(program);
  emscripten_glLinkProgram(program);
}

// The attached shaders as recorded here: the emulation's own list loses a
// shader once it is flagged for deletion, which the engine does right after
// attaching it.
void glGetAttachedShaders(GLuint program, GLsizei maxCount, GLsizei* count, GLuint* shaders) {
  const std::vector<GLuint>& list = S().programShaders[program];
  const GLsizei n = std::min<GLsizei>(maxCount, GLsizei(list.size()));
  for (GLsizei i = 0; i < n; ++i) shaders[i] = list[size_t(i)];
  if (count) *count = n;
}

GLhandleARB glGetHandleARB(GLenum pname) {
  if (pname != GL_PROGRAM_OBJECT_ARB) {
    SetError(GL_INVALID_ENUM);
    return 0;
  }
  return GLhandleARB(GetInt(GL_CURRENT_PROGRAM));
}

// Buffer objects: the layer keeps a copy of each one's contents.

void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  if (size < 0) return SetError(GL_INVALID_VALUE);
  emscripten_glBufferData(target, size, data, usage);
  const GLuint buffer = BoundBuffer(target);
  if (!buffer) return;
  State& s = S();
  s.mapped.erase(buffer);  // a new data store ends a mapping
  std::vector<uint8_t>& copy = s.buffers[buffer];
  if (data)
    copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  else
    copy.assign(size_t(size), 0);
}

void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  emscripten_glBufferSubData(target, offset, size, data);
  auto it = S().buffers.find(BoundBuffer(target));
  if (it == S().buffers.end() || !data || offset < 0 || size < 0 ||
      size_t(offset) + size_t(size) > it->second.size())
    return;
  std::memcpy(it->second.data() + offset, data, size_t(size));
}

void glCopyBufferSubData(GLenum readTarget, GLenum writeTarget, GLintptr readOffset,
                         GLintptr writeOffset, GLsizeiptr size) {
  emscripten_glCopyBufferSubData(readTarget, writeTarget, readOffset, writeOffset, size);
  State& s = S();
  const GLuint from = BoundBuffer(readTarget), to = BoundBuffer(writeTarget);
  auto src = s.buffers.find(from), dst = s.buffers.find(to);
  if (dst == s.buffers.end() || readOffset < 0 || writeOffset < 0 || size < 0 ||
      size_t(writeOffset) + size_t(size) > dst->second.size())
    return;
  if (src == s.buffers.end() || size_t(readOffset) + size_t(size) > src->second.size()) {
    s.buffers.erase(dst);  // read back when next needed
    return;
  }
  std::memmove(dst->second.data() + writeOffset, src->second.data() + readOffset, size_t(size));
}

void glDeleteBuffers(GLsizei n, const GLuint* buffers) {
  State& s = S();
  for (GLsizei i = 0; i < n && buffers; ++i) {
    s.buffers.erase(buffers[i]);
    s.mapped.erase(buffers[i]);
    // Arrays that read from a deleted buffer read from client memory again.
    for (GLuint& source : s.arraySource)
      if (source == buffers[i]) source = 0;
  }
  emscripten_glDeleteBuffers(n, buffers);
}

// Buffer mapping, which WebGL lacks: the program writes into memory of the
// layer's, which goes to the buffer at glUnmapBuffer. The mapping starts with
// the buffer's contents: read back on WebGL 2, the layer's copy on WebGL 1.
void* glMapBuffer(GLenum target, GLenum access) {
  const GLenum binding = BufferBinding(target);
  if (!binding || (access != GL_READ_ONLY && access != GL_WRITE_ONLY && access != GL_READ_WRITE)) {
    SetError(GL_INVALID_ENUM);
    return nullptr;
  }
  const GLuint buffer = GLuint(GetInt(binding));
  if (!buffer || S().mapped.count(buffer)) {
    SetError(GL_INVALID_OPERATION);
    return nullptr;
  }
  GLint size = 0;
  emscripten_glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
  auto& [data, mode] = S().mapped[buffer];
  data.assign(size_t(std::max(size, 1)), 0);
  mode = access;
  if (!ReadBuffer(target, 0, size, data.data())) {
    auto it = S().buffers.find(buffer);
    if (it != S().buffers.end())
      std::memcpy(data.data(), it->second.data(), std::min(it->second.size(), size_t(size)));
  }
  return data.data();
}

GLboolean glUnmapBuffer(GLenum target) {
  const GLenum binding = BufferBinding(target);
  const GLuint buffer = binding ? GLuint(GetInt(binding)) : 0;
  auto it = S().mapped.find(buffer);
  if (!buffer || it == S().mapped.end()) {
    SetError(binding ? GL_INVALID_OPERATION : GL_INVALID_ENUM);
    return GL_FALSE;
  }
  auto& [data, mode] = it->second;
  GLint size = 0;
  emscripten_glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
  if (mode != GL_READ_ONLY && size > 0) {
    emscripten_glBufferSubData(target, 0, size, data.data());
    S().buffers[buffer].assign(data.begin(), data.begin() + size);
  }
  S().mapped.erase(it);
  return GL_TRUE;
}

// Read back on WebGL 2; from the layer's copy on WebGL 1.
void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data) {
  if (!BufferBinding(target)) return SetError(GL_INVALID_ENUM);
  if (ReadBuffer(target, offset, size, data)) return;
  auto it = S().buffers.find(BoundBuffer(target));
  if (it == S().buffers.end()) return SetError(GL_INVALID_OPERATION);
  if (offset < 0 || size < 0 || size_t(offset) + size_t(size) > it->second.size())
    return SetError(GL_INVALID_VALUE);
  std::memcpy(data, it->second.data() + offset, size_t(size));
}

// Client arrays and draws

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  emscripten_glVertexPointer(size, type, stride, pointer);
  NoteArraySource(kPositionArray);
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
  emscripten_glNormalPointer(type, stride, pointer);
  NoteArraySource(kNormalArray);
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  emscripten_glColorPointer(size, type, stride, pointer);
  NoteArraySource(kColorArray);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  emscripten_glTexCoordPointer(size, type, stride, pointer);
  NoteArraySource(kTexCoordArray0 + EM_ASM_INT({ return GLImmediate.clientActiveTexture; }));
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  Draw({mode, first, count, false, 0, nullptr, false, 0, 0});
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
  Draw({mode, 0, count, true, type, indices, false, 0, 0});
}

void glDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                         const GLvoid* indices) {
  Draw({mode, 0, count, true, type, indices, true, start, end});
}

// Missing GL 1.1 odds and ends

void glPixelStoref(GLenum pname, GLfloat param) { glPixelStorei(pname, GLint(param)); }

void glTexEnviv(GLenum target, GLenum pname, const GLint* params) {
  if (pname == GL_TEXTURE_ENV_COLOR) {
    GLfloat c[4];
    for (int i = 0; i < 4; ++i) c[i] = float(double(params[i]) / 2147483647.0);
    glTexEnvfv(target, pname, c);
  } else {
    glTexEnvi(target, pname, params[0]);
  }
}

// The emulation has no spot lights or attenuation (and throws on them), so
// the scalar light parameters, which are only those, have no effect.
void glLightf(GLenum, GLenum, GLfloat) {}
void glLighti(GLenum, GLenum, GLint) {}

void glMaterialf(GLenum face, GLenum pname, GLfloat param) {
  if (pname == GL_SHININESS) glMaterialfv(face, pname, &param);
}
void glMateriali(GLenum face, GLenum pname, GLint param) {
  glMaterialf(face, pname, GLfloat(param));
}

void glLightModeli(GLenum pname, GLint param) { glLightModelf(pname, GLfloat(param)); }

// The emulation's lighting ignores vertex colours, whatever this asks.
void glColorMaterial(GLenum, GLenum) {}

// GLU

GLint gluScaleImage(GLenum format, GLsizei wIn, GLsizei hIn, GLenum typeIn, const void* dataIn,
                    GLsizei wOut, GLsizei hOut, GLenum typeOut, GLvoid* dataOut) {
  const Layout in = ClientLayout(format, typeIn), out = ClientLayout(format, typeOut);
  if (!in.known || !out.known) return GLU_INVALID_ENUM;
  if (wIn < 0 || hIn < 0 || wOut < 0 || hOut < 0) return GLU_INVALID_VALUE;
  if (wIn == 0 || hIn == 0 || wOut == 0 || hOut == 0) return 0;
  const int n = in.comps;
  const size_t inStride = Align(size_t(wIn) * n, GetInt(GL_UNPACK_ALIGNMENT));
  const size_t outStride = Align(size_t(wOut) * n, GetInt(GL_PACK_ALIGNMENT));
  std::vector<uint8_t> tight(size_t(wIn) * size_t(hIn) * n);
  for (GLsizei y = 0; y < hIn; ++y)
    std::memcpy(&tight[size_t(y) * wIn * n], static_cast<const uint8_t*>(dataIn) + y * inStride,
                size_t(wIn) * n);
  const std::vector<uint8_t> scaled = Scale(tight, n, wIn, hIn, wOut, hOut);
  for (GLsizei y = 0; y < hOut; ++y)
    std::memcpy(static_cast<uint8_t*>(dataOut) + y * outStride, &scaled[size_t(y) * wOut * n],
                size_t(wOut) * n);
  return 0;
}

// As the desktop GLU does it: a size that is not a power of two is scaled
// down to the next power of two (within the largest texture), then each
// level is the box-filtered half of the one before, down to 1x1.
GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* data) {
  if (width < 1 || height < 1 || !data) return GLU_INVALID_VALUE;
  const Layout src = ClientLayout(format, type);
  const Storage st = StorageFor(internalFormat);
  if (!src.known || !st.known) return GLU_INVALID_ENUM;
  const GLint maxSize = std::max(1, GetInt(GL_MAX_TEXTURE_SIZE));
  GLsizei w = FloorPow2(std::min(width, maxSize)), h = FloorPow2(std::min(height, maxSize));
  const int n = Components(st.base);
  std::vector<uint8_t> level =
      ToStorage(src, data, width, height, GetInt(GL_UNPACK_ALIGNMENT), st);
  if (w != width || h != height) level = Scale(level, n, width, height, w, h);
  for (GLint i = 0;; ++i) {
    UploadTight(target, i, st.base, w, h, level.data(), false);
    if (i == 0 && target == GL_TEXTURE_2D) NoteLevel0(st.base, st.intensity, w, h);
    if (w == 1 && h == 1) break;
    level = HalveBox(level, n, w, h);
    w = std::max<GLsizei>(1, w / 2);
    h = std::max<GLsizei>(1, h / 2);
  }
  return 0;
}

const GLubyte* gluErrorString(GLenum error) {
  const char* text = "unknown error";
  switch (error) {
    case GL_NO_ERROR: text = "no error"; break;
    case GL_INVALID_ENUM: text = "invalid enumerant"; break;
    case GL_INVALID_VALUE: text = "invalid value"; break;
    case GL_INVALID_OPERATION: text = "invalid operation"; break;
    case GL_STACK_OVERFLOW: text = "stack overflow"; break;
    case GL_STACK_UNDERFLOW: text = "stack underflow"; break;
    case GL_OUT_OF_MEMORY: text = "out of memory"; break;
    case 0x0506: text = "invalid framebuffer operation"; break;
    case GLU_INVALID_ENUM: text = "invalid enumerant"; break;
    case GLU_INVALID_VALUE: text = "invalid value"; break;
    case GLU_OUT_OF_MEMORY: text = "out of memory"; break;
    case GLU_INVALID_OPERATION: text = "invalid operation"; break;
    default: break;
  }
  return reinterpret_cast<const GLubyte*>(text);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Lookup by name

namespace {

struct Entry {
  const char* name;
  const void* address;
};

#define BRIMEL_E(f) {#f, reinterpret_cast<const void*>(&f)},
#define BRIMEL_E_VERTEX(S)                                                               \
  BRIMEL_E(glVertex2##S) BRIMEL_E(glVertex3##S) BRIMEL_E(glVertex4##S)                  \
  BRIMEL_E(glVertex2##S##v) BRIMEL_E(glVertex3##S##v) BRIMEL_E(glVertex4##S##v)         \
  BRIMEL_E(glTexCoord1##S) BRIMEL_E(glTexCoord2##S) BRIMEL_E(glTexCoord3##S)            \
  BRIMEL_E(glTexCoord4##S) BRIMEL_E(glTexCoord1##S##v) BRIMEL_E(glTexCoord2##S##v)      \
  BRIMEL_E(glTexCoord3##S##v) BRIMEL_E(glTexCoord4##S##v)                               \
  BRIMEL_E(glMultiTexCoord1##S) BRIMEL_E(glMultiTexCoord2##S)                           \
  BRIMEL_E(glMultiTexCoord3##S) BRIMEL_E(glMultiTexCoord4##S)                           \
  BRIMEL_E(glMultiTexCoord1##S##v) BRIMEL_E(glMultiTexCoord2##S##v)                     \
  BRIMEL_E(glMultiTexCoord3##S##v) BRIMEL_E(glMultiTexCoord4##S##v)                     \
  BRIMEL_E(glRect##S) BRIMEL_E(glRect##S##v)
#define BRIMEL_E_COLOR(S)                                                                \
  BRIMEL_E(glColor3##S) BRIMEL_E(glColor4##S) BRIMEL_E(glColor3##S##v) BRIMEL_E(glColor4##S##v)
#define BRIMEL_E_NORMAL(S) BRIMEL_E(glNormal3##S) BRIMEL_E(glNormal3##S##v)

const Entry kEntries[] = {
    BRIMEL_E(glBegin) BRIMEL_E(glEnd)
    BRIMEL_E_VERTEX(s) BRIMEL_E_VERTEX(i) BRIMEL_E_VERTEX(f) BRIMEL_E_VERTEX(d)
    BRIMEL_E_COLOR(b) BRIMEL_E_COLOR(s) BRIMEL_E_COLOR(i) BRIMEL_E_COLOR(ub)
    BRIMEL_E_COLOR(us) BRIMEL_E_COLOR(ui) BRIMEL_E_COLOR(f) BRIMEL_E_COLOR(d)
    BRIMEL_E_NORMAL(b) BRIMEL_E_NORMAL(s) BRIMEL_E_NORMAL(i) BRIMEL_E_NORMAL(f)
    BRIMEL_E_NORMAL(d)
    BRIMEL_E(glGenLists) BRIMEL_E(glNewList) BRIMEL_E(glEndList) BRIMEL_E(glCallList)
    BRIMEL_E(glCallLists) BRIMEL_E(glListBase) BRIMEL_E(glDeleteLists) BRIMEL_E(glIsList)
    BRIMEL_E(glPushAttrib) BRIMEL_E(glPopAttrib)
    BRIMEL_E(glEnable) BRIMEL_E(glDisable) BRIMEL_E(glIsEnabled) BRIMEL_E(glActiveTexture)
    BRIMEL_E(glMatrixMode) BRIMEL_E(glLoadIdentity) BRIMEL_E(glLoadMatrixf)
    BRIMEL_E(glLoadMatrixd) BRIMEL_E(glMultMatrixf) BRIMEL_E(glMultMatrixd) BRIMEL_E(glOrtho)
    BRIMEL_E(glFrustum) BRIMEL_E(glTranslatef) BRIMEL_E(glTranslated) BRIMEL_E(glRotatef)
    BRIMEL_E(glRotated) BRIMEL_E(glScalef) BRIMEL_E(glScaled) BRIMEL_E(glPushMatrix)
    BRIMEL_E(glPopMatrix) BRIMEL_E(glBindTexture)
    BRIMEL_E(glDeleteTextures) BRIMEL_E(glTexImage2D) BRIMEL_E(glTexSubImage2D)
    BRIMEL_E(glCopyTexImage2D) BRIMEL_E(glCopyTexSubImage2D) BRIMEL_E(glTexParameteri)
    BRIMEL_E(glTexParameterf) BRIMEL_E(glTexParameteriv) BRIMEL_E(glTexParameterfv)
    BRIMEL_E(glGetTexParameteriv) BRIMEL_E(glGetTexParameterfv)
    BRIMEL_E(glReadPixels) BRIMEL_E(glHint) BRIMEL_E(glGetString) BRIMEL_E(glGetError)
    BRIMEL_E(glGetFloatv) BRIMEL_E(glGetIntegerv) BRIMEL_E(glGetBooleanv)
    BRIMEL_E(glRenderbufferStorage)
    BRIMEL_E(glCreateShader) BRIMEL_E(glShaderSource) BRIMEL_E(glAttachShader)
    BRIMEL_E(glDetachShader) BRIMEL_E(glLinkProgram) BRIMEL_E(glGetAttachedShaders)
    BRIMEL_E(glGetHandleARB) BRIMEL_E(glBufferData) BRIMEL_E(glBufferSubData)
    BRIMEL_E(glCopyBufferSubData) BRIMEL_E(glDeleteBuffers) BRIMEL_E(glMapBuffer)
    BRIMEL_E(glUnmapBuffer) BRIMEL_E(glGetBufferSubData)
    BRIMEL_E(glVertexPointer) BRIMEL_E(glNormalPointer) BRIMEL_E(glColorPointer)
    BRIMEL_E(glTexCoordPointer) BRIMEL_E(glDrawArrays) BRIMEL_E(glDrawElements)
    BRIMEL_E(glDrawRangeElements)
    BRIMEL_E(glPixelStoref) BRIMEL_E(glTexEnviv) BRIMEL_E(glLightf) BRIMEL_E(glLighti)
    BRIMEL_E(glMaterialf) BRIMEL_E(glMateriali) BRIMEL_E(glLightModeli)
    BRIMEL_E(glColorMaterial)
    BRIMEL_E(gluScaleImage) BRIMEL_E(gluBuild2DMipmaps) BRIMEL_E(gluErrorString)
};

#undef BRIMEL_E
#undef BRIMEL_E_VERTEX
#undef BRIMEL_E_COLOR
#undef BRIMEL_E_NORMAL

// GL_ARB_shader_objects names of the core shader calls defined here.
constexpr const char* kObjectNames[][2] = {
    {"glCreateShaderObject", "glCreateShader"},
    {"glAttachObject", "glAttachShader"},
    {"glDetachObject", "glDetachShader"},
    {"glGetAttachedObjects", "glGetAttachedShaders"},
};

const void* Find(const std::string& name) {
  for (const Entry& e : kEntries)
    if (name == e.name) return e.address;
  return nullptr;
}

}  // namespace

namespace plat::web {

bool FixupContextCurrent() {
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
  if (!context) return false;
  EmscriptenWebGLContextAttributes attributes;
  const int version = emscripten_webgl_get_context_attributes(context, &attributes) ==
                              EMSCRIPTEN_RESULT_SUCCESS
                          ? attributes.majorVersion
                          : 1;
  // Once per context: start the emulation's immediate mode as
  // Browser.createContext would have.
  const int started = EM_ASM_INT({
    var context = GL.currentContext;
    if (!context || context.immediateModeStarted) return 0;
    context.immediateModeStarted = true;
    if (typeof GLImmediate != 'undefined') {
      Module.useWebGL = true;
      GLImmediate.init();
    }
    return 1;
  });
  if (started) {
    ResetState();
    S().webgl = version;
    BuildExtensions();
  }
  return true;
}

const void* FixupProcAddress(const char* name) {
  if (!name) return nullptr;
  std::string key = name;
  if (const void* f = Find(key)) return f;
  // glLinkProgramARB, glRenderbufferStorageEXT, ...: the core name.
  for (const char* suffix : {"ARB", "EXT", "OES"}) {
    const size_t n = std::strlen(suffix);
    if (key.size() > n && key.compare(key.size() - n, n, suffix) == 0) {
      key.resize(key.size() - n);
      for (const auto& alias : kObjectNames)
        if (key == alias[0]) key = alias[1];
      return Find(key);
    }
  }
  return nullptr;
}

}  // namespace plat::web
