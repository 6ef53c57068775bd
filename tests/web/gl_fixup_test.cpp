// Browser test of the GL fix-up layer (platform/web/gl_fixup.cpp). It makes a
// WebGL context on canvas #canvas under Emscripten's legacy GL emulation,
// draws through each path the layer fixes, reads the pixels back and prints
// "PASS name" or "FAIL name: detail" per case, then "DONE".
//
// The context is WebGL 2, as the backend makes it. With the argument
// BRIMEL_WEBGL=1 it is WebGL 1, where a non-power-of-two texture is clamped rather
// than repeated and has no mipmaps; the cases expect that there.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/web/gl_fixup.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Draws small shapes into a 64 x 64 canvas and compares the pixels and state read back with what
// desktop GL would give. main creates the context, makes it current, calls FixupContextCurrent and
// then runs the case functions in turn, all on that one context. A case function opens a Case,
// calls Reset, draws, and records mismatches through Expect or ExpectPixel; the Case prints its
// verdict when it goes out of scope. Since GL state outlives a case, whatever Reset does not
// restore has to be put back by the case that changed it. Extension functions are looked up
// through Proc, which asks the layer before Emscripten.
extern "C" void* emscripten_GetProcAddress(const char* name);

namespace {

// Width and height of the canvas and of the projection, so one GL unit is one pixel and sample
// positions run from 0 to 63.
constexpr int kSize = 64;
// Set by main before the first case runs; the cases on non-power-of-two textures and on the
// extension list choose their expectations by it.
bool webgl2 = true;

// ---------------------------------------------------------------------------
// Reporting

struct Case {
  std::string name;
  std::string failures;

  explicit Case(std::string n) : name(std::move(n)) {}
  // Records a failure and carries on, so one run can report several, joined by "; ". The detail
  // string is built by the caller even when ok is true.
  void Expect(bool ok, const std::string& detail) {
    if (ok) return;
    if (!failures.empty()) failures += "; ";
    failures += detail;
  }
  // Runs on every way out of a case function, early returns included, so each case gives exactly
  // one line.
  ~Case() {
    // Whatever the case did must not have left a GL error behind.
    const GLenum error = glGetError();
    // An error that a case provokes on purpose must be fetched with glGetError inside the case, or
    // it is counted here.
    if (error != GL_NO_ERROR) Expect(false, "GL error 0x" + Hex(error));
    if (failures.empty())
      std::printf("PASS %s\n", name.c_str());
    else
      std::printf("FAIL %s: %s\n", name.c_str(), failures.c_str());
  }
  static std::string Hex(unsigned v) {
    char b[16];
    // Eight hex digits and the terminator fit easily into the 16 bytes; the callers put the 0x in
    // front.
    std::snprintf(b, sizeof b, "%X", v);
    return b;
  }
};

struct Rgba {
  // Channels from 0 to 255. Alpha is read but neither compared by Near nor printed by Str, so
  // expected colours may carry any value there.
  int r, g, b, a;
};

std::string Str(const Rgba& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Reads from the framebuffer bound at the time, with y counted from the bottom. The buffer starts
// as zeros, so a read that fails looks black and not random.
Rgba Pixel(int x, int y) {
  uint8_t p[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], p[3]};
}

// The colour is within `tolerance` of r, g, b on every channel.
bool Near(const Rgba& p, int r, int g, int b, int tolerance = 2) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
         std::abs(p.b - b) <= tolerance;
}

// The default tolerance of 2 leaves room for rounding, as 0.5 may become 127 or 128. Cases that
// check the order or exact value of uploaded bytes pass 0.
void ExpectPixel(Case& c, int x, int y, int r, int g, int b, int tolerance = 2) {
  const Rgba p = Pixel(x, y);
  c.Expect(Near(p, r, g, b, tolerance), "pixel " + std::to_string(x) + "," + std::to_string(y) +
                                            " is " + Str(p) + ", wanted " + Str({r, g, b, 255}));
}

// ---------------------------------------------------------------------------
// Drawing

// A clean frame and default state: black, 1:1 pixel projection, white, no
// texture, blend, alpha test, lighting or program.
void Reset() {
  // Program 0 selects the fixed-function pipeline, which the matrix and colour calls below act on.
  // Viewport, buffer bindings, client arrays and list base are not touched here; cases that change
  // them must undo it.
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  // 4 is GL's default. Several cases set 1 for tightly packed rows, and a later upload of padded
  // rows would be read wrongly if that stayed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Pixel x has its centre at x + 0.5, so a shape from 0 to 16 covers exactly the pixels 0 to 15.
  glOrtho(0, kSize, 0, kSize, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(1, 1, 1, 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A textured quad over pixels [x0, x1) x [y0, y1).
void Quad(float x0, float y0, float x1, float y1, float s0 = 0, float t0 = 0, float s1 = 1,
          float t1 = 1) {
  // Goes round the corners starting at (x0, y0). t grows upwards, so the first row of texel data
  // appears at the bottom of the quad.
  glBegin(GL_QUADS);
  glTexCoord2f(s0, t0);
  glVertex2f(x0, y0);
  glTexCoord2f(s1, t0);
  glVertex2f(x1, y0);
  glTexCoord2f(s1, t1);
  glVertex2f(x1, y1);
  glTexCoord2f(s0, t1);
  glVertex2f(x0, y1);
  glEnd();
}

GLuint Texture(GLint internal, GLsizei w, GLsizei h, GLenum format, const void* data,
               GLint filter = GL_NEAREST, GLint wrap = GL_CLAMP_TO_EDGE) {
  // The new texture stays bound on return, so a caller can draw at once, and one that creates
  // several must bind the one it wants.
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // GL's default minification filter needs mipmaps. With level 0 alone the texture would be
  // incomplete, so a filter without mipmaps is set by default.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Rows are read with the current unpack alignment, which the caller has to set to match its
  // data. With null data the storage is only allocated.
  glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, data);
  return id;
}

// An entry point as the backend resolves it: the layer first.
void* Proc(const char* name) {
  // Null from the layer means that it does not handle the name; the result can still be null if
  // Emscripten does not know it either.
  if (const void* own = plat::web::FixupProcAddress(name)) return const_cast<void*>(own);
  return emscripten_GetProcAddress(name);
}

// ---------------------------------------------------------------------------
// Cases

void DisplayListQuad() {
  Case c("display list draws a textured quad");
  Reset();
  // Red, green / blue, white.
  const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const GLuint tex = Texture(GL_RGBA, 2, 2, GL_RGBA, texels);
  // Unbound again, and texturing is still off, so the quads can only come out textured through the
  // bind and the enable recorded in the list.
  glBindTexture(GL_TEXTURE_2D, 0);

  const GLuint list = glGenLists(1);
  c.Expect(list != 0, "glGenLists gave 0");
  glNewList(list, GL_COMPILE);
  glBindTexture(GL_TEXTURE_2D, tex);
  glEnable(GL_TEXTURE_2D);
  Quad(0, 0, 16, 16);
  // Part of the list, so it moves the matrix at each call: the first copy covers x 0 to 15, the
  // second 32 to 47.
  glTranslatef(32, 0, 0);
  glEndList();
  // Compiling draws nothing and changes nothing.
  ExpectPixel(c, 4, 4, 0, 0, 0);
  c.Expect(!glIsEnabled(GL_TEXTURE_2D), "GL_TEXTURE_2D enabled by compiling");

  glCallList(list);
  glCallList(list);  // after the recorded translation: 32 pixels right
  // The two calls have moved the modelview matrix by 64 in all; this takes it back.
  glLoadIdentity();
  for (int copy = 0; copy < 2; ++copy) {
    // Each texel covers 8 x 8 pixels of a copy, so offsets 4 and 12 sample the middle of a texel.
    const int x = copy * 32;
    ExpectPixel(c, x + 4, 4, 255, 0, 0);
    ExpectPixel(c, x + 12, 4, 0, 255, 0);
    ExpectPixel(c, x + 4, 12, 0, 0, 255);
    ExpectPixel(c, x + 12, 12, 255, 255, 255);
  }
  // Lies in the gap between the copies, x 16 to 31, which must stay black.
  ExpectPixel(c, 20, 4, 0, 0, 0);

  c.Expect(glIsList(list), "glIsList false for a compiled list");
  glDeleteLists(list, 1);
  c.Expect(!glIsList(list), "glIsList true after glDeleteLists");
  glClear(GL_COLOR_BUFFER_BIT);
  // Calling a list that no longer exists must draw nothing and raise no error; the Case destructor
  // would report one.
  glCallList(list);
  ExpectPixel(c, 4, 4, 0, 0, 0);
  glDeleteTextures(1, &tex);
}

void CallListsLikeText() {
  Case c("glCallLists with a list base draws text as fonts do");
  Reset();
  // One list for every value of a byte, so base plus a character code always stays inside the
  // range.
  const GLuint base = glGenLists(256);
  const GLuint other = glGenLists(2);
  // The second range may lie wholly after the first or wholly before it; anything else shares a
  // list number.
  c.Expect(base != 0 && (other >= base + 256 || other + 2 <= base),
           "glGenLists ranges overlap: " + std::to_string(base) + ", " + std::to_string(other));
  // 'A' red, 'B' green, 'C' calls 'A' and then draws blue; each glyph is
  // 8 pixels wide and moves on by its width.
  auto glyph = [base](char ch, float r, float g, float b, GLuint nested) {
    // char may be signed; without the cast a code above 127 would give a number below base.
    glNewList(base + static_cast<unsigned char>(ch), GL_COMPILE);
    // Recorded as a call, not run now. When 'C' is executed it draws 'A', takes over the move by 8
    // that 'A' makes, and puts its own square after it.
    if (nested) glCallList(nested);
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(8, 0);
    glVertex2f(8, 8);
    glVertex2f(0, 8);
    glEnd();
    glTranslatef(8, 0, 0);
    glEndList();
  };
  glyph('A', 1, 0, 0, 0);
  glyph('B', 0, 1, 0, 0);
  glyph('C', 0, 0, 1, base + 'A');
  glListBase(base);
  // The glyph lists move the matrix and do not undo it, so the push and pop take back all 32
  // pixels of the text.
  glPushMatrix();
  glTranslatef(0, 40, 0);
  // Each byte is added to the list base, so 'A' (65) calls base + 65. Red covers x 0 to 7, green 8
  // to 15, the nested red 16 to 23 and blue 24 to 31, all from y 40.
  glCallLists(3, GL_UNSIGNED_BYTE, "ABC");
  glPopMatrix();
  ExpectPixel(c, 4, 44, 255, 0, 0);
  ExpectPixel(c, 12, 44, 0, 255, 0);
  ExpectPixel(c, 20, 44, 255, 0, 0);
  ExpectPixel(c, 28, 44, 0, 0, 255);
  ExpectPixel(c, 36, 44, 0, 0, 0);
  GLint listBase = 0;
  glGetIntegerv(GL_LIST_BASE, &listBase);
  c.Expect(GLuint(listBase) == base, "GL_LIST_BASE is " + std::to_string(listBase));
  // Reset leaves the list base alone, and it would shift the numbers of any later glCallLists.
  glListBase(0);
  glDeleteLists(base, 256);
  glDeleteLists(other, 2);
}

void BgrUploadsAndReadback() {
  Case c("BGRA and BGR uploads, read back as GL_BGR_EXT");
  Reset();
  glEnable(GL_TEXTURE_2D);
  // Two BGRA texels: (r 50, g 100, b 200) and (r 250, g 20, b 10).
  const uint8_t bgra[] = {200, 100, 50, 255, 10, 20, 250, 255};
  const GLuint t1 = Texture(GL_RGBA8, 2, 1, GL_BGRA_EXT, bgra);
  // Two texels on two pixels, one each. With tolerance 0 a swap of red and blue cannot pass.
  Quad(0, 0, 2, 1);
  ExpectPixel(c, 0, 0, 50, 100, 200, 0);
  ExpectPixel(c, 1, 0, 250, 20, 10, 0);
  // A BGRA update of the second texel to pure red.
  const uint8_t red[] = {0, 0, 255, 255};
  // Replaces the texel at x offset 1 only; in BGRA order the third byte is red.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 1, 0, 1, 1, GL_BGRA_EXT, GL_UNSIGNED_BYTE, red);
  Quad(0, 0, 2, 1);
  ExpectPixel(c, 1, 0, 255, 0, 0, 0);

  // Three by two BGR texels, rows padded to 4 bytes (9 + 3) as the default
  // unpack alignment says.
  const uint8_t bgr[] = {0, 0,   255, 0,   255, 0, 255, 0, 0,   0xEE, 0xEE, 0xEE,
                         0, 255, 255, 255, 255, 0, 255, 0, 255, 0xEE, 0xEE, 0xEE};
  // Relies on the unpack alignment of 4 from Reset. Read as tight rows, the second row would start
  // at the 0xEE bytes.
  const GLuint t2 = Texture(GL_RGB8, 3, 2, GL_BGR_EXT, bgr);
  Quad(0, 16, 3, 18);
  const Rgba want[2][3] = {{{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}},
                           {{255, 255, 0, 0}, {0, 255, 255, 0}, {255, 0, 255, 0}}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      ExpectPixel(c, x, 16 + y, want[y][x].r, want[y][x].g, want[y][x].b, 0);

  // The screenshot's read: BGR, rows padded to 4 bytes; the padding is left
  // as it was.
  uint8_t shot[24];
  // Every byte gets a known value first, so that a write into the padding can be seen. Two rows of
  // 3 * 3 = 9 bytes, rounded up to 12, make the 24.
  std::memset(shot, 0x77, sizeof shot);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 16, 3, 2, GL_BGR_EXT, GL_UNSIGNED_BYTE, shot);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const uint8_t* p = shot + y * 12 + x * 3;
      const Rgba w = want[y][x];
      c.Expect(p[0] == w.b && p[1] == w.g && p[2] == w.r,
               "BGR read of " + std::to_string(x) + "," + std::to_string(y) + " gave " +
                   std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]));
    }
    // Bytes 9 to 11 of a row are padding; the first and the last of them are checked.
    c.Expect(shot[y * 12 + 9] == 0x77 && shot[y * 12 + 11] == 0x77, "row padding overwritten");
  }
  // Tight rows when the pack alignment is 1.
  uint8_t tight[18];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 16, 3, 2, GL_BGR_EXT, GL_UNSIGNED_BYTE, tight);
  // Without padding row 1 starts at byte 9. Its first texel is yellow, which in BGR order reads 0,
  // 255, 255.
  c.Expect(tight[9] == 0 && tight[10] == 255 && tight[11] == 255,
           "second row at byte 9 is " + std::to_string(tight[9]) + "," + std::to_string(tight[10]) +
               "," + std::to_string(tight[11]));
  glDeleteTextures(1, &t1);
  glDeleteTextures(1, &t2);
}

void LuminanceUploads() {
  Case c("luminance textures with legacy internal formats");
  Reset();
  glEnable(GL_TEXTURE_2D);
  // The rows are 2 bytes long. With an alignment of 4 the second row would be looked for at byte
  // 4, past the end of grey.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Internal format 1, as the engine's default texture has it.
  const uint8_t grey[] = {0, 85, 170, 255};
  // In old GL a plain number as internal format is the count of components: 1 stands for
  // luminance.
  const GLuint t1 = Texture(1, 2, 2, GL_LUMINANCE, grey);
  Quad(0, 0, 2, 2);
  ExpectPixel(c, 0, 0, 0, 0, 0, 0);
  ExpectPixel(c, 1, 0, 85, 85, 85, 0);
  // The second row of texels, 170 and 255, lies one pixel up.
  ExpectPixel(c, 0, 1, 170, 170, 170, 0);
  ExpectPixel(c, 1, 1, 255, 255, 255, 0);
  const GLuint t2 = Texture(GL_LUMINANCE8, 2, 2, GL_LUMINANCE, grey);
  Quad(4, 0, 6, 2);
  ExpectPixel(c, 5, 0, 85, 85, 85, 0);

  // A font atlas: luminance 255 and coverage as alpha, internal format 2,
  // drawn with the alpha test the engine's text output uses.
  const uint8_t atlas[] = {255, 0, 255, 255};
  // 2 components: luminance and alpha. Both texels have luminance 255, so they differ in alpha
  // only, 0 and 255.
  const GLuint t3 = Texture(2, 2, 1, GL_LUMINANCE_ALPHA, atlas);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_ALPHA_TEST);
  // Blending is off, so only this test can keep the background: alpha 0 is below 0.1 and its
  // pixels are dropped, alpha 1 passes.
  glAlphaFunc(GL_GEQUAL, 0.1f);
  glColor3f(1, 1, 0);
  Quad(0, 0, 16, 8);
  glDisable(GL_ALPHA_TEST);
  ExpectPixel(c, 4, 4, 0, 0, 255);     // no coverage: background
  ExpectPixel(c, 12, 4, 255, 255, 0);  // covered: the text colour
  glDeleteTextures(1, &t1);
  glDeleteTextures(1, &t2);
  glDeleteTextures(1, &t3);
}

void FragmentOnlyProgram() {
  Case c("program with only a fragment shader");
  Reset();
  // As the engine's shader units do it: ARB entry points by name.
  auto createProgram =
      reinterpret_cast<PFNGLCREATEPROGRAMOBJECTARBPROC>(Proc("glCreateProgramObjectARB"));
  auto createShader =
      reinterpret_cast<PFNGLCREATESHADEROBJECTARBPROC>(Proc("glCreateShaderObjectARB"));
  auto shaderSource = reinterpret_cast<PFNGLSHADERSOURCEARBPROC>(Proc("glShaderSourceARB"));
  auto compile = reinterpret_cast<PFNGLCOMPILESHADERARBPROC>(Proc("glCompileShaderARB"));
  auto getParam =
      reinterpret_cast<PFNGLGETOBJECTPARAMETERIVARBPROC>(Proc("glGetObjectParameterivARB"));
  auto attach = reinterpret_cast<PFNGLATTACHOBJECTARBPROC>(Proc("glAttachObjectARB"));
  auto deleteObject = reinterpret_cast<PFNGLDELETEOBJECTARBPROC>(Proc("glDeleteObjectARB"));
  auto link = reinterpret_cast<PFNGLLINKPROGRAMARBPROC>(Proc("glLinkProgramARB"));
  auto use = reinterpret_cast<PFNGLUSEPROGRAMOBJECTARBPROC>(Proc("glUseProgramObjectARB"));
  auto uniformLoc =
      reinterpret_cast<PFNGLGETUNIFORMLOCATIONARBPROC>(Proc("glGetUniformLocationARB"));
  auto uniform1i = reinterpret_cast<PFNGLUNIFORM1IARBPROC>(Proc("glUniform1iARB"));
  // Calling through a null pointer would end the whole run, so the case fails here and the others
  // still get their turn.
  if (!createProgram || !createShader || !shaderSource || !compile || !getParam || !attach ||
      !deleteObject || !link || !use || !uniformLoc || !uniform1i) {
    c.Expect(false, "an ARB shader entry point did not resolve");
    return;
  }
  // Texture times colour, with red and blue swapped: only the shader does
  // that, so the result shows it ran, with the texture coordinates and the
  // colour of the vertices.
  const GLcharARB* source =
      "#version 110\n"
      "uniform sampler2D tex;\n"
      "void main() {\n"
      "  vec4 c = texture2D(tex, gl_TexCoord[0].st) * gl_Color;\n"
      "  gl_FragColor = vec4(c.b, c.g, c.r, 1.0);\n"
      "}\n";
  const GLhandleARB program = createProgram();
  const GLhandleARB shader = createShader(GL_FRAGMENT_SHADER_ARB);
  shaderSource(shader, 1, &source, nullptr);
  compile(shader);
  GLint status = 0;
  getParam(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
  c.Expect(status == 1, "fragment shader did not compile");
  attach(program, shader);
  // An attached shader is only marked for deletion and lives on until the program lets go of it,
  // so the link below still finds it.
  deleteObject(shader);
  link(program);
  // Cleared so that the 1 left by the compile query cannot pass for a successful link.
  status = 0;
  getParam(program, GL_OBJECT_LINK_STATUS_ARB, &status);
  c.Expect(status == 1, "program did not link");
  // Both stages are there, the fragment shader although flagged for
  // deletion, and the vertex shader the link added.
  auto attached = reinterpret_cast<PFNGLGETATTACHEDOBJECTSARBPROC>(Proc("glGetAttachedObjectsARB"));
  GLhandleARB objects[4] = {};
  GLsizei count = 0;
  // If the function did not resolve, count stays 0 and the check below fails without a null call.
  if (attached) attached(program, 4, &count, objects);
  c.Expect(count == 2 && objects[0] == shader, "attached objects: " + std::to_string(count));

  const uint8_t texels[] = {255, 255, 255, 255, 128, 128, 128, 255};  // white, grey
  const GLuint tex = Texture(GL_RGBA, 2, 1, GL_RGBA, texels);
  use(program);
  auto handle = reinterpret_cast<PFNGLGETHANDLEARBPROC>(Proc("glGetHandleARB"));
  c.Expect(handle && handle(GL_PROGRAM_OBJECT_ARB) == program, "glGetHandleARB is not the program");
  // The sampler is given texture unit 0, where Texture left tex bound. A uniform can only be set
  // while its program is in use, so this has to follow use(program).
  uniform1i(uniformLoc(program, "tex"), 0);
  // Red times white, with red and blue swapped, gives blue 255; times grey 128 it gives blue 128.
  // GL_TEXTURE_2D stays disabled, as a program samples the bound texture without it.
  glColor3f(1, 0, 0);
  Quad(0, 0, 16, 8);
  use(0);
  ExpectPixel(c, 4, 4, 0, 0, 255);
  ExpectPixel(c, 12, 4, 0, 0, 128);
  // Fixed function again afterwards.
  glColor3f(0, 1, 0);
  // Texturing was never enabled in this case, so plain green shows that drawing without a program
  // works again.
  Quad(0, 16, 8, 24);
  ExpectPixel(c, 4, 20, 0, 255, 0);
  deleteObject(program);
  glDeleteTextures(1, &tex);
}

// A program from core entry points, by their C names; 0 when it fails.
GLuint Program(const char* vertex, const char* fragment) {
  const GLuint program = glCreateProgram();
  for (const auto& [type, source] :
       {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
    // A null source leaves that stage out, which is how the vertex-only program is made.
    if (!source) continue;
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // The caller gets 0 for a compile error as for a link error, and using program 0 just selects
    // fixed function.
    if (!ok) return 0;
    glAttachShader(program, shader);
    // Only marks the shader; it goes when the program is deleted, so the caller has a single
    // object to clean up.
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  return linked ? program : 0;
}

void VertexShaderPrograms() {
  Case c("programs with only a vertex shader, or one without gl_Color");
  Reset();
  // Only a vertex shader: the fragment stage shows its colour.
  const GLuint swizzle = Program(
      "void main() { gl_Position = ftransform(); gl_FrontColor = gl_Color.gbra; }\n", nullptr);
  c.Expect(swizzle != 0, "vertex-only program did not link");
  // A vertex shader that reads no colour: a begin/end block with colours
  // must still draw, and without a GL error.
  const GLuint orange = Program("void main() { gl_Position = ftransform(); }\n",
                                "void main() { gl_FragColor = vec4(1.0, 0.5, 0.0, 1.0); }\n");
  c.Expect(orange != 0, "program without gl_Color did not link");
  glUseProgram(swizzle);
  // The swizzle .gbra turns red (1, 0, 0, 1) into (0, 0, 1, 1). Blue therefore shows that the
  // vertex shader ran and that its colour reached the fragment stage.
  glColor3f(1, 0, 0);
  Quad(0, 0, 8, 8);
  glUseProgram(orange);
  glBegin(GL_QUADS);
  // The block carries a colour for its vertices that the program has no input for. Green on screen
  // would mean that fixed function drew it.
  glColor3f(0, 1, 0);
  glVertex2f(16, 0);
  glVertex2f(24, 0);
  glVertex2f(24, 8);
  glVertex2f(16, 8);
  glEnd();
  glUseProgram(0);
  ExpectPixel(c, 4, 4, 0, 0, 255);
  ExpectPixel(c, 20, 4, 255, 128, 0);
  glDeleteProgram(swizzle);
  glDeleteProgram(orange);
}

void NonPowerOfTwo() {
  Case c(webgl2 ? "non-power-of-two texture repeats (WebGL 2)"
                : "non-power-of-two texture is clamped, not black (WebGL 1)");
  Reset();
  glEnable(GL_TEXTURE_2D);
  // 3x3 texels, each of its own colour.
  uint8_t texels[3 * 3 * 3];
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = texels + (y * 3 + x) * 3;
      // Red is 60, 150 or 240 by column and green the same by row, so a pixel tells which texel it
      // came from.
      p[0] = uint8_t(60 + 90 * x);
      p[1] = uint8_t(60 + 90 * y);
      p[2] = 40;
    }
  // Rows are 9 bytes long without padding. The 3 x 3 mipmap level further down depends on this as
  // well.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLuint tex = Texture(GL_RGB, 3, 3, GL_RGB, texels, GL_NEAREST, GL_REPEAT);
  // Two repetitions over 12 pixels: each texel covers 2 by 2 pixels.
  Quad(0, 0, 12, 12, 0, 0, 2, 2);
  // Pixel 1 falls in texel 0. Pixel 5 has s = 5.5 / 6 = 0.92 and falls in texel 2, the last of the
  // first repetition.
  ExpectPixel(c, 1, 1, 60, 60, 40, 0);
  ExpectPixel(c, 5, 1, 240, 60, 40, 0);
  // Pixel 7 has s = 7.5 / 6 = 1.25. Repeated, that is 0.25 and texel 0 again; clamped, it stays on
  // texel 2.
  if (webgl2)
    ExpectPixel(c, 7, 7, 60, 60, 40, 0);  // the second repetition starts over
  else
    ExpectPixel(c, 7, 7, 240, 240, 40, 0);  // the edge texel, stretched
  GLint wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  // The mode the program asked for must be reported even where the texture is in fact clamped.
  c.Expect(wrap == GL_REPEAT, "GL_TEXTURE_WRAP_S reads back as 0x" + Case::Hex(unsigned(wrap)));

  // A 6x6 texture with its own mipmap chain (6, 3, 1), green, red, blue.
  GLuint mip = 0;
  glGenTextures(1, &mip);
  glBindTexture(GL_TEXTURE_2D, mip);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  const uint8_t colors[3][3] = {{0, 255, 0}, {255, 0, 0}, {0, 0, 255}};
  // Integer halving gives 6, 3, 1, the same rounding down that GL uses for level sizes; a wrong
  // size would make the chain incomplete.
  for (int level = 0, size = 6; level < 3; ++level, size /= 2) {
    std::vector<uint8_t> solid;
    for (int i = 0; i < size * size; ++i)
      solid.insert(solid.end(), colors[level], colors[level] + 3);
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGB8, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 solid.data());
  }
  // Drawn at its own size, so level 0 is used on both versions.
  Quad(20, 0, 26, 6);
  ExpectPixel(c, 22, 2, 0, 255, 0);
  // Drawn at a sixth of its size: the 1x1 level on WebGL 2, level 0 (the
  // only one there) on WebGL 1.
  Quad(30, 0, 31, 1);
  // Six texels per pixel ask for level log2(6) = 2.6, past the last one, so level 2 is used alone:
  // blue.
  if (webgl2)
    ExpectPixel(c, 30, 0, 0, 0, 255, 4);
  else
    ExpectPixel(c, 30, 0, 0, 255, 0, 4);
  glDeleteTextures(1, &tex);
  glDeleteTextures(1, &mip);
}

void PushPopAttrib() {
  Case c("glPushAttrib/glPopAttrib restore GL_TEXTURE_2D, GL_BLEND and the rest");
  Reset();
  const uint8_t red[] = {255, 0, 0, 255};
  const GLuint tex = Texture(GL_RGBA, 1, 1, GL_RGBA, red);
  const GLuint other = Texture(GL_RGBA, 1, 1, GL_RGBA, red);
  // Creating the second texture left that one bound.
  glBindTexture(GL_TEXTURE_2D, tex);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // Saves the enable flags only. The blend function set above is neither saved here nor changed
  // before the matching pop.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  c.Expect(!glIsEnabled(GL_TEXTURE_2D) && !glIsEnabled(GL_BLEND), "disabling did not take");
  glPopAttrib();
  c.Expect(glIsEnabled(GL_TEXTURE_2D), "GL_TEXTURE_2D not enabled again");
  c.Expect(glIsEnabled(GL_BLEND), "GL_BLEND not enabled again");
  // The drawing agrees: half-transparent red texture over blue. Without the
  // texture it would be light blue, without blending plain red.
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor4f(1, 1, 1, 0.5f);
  Quad(0, 0, 8, 8);
  // The source is red with alpha 0.5 over blue, so half of each remains: 128, 0, 127.
  ExpectPixel(c, 4, 4, 128, 0, 127, 3);

  // Three groups in one push: the current colour, then blend function and clear colour, then the
  // texture binding. Each is changed below and checked after the pop.
  glPushAttrib(GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
  glColor3f(0, 1, 0);
  glBlendFunc(GL_ONE, GL_ZERO);
  // Both textures are the same red, so a drawing could not tell them apart; the binding itself is
  // queried below.
  glBindTexture(GL_TEXTURE_2D, other);
  glClearColor(1, 1, 1, 1);
  glPopAttrib();
  GLfloat color[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, color);
  // 1 and 0.5 are exact in binary, so comparing with == is sound here.
  c.Expect(color[0] == 1 && color[1] == 1 && color[2] == 1 && color[3] == 0.5f,
           "current colour not restored");
  GLint v = 0;
  glGetIntegerv(GL_BLEND_SRC_RGB, &v);
  c.Expect(v == GL_SRC_ALPHA, "blend function not restored");
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
  c.Expect(GLuint(v) == tex, "texture binding not restored");
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  // The white set inside the push would have red 1, the blue from before has red 0, so these two
  // channels settle it.
  c.Expect(clear[0] == 0 && clear[2] == 1, "clear colour not restored");

  glPopAttrib();  // nothing left to pop
  // Fetching the expected error also clears it, so the Case destructor does not report it.
  c.Expect(glGetError() == GL_STACK_UNDERFLOW, "popping an empty stack is no underflow");
  glDeleteTextures(1, &tex);
  glDeleteTextures(1, &other);
}

void VertexAndColorVariants() {
  Case c("glVertex2s and the other vertex, colour and rectangle variants");
  Reset();
  // Each draws an 8x8 square in a cell of its own: a colour call, then
  // either a primitive whose corners come from one vertex call, or a
  // rectangle call.
  struct Variant {
    const char* name;
    void (*color)();
    // Used with vertex only. Each entry has either vertex or rect set and the other null, and the
    // loop picks the path by rect.
    GLenum mode;
    void (*vertex)(GLshort x, GLshort y);
    void (*rect)(GLshort x0, GLshort y0, GLshort x1, GLshort y1);
    Rgba want;
  };
  // Integer colours are scaled so that the largest value of the type means 1.0: 127 for b, 65535
  // for us, 2147483647 for i. In between, 32896 / 65535 is 0.502, which gives 128. The lambdas
  // capture nothing, so they convert to plain function pointers.
  const Variant variants[] = {
      {"glVertex2s/glColor3f",
       [] { glColor3f(1, 0, 0); },
       GL_QUADS,
       [](GLshort x, GLshort y) { glVertex2s(x, y); },
       nullptr,
       {255, 0, 0, 0}},
      {"glVertex2i/glColor3ub",
       [] { glColor3ub(0, 255, 0); },
       GL_QUADS,
       [](GLshort x, GLshort y) { glVertex2i(x, y); },
       nullptr,
       {0, 255, 0, 0}},
      {"glVertex2d/glColor4ub",
       [] { glColor4ub(0, 0, 255, 255); },
       GL_QUADS,
       [](GLshort x, GLshort y) { glVertex2d(x, y); },
       nullptr,
       {0, 0, 255, 0}},
      {"glVertex3s/glColor3us",
       [] { glColor3us(65535, 65535, 0); },
       GL_QUADS,
       [](GLshort x, GLshort y) { glVertex3s(x, y, 0); },
       nullptr,
       {255, 255, 0, 0}},
      {"glVertex3i/glColor3b",
       [] { glColor3b(127, 0, 127); },
       GL_QUADS,
       [](GLshort x, GLshort y) { glVertex3i(x, y, 0); },
       nullptr,
       {255, 0, 255, 0}},
      {"glVertex3d/glColor4d",
       [] { glColor4d(0, 1, 1, 1); },
       GL_QUADS,
       [](GLshort x, GLshort y) { glVertex3d(x, y, 0); },
       nullptr,
       {0, 255, 255, 0}},
      {"glVertex4s/glColor4us",
       [] { glColor4us(32896, 0, 0, 65535); },
       GL_QUADS,
       [](GLshort x, GLshort y) { glVertex4s(x, y, 0, 1); },
       nullptr,
       {128, 0, 0, 0}},
      {"glVertex2sv/glColor3ubv",
       [] {
         const GLubyte v[] = {0, 128, 0};
         glColor3ubv(v);
       },
       GL_QUADS,
       [](GLshort x, GLshort y) {
         const GLshort v[] = {x, y};
         glVertex2sv(v);
       },
       nullptr,
       {0, 128, 0, 0}},
      {"glVertex3dv/glColor4fv",
       [] {
         const GLfloat v[] = {0, 0, 0.5f, 1};
         glColor4fv(v);
       },
       GL_QUADS,
       [](GLshort x, GLshort y) {
         const GLdouble v[] = {double(x), double(y), 0};
         glVertex3dv(v);
       },
       nullptr,
       {0, 0, 128, 0}},
      {"GL_QUAD_STRIP/glColor3d",
       [] { glColor3d(0, 0.5, 1); },
       GL_QUAD_STRIP,
       [](GLshort x, GLshort y) { glVertex2s(x, y); },
       nullptr,
       {0, 128, 255, 0}},
      {"GL_POLYGON/glColor3ui",
       [] { glColor3ui(0, 4294967295u, 4294967295u); },
       GL_POLYGON,
       [](GLshort x, GLshort y) { glVertex2s(x, y); },
       nullptr,
       {0, 255, 255, 0}},
      {"glRecti/glColor3s",
       [] { glColor3s(32767, 32767, 32767); },
       0,
       nullptr,
       [](GLshort x0, GLshort y0, GLshort x1, GLshort y1) { glRecti(x0, y0, x1, y1); },
       {255, 255, 255, 0}},
      {"glRectf/glColor3i",
       [] { glColor3i(2147483647, 0, 0); },
       0,
       nullptr,
       [](GLshort x0, GLshort y0, GLshort x1, GLshort y1) { glRectf(x0, y0, x1, y1); },
       {255, 0, 0, 0}},
  };
  int cell = 0;
  for (const Variant& v : variants) {
    // Eight cells fill a row of the canvas, so cell 8 starts at x 0, y 8. The 13 variants take two
    // rows and stay clear of the tiles drawn later at y 40.
    const GLshort x0 = GLshort((cell % 8) * 8), y0 = GLshort((cell / 8) * 8);
    const GLshort x1 = GLshort(x0 + 8), y1 = GLshort(y0 + 8);
    v.color();
    if (v.rect) {
      v.rect(x0, y0, x1, y1);
    } else {
      // A quad strip takes its corners in zigzag order.
      const bool strip = v.mode == GL_QUAD_STRIP;
      glBegin(v.mode);
      v.vertex(x0, y0);
      // Strip order is (x0, y0), (x0, y1), (x1, y0), (x1, y1). The other modes go round the
      // square; that order in a strip would cross over itself.
      v.vertex(strip ? x0 : x1, strip ? y1 : y0);
      v.vertex(x1, strip ? y0 : y1);
      v.vertex(strip ? x1 : x0, y1);
      glEnd();
    }
    const Rgba p = Pixel(x0 + 4, y0 + 4);
    // The same tolerance as Near, with a message that names the variant.
    c.Expect(std::abs(p.r - v.want.r) <= 2 && std::abs(p.g - v.want.g) <= 2 &&
                 std::abs(p.b - v.want.b) <= 2,
             std::string(v.name) + " drew " + Str(p) + ", wanted " + Str(v.want));
    ++cell;
  }

  // The demo's tiles: glTexCoord2fv and glVertex2s in one block of quads.
  const uint8_t texels[] = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
  const GLuint tex = Texture(GL_RGBA, 2, 1, GL_RGBA, texels);
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  // The first tile takes the left half of the texture, red, and the second the right half, blue.
  // Attributes mixed up between the vertices would show as the wrong colour.
  const GLfloat uv[2][4][2] = {{{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}},
                               {{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}}};
  glBegin(GL_QUADS);
  for (int t = 0; t < 2; ++t) {
    // The tiles start at x 16 and 24, so the samples at 20 and 28 are their centres.
    const GLshort x = GLshort(16 + t * 8), y = 40;
    glTexCoord2fv(uv[t][0]);
    glVertex2s(x, y);
    glTexCoord2fv(uv[t][1]);
    glVertex2s(GLshort(x + 8), y);
    glTexCoord2fv(uv[t][2]);
    glVertex2s(GLshort(x + 8), GLshort(y + 8));
    glTexCoord2fv(uv[t][3]);
    glVertex2s(x, GLshort(y + 8));
  }
  glEnd();
  ExpectPixel(c, 20, 44, 255, 0, 0);
  ExpectPixel(c, 28, 44, 0, 0, 255);
  glDeleteTextures(1, &tex);
}

void CurrentAttributes() {
  Case c("current colour, texture coordinates and normal as desktop GL keeps them");
  Reset();
  // A colour given once inside glBegin applies to every later vertex.
  glBegin(GL_TRIANGLES);
  // Set before the first vertex and not repeated, so all three corners must take it over.
  glColor3f(0, 1, 0);
  glVertex2f(0, 0);
  glVertex2f(16, 0);
  glVertex2f(0, 16);
  glEnd();
  // Well inside the triangle, whose slanted edge is x + y = 16.
  ExpectPixel(c, 3, 3, 0, 255, 0);
  GLfloat color[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, color);
  c.Expect(color[0] == 0 && color[1] == 1 && color[2] == 0, "last colour of the block not current");

  // Texture coordinates set before glBegin hold for all its vertices.
  const uint8_t texels[] = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
  const GLuint tex = Texture(GL_RGBA, 2, 1, GL_RGBA, texels);
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  // s = 0.75 is the middle of the blue texel. With one coordinate for all corners the quad is blue
  // throughout; if the value were lost and became 0, it would be red.
  glTexCoord2f(0.75f, 0.5f);
  glBegin(GL_QUADS);
  glVertex2f(20, 0);
  glVertex2f(28, 0);
  glVertex2f(28, 8);
  glVertex2f(20, 8);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  ExpectPixel(c, 24, 4, 0, 0, 255);

  // A normal given outside glBegin: light 0 shines along +z, the default
  // material is 0.8 diffuse over a 0.04 ambient term.
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // Facing the light: (0.8 + 0.04) * 255 = 214. Turned away, the diffuse part vanishes and 0.04 *
  // 255 = 10 is left. The current white plays no part, as GL_COLOR_MATERIAL is off.
  glNormal3f(0, 0, 1);
  Quad(32, 0, 40, 8);
  glNormal3f(0, 0, -1);
  Quad(44, 0, 52, 8);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  ExpectPixel(c, 36, 4, 214, 214, 214, 4);
  ExpectPixel(c, 48, 4, 10, 10, 10, 4);
  glDeleteTextures(1, &tex);
}

void LargeBlocks() {
  Case c("glBegin blocks beyond the emulation's 65536 vertices");
  Reset();
  // 20000 empty quads, then one that shows.
  glColor3f(1, 0, 1);
  glBegin(GL_QUADS);
  // 80000 vertices at a single point cover no pixel, so the one visible quad, vertices 80000 to
  // 80003, shows only if the end of the block gets through.
  for (int i = 0; i < 20000; ++i)
    for (int k = 0; k < 4; ++k) glVertex2f(0, 0);
  glVertex2f(48, 48);
  glVertex2f(56, 48);
  glVertex2f(56, 56);
  glVertex2f(48, 56);
  glEnd();
  ExpectPixel(c, 52, 52, 255, 0, 255);
  // A strip of 20000 vertices over the band y 8..16: no gaps where it is
  // sent in pieces.
  glColor3f(0, 1, 0);
  glBegin(GL_TRIANGLE_STRIP);
  // Each pair shares one x, from 0 for the first to 64 * 9999 / 9999 = 64 for the last, and
  // alternates between the lower and upper edge. A later piece of the strip can only join on if it
  // repeats the last two vertices of the one before.
  for (int i = 0; i < 20000; ++i) glVertex2f(64.0f * float(i / 2) / 9999.0f, i % 2 ? 16.0f : 8.0f);
  glEnd();
  for (int x : {2, 30, 52, 53, 62}) ExpectPixel(c, x, 12, 0, 255, 0);
}

void BufferMapping() {
  Case c("glMapBufferARB and glUnmapBufferARB");
  Reset();
  auto gen = reinterpret_cast<PFNGLGENBUFFERSARBPROC>(Proc("glGenBuffersARB"));
  auto bind = reinterpret_cast<PFNGLBINDBUFFERARBPROC>(Proc("glBindBufferARB"));
  auto data = reinterpret_cast<PFNGLBUFFERDATAARBPROC>(Proc("glBufferDataARB"));
  auto map = reinterpret_cast<PFNGLMAPBUFFERARBPROC>(Proc("glMapBufferARB"));
  auto unmap = reinterpret_cast<PFNGLUNMAPBUFFERARBPROC>(Proc("glUnmapBufferARB"));
  auto read = reinterpret_cast<PFNGLGETBUFFERSUBDATAARBPROC>(Proc("glGetBufferSubDataARB"));
  auto del = reinterpret_cast<PFNGLDELETEBUFFERSARBPROC>(Proc("glDeleteBuffersARB"));
  // All seven are needed below, so one missing entry ends the case before anything is created.
  if (!gen || !bind || !data || !map || !unmap || !read || !del) {
    c.Expect(false, "a buffer entry point did not resolve");
    return;
  }
  const float quad[8] = {0, 0, 8, 0, 8, 8, 0, 8};
  GLuint buffer = 0;
  gen(1, &buffer);
  bind(GL_ARRAY_BUFFER_ARB, buffer);
  // Null data only reserves the 32 bytes; what they hold comes from the mapping.
  data(GL_ARRAY_BUFFER_ARB, sizeof quad, nullptr, GL_STATIC_DRAW_ARB);
  auto* p = static_cast<float*>(map(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB));
  c.Expect(p != nullptr, "glMapBufferARB gave null");
  if (!p) return;
  std::memcpy(p, quad, sizeof quad);
  // The order of the && matters: glGetError is asked after the refused mapping, and it also
  // removes the expected error.
  c.Expect(map(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB) == nullptr &&
               glGetError() == GL_INVALID_OPERATION,
           "a second mapping of the same buffer did not fail");
  // GL does not draw from a buffer that is still mapped, and the floats written through p have to
  // reach it first.
  c.Expect(unmap(GL_ARRAY_BUFFER_ARB) == GL_TRUE, "glUnmapBufferARB failed");
  // The quad comes from the buffer.
  glColor3f(1, 0.5f, 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  // With a buffer bound the pointer is a byte offset, so null means its start.
  glVertexPointer(2, GL_FLOAT, 0, nullptr);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  ExpectPixel(c, 4, 4, 255, 128, 0);
  // Read access shows what is in the buffer, on WebGL 1 too.
  const auto* r = static_cast<const float*>(map(GL_ARRAY_BUFFER_ARB, GL_READ_ONLY_ARB));
  c.Expect(r && std::memcmp(r, quad, sizeof quad) == 0, "mapped for reading, the data differs");
  unmap(GL_ARRAY_BUFFER_ARB);
  float part[2] = {};
  // Two floats in, at byte 8, are the x and y of the second corner: 8 and 0.
  read(GL_ARRAY_BUFFER_ARB, 2 * sizeof(float), sizeof part, part);
  c.Expect(part[0] == 8 && part[1] == 0, "glGetBufferSubDataARB read the wrong bytes");
  bind(GL_ARRAY_BUFFER_ARB, 0);
  del(1, &buffer);
}

// Three 16x16 quads side by side, red, green and blue, laid out as the
// engine's vertex buffers are: every position, then every colour.
struct BlockQuads {
  // Twelve positions of 8 bytes each, so the colours start at byte 96 and the struct has 144
  // bytes. Both blocks are tight, which is what a stride of 0 stands for.
  float pos[12][2];
  uint8_t color[12][4];
};

// Indexed by quad number; the vertices are filled from it and the checks compare with it.
const Rgba kQuadColors[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

BlockQuads MakeBlockQuads() {
  BlockQuads q{};
  for (int i = 0; i < 12; ++i) {
    const int quad = i / 4, corner = i % 4;
    // The left edges are 2, 24 and 46. Quads 16 wide leave 6 pixels between them, so a quad drawn
    // from the wrong vertices lands on another sample point.
    const float x0 = 2.0f + 22.0f * float(quad);
    // Corners 1 and 2 are on the right, 2 and 3 on top. That order goes round the quad, so four
    // vertices work as a fan and as GL_QUADS alike.
    q.pos[i][0] = corner == 1 || corner == 2 ? x0 + 16 : x0;
    q.pos[i][1] = corner >= 2 ? 24 : 8;
    const Rgba& c = kQuadColors[quad];
    q.color[i][0] = uint8_t(c.r), q.color[i][1] = uint8_t(c.g), q.color[i][2] = uint8_t(c.b);
    q.color[i][3] = 255;
  }
  return q;
}

// Quad 1 by 8-bit indices at byte 0, quad 2 by 16-bit ones at 8, quad 0 by
// 32-bit ones at 20, and quad 2 as one GL_QUADS quad at 44.
std::vector<uint8_t> MakeBlockIndices() {
  const uint8_t quad1[] = {4, 5, 6, 4, 6, 7};
  const uint16_t quad2[] = {8, 9, 10, 8, 10, 11};
  const uint32_t quad0[] = {0, 1, 2, 0, 2, 3};
  const uint8_t quad2Quads[] = {8, 9, 10, 11};
  // The parts take bytes 0 to 5, 8 to 19, 20 to 43 and 44 to 47. WebGL wants an index offset to be
  // a multiple of the index size, which holds for 8 with 2-byte and for 20 with 4-byte indices.
  std::vector<uint8_t> bytes(48, 0);
  std::memcpy(&bytes[0], quad1, sizeof quad1);
  std::memcpy(&bytes[8], quad2, sizeof quad2);
  std::memcpy(&bytes[20], quad0, sizeof quad0);
  std::memcpy(&bytes[44], quad2Quads, sizeof quad2Quads);
  return bytes;
}

// Only quad `quad` of the three shows, in `want`.
void ExpectOnlyQuad(Case& c, const std::string& what, int quad, const Rgba& want) {
  for (int q = 0; q < 3; ++q) {
    const Rgba w = q == quad ? want : Rgba{0, 0, 0, 255};
    // The quad centres, x 10, 32 and 54. The other two must be black, so vertices taken from the
    // wrong place are noticed too.
    const Rgba p = Pixel(10 + 22 * q, 16);
    c.Expect(Near(p, w.r, w.g, w.b),
             what + ": quad " + std::to_string(q) + " is " + Str(p) + ", wanted " + Str(w));
  }
}

// The position and colour arrays of BlockQuads at `base`: an offset into the
// bound buffer, or an address.
void BlockArrays(uintptr_t base) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // The pointer remembers which buffer is bound to GL_ARRAY_BUFFER at this call, so the binding
  // has to be right before BlockArrays is called.
  glVertexPointer(2, GL_FLOAT, 0, reinterpret_cast<const void*>(base));
  glColorPointer(4, GL_UNSIGNED_BYTE, 0,
                 reinterpret_cast<const void*>(base + offsetof(BlockQuads, color)));
}

// A vertex buffer with `quads` and an element buffer with `indices`, both
// left bound.
void BlockBuffers(GLuint buffers[2], const BlockQuads& quads, const std::vector<uint8_t>& indices) {
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  // sizeof of the reference is the size of the struct, 144 bytes, which go into the buffer with
  // their layout unchanged.
  glBufferData(GL_ARRAY_BUFFER, sizeof quads, &quads, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size()), indices.data(),
               GL_STATIC_DRAW);
}

void EndArrays() {
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void BufferBlocks() {
  Case c("vertex arrays in separate blocks, from buffers and from client memory");
  Reset();
  const BlockQuads quads = MakeBlockQuads();
  const std::vector<uint8_t> indices = MakeBlockIndices();
  const struct {
    const char* name;
    int quad;
    // The same lambda serves both sources. From buffers it gets null, so i + 8 turns into byte
    // offset 8; from client memory it gets the address of the index bytes.
    void (*draw)(const uint8_t* indices);  // an offset into the element buffer, or an address
  } draws[] = {
      {"glDrawArrays from vertex 4", 1,
       [](const uint8_t*) { glDrawArrays(GL_TRIANGLE_FAN, 4, 4); }},
      {"8-bit indices", 1,
       [](const uint8_t* i) { glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, i); }},
      {"16-bit indices", 2,
       [](const uint8_t* i) { glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, i + 8); }},
      {"32-bit indices by glDrawRangeElements", 0,
       [](const uint8_t* i) {
         // The range 0 to 3 states the lowest and highest vertex used and has to cover all six
         // indices.
         glDrawRangeElements(GL_TRIANGLES, 0, 3, 6, GL_UNSIGNED_INT, i + 20);
       }},
      {"GL_QUADS by indices", 2,
       [](const uint8_t* i) { glDrawElements(GL_QUADS, 4, GL_UNSIGNED_BYTE, i + 44); }},
  };
  GLuint buffers[2] = {};
  BlockBuffers(buffers, quads, indices);
  for (const bool fromBuffers : {true, false}) {
    if (!fromBuffers) {
      // Must come before BlockArrays and the draws: with a buffer still bound, the client
      // addresses would be taken as offsets into it.
      glBindBuffer(GL_ARRAY_BUFFER, 0);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    BlockArrays(fromBuffers ? 0 : reinterpret_cast<uintptr_t>(&quads));
    for (const auto& d : draws) {
      glClear(GL_COLOR_BUFFER_BIT);
      d.draw(fromBuffers ? nullptr : indices.data());
      const char* from = fromBuffers ? " from buffers" : " from client memory";
      ExpectOnlyQuad(c, d.name + std::string(from), d.quad, kQuadColors[d.quad]);
    }
    if (fromBuffers) {
      // The draws leave the bindings and the arrays as they were.
      GLint array = 0, element = 0;
      // Read back as a pointer, though with a buffer bound it holds the offset that was set, 96
      // here.
      void* color = nullptr;
      glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array);
      glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
      glGetPointerv(GL_COLOR_ARRAY_POINTER, &color);
      c.Expect(GLuint(array) == buffers[0] && GLuint(element) == buffers[1] &&
                   reinterpret_cast<uintptr_t>(color) == offsetof(BlockQuads, color),
               "a draw changed the bindings or the colour array's pointer");
    }
    EndArrays();
  }
  glDeleteBuffers(2, buffers);
}

void BufferUpdatesAndBindings() {
  Case c("vertex buffers: new contents, the binding a pointer was set with, interleaved arrays");
  Reset();
  const BlockQuads quads = MakeBlockQuads();
  const std::vector<uint8_t> indices = MakeBlockIndices();
  GLuint buffers[2] = {};
  BlockBuffers(buffers, quads, indices);
  BlockArrays(0);
  auto drawQuad1 = [] {
    glClear(GL_COLOR_BUFFER_BIT);
    // Null is offset 0 of the bound element buffer, where the 8-bit indices of quad 1 are.
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
  };
  // Quad 1 made white by glBufferSubData, then yellow through a mapping
  // that starts with the buffer's contents.
  const size_t quad1Colors = offsetof(BlockQuads, color) + 4 * 4;
  uint8_t white[4][4];
  std::memset(white, 255, sizeof white);
  glBufferSubData(GL_ARRAY_BUFFER, GLintptr(quad1Colors), sizeof white, white);
  drawQuad1();
  ExpectOnlyQuad(c, "after glBufferSubData", 1, {255, 255, 255, 255});
  auto* mapped = static_cast<uint8_t*>(glMapBuffer(GL_ARRAY_BUFFER, GL_READ_WRITE));
  c.Expect(mapped != nullptr, "glMapBuffer gave null");
  if (mapped) {
    // Clears only the blue byte of each colour. Yellow comes out only if red and green still hold
    // the 255 written before, so the mapping must show the current contents.
    for (int k = 0; k < 4; ++k) mapped[quad1Colors + 4 * size_t(k) + 2] = 0;
    c.Expect(glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE, "glUnmapBuffer failed");
  }
  drawQuad1();
  ExpectOnlyQuad(c, "after a mapping", 1, {255, 255, 0, 255});
  // The arrays keep reading the buffer bound when their pointers were set.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLE_FAN, 8, 4);
  ExpectOnlyQuad(c, "the buffer unbound after glVertexPointer", 2, kQuadColors[2]);
  EndArrays();
  // A begin/end block draws its own vertices while a buffer is bound.
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 0, 1);
  // Covers the place of quad 0 but in magenta, so the buffer's own red quad cannot be mistaken for
  // it.
  Quad(2, 8, 18, 24);
  glColor3f(1, 1, 1);
  ExpectOnlyQuad(c, "glBegin with a buffer bound", 0, {255, 0, 255, 255});

  // Interleaved, the layout the emulation draws itself; by 8-bit indices
  // it cannot.
  struct Interleaved {
    // x at byte 0, y at 4 and the colour at 8 make a stride of 12 bytes.
    float x, y;
    uint8_t rgba[4];
  } v[12];
  for (int i = 0; i < 12; ++i) {
    v[i].x = quads.pos[i][0], v[i].y = quads.pos[i][1];
    std::memcpy(v[i].rgba, quads.color[i], 4);
  }
  // Replaces the contents of buffers[0], which is still bound. The pointers are set again below,
  // because the old offsets describe the layout with separate blocks.
  glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STATIC_DRAW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, sizeof(Interleaved), nullptr);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Interleaved),
                 reinterpret_cast<const void*>(offsetof(Interleaved, rgba)));
  glClear(GL_COLOR_BUFFER_BIT);
  // Offset 8 of the element buffer, still bound from BlockBuffers, holds the 16-bit indices of
  // quad 2, which use vertices 8 to 11.
  glDrawRangeElements(GL_TRIANGLES, 8, 11, 6, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(8));
  ExpectOnlyQuad(c, "interleaved, 16-bit indices by glDrawRangeElements", 2, kQuadColors[2]);
  drawQuad1();
  ExpectOnlyQuad(c, "interleaved, 8-bit indices", 1, kQuadColors[1]);
  EndArrays();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDeleteBuffers(2, buffers);
}

void ArraysBeyondTheEmulation() {
  Case c("GL_DOUBLE arrays, and vertex buffers beyond the emulation's 65536 vertices");
  Reset();
  const BlockQuads quads = MakeBlockQuads();
  double pos[12][2];
  for (int i = 0; i < 12; ++i) pos[i][0] = quads.pos[i][0], pos[i][1] = quads.pos[i][1];
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // WebGL has no vertex attributes of type double, so the positions have to be converted on the
  // way. No buffer is bound, so pos is read from client memory.
  glVertexPointer(2, GL_DOUBLE, 0, pos);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, quads.color);
  glDrawArrays(GL_TRIANGLE_FAN, 4, 4);
  ExpectOnlyQuad(c, "GL_DOUBLE positions", 1, kQuadColors[1]);

  // 70000 vertices, positions then colours: first a green strip of 20000
  // over the band y 8..16, drawn in pieces; the last four a magenta quad.
  constexpr uint32_t n = 70000;
  // 8 bytes of position and 4 of colour per vertex. Zeros as a start are fine, since the loop
  // writes every vertex.
  std::vector<uint8_t> data(size_t(n) * 12, 0);
  for (uint32_t i = 0; i < n; ++i) {
    // Vertices 20000 to 69995 stay at the origin; they are there to push the last four past index
    // 65535.
    float xy[2] = {0, 0};
    uint8_t rgba[4] = {0, 255, 0, 255};
    if (i < 20000) {
      xy[0] = 64.0f * float(i / 2) / 9999.0f, xy[1] = i % 2 ? 16.0f : 8.0f;
    } else if (i >= n - 4) {
      const uint32_t corner = i - (n - 4);
      // Corners 1 and 2 are at x 56, corners 2 and 3 at y 56: the square from 48 to 56, clear of
      // the strip's band.
      xy[0] = corner == 1 || corner == 2 ? 56.0f : 48.0f, xy[1] = corner >= 2 ? 56.0f : 48.0f;
      rgba[0] = 255, rgba[1] = 0, rgba[2] = 255;
    }
    std::memcpy(&data[size_t(i) * 8], xy, 8);
    // The colour block follows all positions, at byte 70000 * 8 = 560000, the same offset
    // glColorPointer is given.
    std::memcpy(&data[size_t(n) * 8 + size_t(i) * 4], rgba, 4);
  }
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size()), data.data(), GL_STATIC_DRAW);
  glVertexPointer(2, GL_FLOAT, 0, nullptr);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, reinterpret_cast<const void*>(uintptr_t(n) * 8));
  glClear(GL_COLOR_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 20000);
  for (int x : {2, 30, 52, 53, 62}) ExpectPixel(c, x, 12, 0, 255, 0);
  // By 32-bit indices from client memory.
  const uint32_t last[] = {n - 4, n - 3, n - 2, n - 4, n - 2, n - 1};
  // No element buffer is bound here, so last is an address, while the vertices still come from the
  // buffer.
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, last);
  ExpectPixel(c, 52, 52, 255, 0, 255);
  EndArrays();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &buffer);
}

void BuildMipmaps() {
  Case c("gluBuild2DMipmaps scales a non-power-of-two image and builds every level");
  Reset();
  // 48x40 BGR, left half red, right half blue, as TTex uploads a decoded
  // 24-bit image with mipmaps.
  const int w = 48, h = 40;
  std::vector<uint8_t> bgr(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &bgr[(size_t(y) * w + x) * 3];
      // In BGR order byte 0 is blue and byte 2 is red; the colour changes at column 24.
      p[0] = x < w / 2 ? 0 : 255;
      p[1] = 0;
      p[2] = x < w / 2 ? 255 : 0;
    }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // This filter makes the texture depend on a complete chain: one missing level and the quads
  // below would be black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const GLint result =
      gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, w, h, GL_BGR_EXT, GL_UNSIGNED_BYTE, bgr.data());
  // GLU returns 0 on success and an error code otherwise.
  c.Expect(result == 0, "gluBuild2DMipmaps returned " + std::to_string(result));
  glEnable(GL_TEXTURE_2D);
  // Level 0 is 32x32: drawn 1:1, the halves meet between pixels 15 and 16.
  Quad(0, 0, 32, 32);
  ExpectPixel(c, 4, 16, 255, 0, 0);
  // Each target column takes 48 / 32 = 1.5 source columns: column 15 covers 22.5 to 24 and column
  // 16 covers 24 to 25.5. Neither crosses the edge, so both must be pure colours.
  ExpectPixel(c, 15, 16, 255, 0, 0);
  ExpectPixel(c, 16, 16, 0, 0, 255);
  ExpectPixel(c, 28, 16, 0, 0, 255);
  // Drawn as one pixel: the 1x1 level, the mean of both halves.
  Quad(40, 40, 41, 41);
  // Half red and half blue average to 127.5 in each channel; the tolerance takes in the rounding
  // over several levels.
  ExpectPixel(c, 40, 40, 128, 0, 128, 3);

  // gluScaleImage alone: 4x1 to 2x1 averages pairs.
  const uint8_t in[] = {0, 100, 200, 250};
  uint8_t out[2] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  c.Expect(
      gluScaleImage(GL_LUMINANCE, 4, 1, GL_UNSIGNED_BYTE, in, 2, 1, GL_UNSIGNED_BYTE, out) == 0 &&
          out[0] == 50 && out[1] == 225,
      "gluScaleImage gave " + std::to_string(out[0]) + "," + std::to_string(out[1]));
  glDeleteTextures(1, &tex);
}

void CopyAndGenerateMipmap() {
  Case c("glCopyTexImage2D with GL_RGB8 into a GL_GENERATE_MIPMAP texture");
  Reset();
  glColor3f(1, 1, 0);
  // Fills exactly the 8 x 8 pixels that the copy below takes from the lower left corner.
  Quad(0, 0, 8, 8);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Has to be set before level 0 is specified, as it is the change of level 0 that triggers the
  // generation.
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 0, 0, 8, 8, 0);
  // Asked right after the copy, so an error can be put down to that call and not to the drawing
  // that follows.
  c.Expect(glGetError() == GL_NO_ERROR, "glCopyTexImage2D failed");
  GLint generate = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &generate);
  c.Expect(generate == GL_TRUE, "GL_GENERATE_MIPMAP reads back false");
  glEnable(GL_TEXTURE_2D);
  // The texture is multiplied by the current colour, which is still yellow; with white the result
  // shows the texture alone.
  glColor3f(1, 1, 1);
  // Minified 4 times: without the generated levels the texture would be
  // incomplete and draw black.
  Quad(20, 20, 22, 22);
  ExpectPixel(c, 20, 20, 255, 255, 0);
  glDeleteTextures(1, &tex);
}

void FramebufferWithDepth() {
  Case c("frame buffer object with a 24-bit depth renderbuffer");
  Reset();
  auto genFramebuffers =
      reinterpret_cast<PFNGLGENFRAMEBUFFERSEXTPROC>(Proc("glGenFramebuffersEXT"));
  auto bindFramebuffer =
      reinterpret_cast<PFNGLBINDFRAMEBUFFEREXTPROC>(Proc("glBindFramebufferEXT"));
  auto genRenderbuffers =
      reinterpret_cast<PFNGLGENRENDERBUFFERSEXTPROC>(Proc("glGenRenderbuffersEXT"));
  auto bindRenderbuffer =
      reinterpret_cast<PFNGLBINDRENDERBUFFEREXTPROC>(Proc("glBindRenderbufferEXT"));
  auto storage =
      reinterpret_cast<PFNGLRENDERBUFFERSTORAGEEXTPROC>(Proc("glRenderbufferStorageEXT"));
  auto attachRenderbuffer =
      reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC>(Proc("glFramebufferRenderbufferEXT"));
  auto attachTexture =
      reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DEXTPROC>(Proc("glFramebufferTexture2DEXT"));
  auto status =
      reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC>(Proc("glCheckFramebufferStatusEXT"));
  auto deleteFramebuffers =
      reinterpret_cast<PFNGLDELETEFRAMEBUFFERSEXTPROC>(Proc("glDeleteFramebuffersEXT"));
  auto deleteRenderbuffers =
      reinterpret_cast<PFNGLDELETERENDERBUFFERSEXTPROC>(Proc("glDeleteRenderbuffersEXT"));
  // Only storage, without data, at the same 16 x 16 as the depth buffer. Its filter needs no
  // mipmaps, so level 0 is enough.
  const GLuint tex = Texture(GL_RGBA, 16, 16, GL_RGBA, nullptr);
  GLuint fb = 0, depth = 0;
  genFramebuffers(1, &fb);
  bindFramebuffer(GL_FRAMEBUFFER_EXT, fb);
  genRenderbuffers(1, &depth);
  bindRenderbuffer(GL_RENDERBUFFER_EXT, depth);
  storage(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, 16, 16);
  attachRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth);
  attachTexture(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, tex, 0);
  const GLenum s = status(GL_FRAMEBUFFER_EXT);
  c.Expect(s == GL_FRAMEBUFFER_COMPLETE_EXT, "status 0x" + Case::Hex(s));
  // The viewport is not part of the framebuffer object, so it is set to the size of the
  // attachments here and put back after the canvas is bound again.
  glViewport(0, 0, 16, 16);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Read while the object is bound, so the green comes from the texture and not from the canvas.
  ExpectPixel(c, 8, 8, 0, 255, 0);
  // Back to the canvas before the object is deleted; the next case draws there.
  bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
  glViewport(0, 0, kSize, kSize);
  deleteFramebuffers(1, &fb);
  deleteRenderbuffers(1, &depth);
  glDeleteTextures(1, &tex);
}

void QueriesAndEntryPoints() {
  Case c("glHint, GL_EXTENSIONS and the entry points the engine resolves");
  // glGetError hands out one recorded error per call, so the loop empties the record and the next
  // answer belongs to glHint alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  c.Expect(glGetError() == GL_NO_ERROR, "glHint(GL_PERSPECTIVE_CORRECTION_HINT) raised an error");

  // The added blanks let the first and last names match like the others, since listed looks for a
  // name with a blank on both sides. A name that is only the beginning of a longer one is not
  // found.
  const std::string list =
      " " + std::string(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) + " ";
  auto listed = [&list](const char* e) {
    return list.find(" " + std::string(e) + " ") != std::string::npos;
  };
  for (const char* e :
       {"GL_ARB_multitexture", "GL_ARB_vertex_buffer_object", "GL_EXT_framebuffer_object",
        "GL_ARB_shader_objects", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader", "GL_EXT_bgra",
        "GL_SGIS_generate_mipmap"})
    c.Expect(listed(e), std::string(e) + " not listed");
  // Code that trusts the list would go on to call functions of these extensions, so they must not
  // be announced.
  for (const char* e : {"GL_ARB_vertex_program", "GL_ARB_fragment_program"})
    c.Expect(!listed(e), std::string(e) + " listed without its entry points");
  c.Expect(listed("GL_ARB_texture_non_power_of_two") == webgl2,
           "GL_ARB_texture_non_power_of_two listing does not match the context");

  // Every name graphics/ogl.cpp asks for.
  for (const char* name : {"glActiveTextureARB",
                           "glClientActiveTextureARB",
                           "glGenRenderbuffersEXT",
                           "glDeleteRenderbuffersEXT",
                           "glBindRenderbufferEXT",
                           "glRenderbufferStorageEXT",
                           "glGenFramebuffersEXT",
                           "glDeleteFramebuffersEXT",
                           "glBindFramebufferEXT",
                           "glFramebufferTexture2DEXT",
                           "glFramebufferRenderbufferEXT",
                           "glCheckFramebufferStatusEXT",
                           "glDeleteObjectARB",
                           "glGetObjectParameterivARB",
                           "glCreateProgramObjectARB",
                           "glCreateShaderObjectARB",
                           "glShaderSourceARB",
                           "glAttachObjectARB",
                           "glLinkProgramARB",
                           "glUseProgramObjectARB",
                           "glCompileShaderARB",
                           "glGetAttribLocationARB",
                           "glGetUniformLocationARB",
                           "glVertexAttrib1fARB",
                           "glVertexAttrib2fARB",
                           "glVertexAttrib3fARB",
                           "glUniform1fARB",
                           "glUniform2fARB",
                           "glUniform3fARB",
                           "glUniform1iARB",
                           "glBindBufferARB",
                           "glDeleteBuffersARB",
                           "glGenBuffersARB",
                           "glBufferDataARB",
                           "glBufferSubDataARB"})
    c.Expect(Proc(name) != nullptr, std::string(name) + " does not resolve");
  // The layer answers for what it fixes, and only for that.
  const struct {
    const char* name;
    // Null means the layer must leave the name alone, so that Proc gets it from Emscripten.
    // Otherwise the very address of the core function is wanted, not just some function that
    // works.
    const void* want;
  } own[] = {
      {"glLinkProgramARB", reinterpret_cast<const void*>(&glLinkProgram)},
      {"glCreateShaderObjectARB", reinterpret_cast<const void*>(&glCreateShader)},
      {"glAttachObjectARB", reinterpret_cast<const void*>(&glAttachShader)},
      {"glActiveTextureARB", reinterpret_cast<const void*>(&glActiveTexture)},
      {"glMultiTexCoord2fARB", reinterpret_cast<const void*>(&glMultiTexCoord2f)},
      {"glRenderbufferStorageEXT", reinterpret_cast<const void*>(&glRenderbufferStorage)},
      {"glTexImage2D", reinterpret_cast<const void*>(&glTexImage2D)},
      {"glBindBufferARB", nullptr},
      {"glUseProgramObjectARB", nullptr},
  };
  for (const auto& e : own)
    c.Expect(plat::web::FixupProcAddress(e.name) == e.want,
             std::string("FixupProcAddress(") + e.name + ") is not the expected function");
}

}  // namespace

// BRIMEL_WEBGL=1 (on the page: ?BRIMEL_WEBGL=1) tests on WebGL 1.
int main() {
  const char* version = std::getenv("BRIMEL_WEBGL");
  // Only the exact value "1" selects WebGL 1; an unset variable or any other text means WebGL 2.
  webgl2 = !(version && std::strcmp(version, "1") == 0);
  // Done before the context is made, so its drawing buffer has the 64 x 64 pixels the projection
  // and samples assume.
  emscripten_set_canvas_element_size("#canvas", kSize, kSize);
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = webgl2 ? 2 : 1;
  attributes.enableExtensionsByDefault = 1;
  // Without smoothing a pixel is either covered or not, which the checks right beside an edge
  // need.
  attributes.antialias = 0;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context("#canvas", &attributes);
  // The order of the tests counts: a handle of 0 or less is a failure, and FixupContextCurrent is
  // only called once a context is current.
  if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS ||
      !plat::web::FixupContextCurrent()) {
    // DONE is printed here as well, so whoever waits for that word is not left hanging.
    std::printf("FAIL context: no WebGL %d context\nDONE\n", attributes.majorVersion);
    return 1;
  }
  glViewport(0, 0, kSize, kSize);
  DisplayListQuad();
  CallListsLikeText();
  BgrUploadsAndReadback();
  LuminanceUploads();
  FragmentOnlyProgram();
  VertexShaderPrograms();
  NonPowerOfTwo();
  PushPopAttrib();
  VertexAndColorVariants();
  CurrentAttributes();
  LargeBlocks();
  BufferMapping();
  BufferBlocks();
  BufferUpdatesAndBindings();
  ArraysBeyondTheEmulation();
  BuildMipmaps();
  CopyAndGenerateMipmap();
  FramebufferWithDepth();
  QueriesAndEntryPoints();
  std::printf("DONE\n");
  // Reached with failed cases too: the verdicts are in the printed lines, and only a missing
  // context changes the exit code.
  return 0;
}
