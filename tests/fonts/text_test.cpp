// Bitmap fonts on a real GL context: ids and their reuse, atlas names, text
// widths, the GL state text drawing leaves behind, pixels on screen, and
// freeing every font at shutdown.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brimel.h"
#include "core/com.h"
#include "graphics/tex.h"
#include "support/engine.h"
#include "support/gl_frame.h"
#include "support/testing.h"

namespace {

using testing_support::ReadLogMessages;
using testing_support::ScopedWorkDir;

constexpr int kW = 640;
constexpr int kH = 480;

// One engine with its window and context, released in the entry unit's order.
class Engine : public testing_support::EngineHandles {
 public:
  Engine() { created = wnd->Create("fonts", false); }
  void Stop() { Release(); }

  bool created = false;
};

// Texture-manager lines of the log that name a font atlas.
std::vector<std::string> AtlasLines(const std::string& verb) {
  std::vector<std::string> out;
  for (const std::string& line : ReadLogMessages("log.txt"))
    if (line.rfind("Texture : " + verb + " #", 0) == 0 && line.find("\t*Font_") != std::string::npos)
      out.push_back(line.substr(line.find('\t') + 1));
  return out;
}

// The engine's 2D pixel projection (y growing downward) on a black frame.
void Begin2D(IOGL* ogl) {
  ogl->Set2D(0, 0, kW, kH);
  glClearColor(0, 0, 0, 0);
  ogl->Clear(true, false, false);
}

GLint Int(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return v;
}

TEST(FontText, DefaultFontIsIdZeroAndFreedIdsAreReused) {
  ScopedWorkDir dir;
  {
    Engine e;
    ASSERT_TRUE(e.created);
    // 8 points at 96 dpi in DejaVu Sans Mono advance 7 pixels a character.
    EXPECT_EQ(e.ogl->TextWidth(0, "A"), 7);
    int32_t arial = e.ogl->FontCreate("Arial", 12);
    EXPECT_EQ(arial, 1);
    int32_t arialWidth = e.ogl->TextWidth(arial, "Wi");
    EXPECT_GT(arialWidth, 0);

    e.ogl->FontFree(0);
    EXPECT_EQ(e.ogl->TextWidth(0, "A"), 0);
    e.ogl->FontFree(0);  // twice: nothing left to free
    e.ogl->FontFree(-1);
    e.ogl->FontFree(1000);
    EXPECT_EQ(e.ogl->FontCreate("Times New Roman", 8), 0);
    EXPECT_EQ(e.ogl->FontCreate("FixedSys", 8), 2);
    EXPECT_EQ(e.ogl->TextWidth(arial, "Wi"), arialWidth);
  }
  // The id in the atlas name keeps a re-created FixedSys apart from the
  // first; each atlas was made once and unloaded once.
  std::vector<std::string> created = {"*Font_FixedSys_0*", "*Font_Arial_1*",
                                      "*Font_Times New Roman_0*", "*Font_FixedSys_2*"};
  EXPECT_EQ(AtlasLines("Create"), created);
  std::vector<std::string> unloaded = AtlasLines("Unload");
  std::sort(unloaded.begin(), unloaded.end());
  std::sort(created.begin(), created.end());
  EXPECT_EQ(unloaded, created);
}

TEST(FontText, TextWidthSumsSignedByteAdvances) {
  ScopedWorkDir dir;
  Engine e;
  ASSERT_TRUE(e.created);
  int32_t a = e.ogl->TextWidth(0, "A");
  int32_t b = e.ogl->TextWidth(0, "B");
  struct Case {
    int32_t font;
    const char* text;
    int32_t width;
  } cases[] = {
      {0, "AB", a + b},
      {0, "", 0},
      {0, nullptr, 0},
      {0, "\xC0\xC1", 2 * a},  // Cyrillic keeps the monospace pitch
      {-1, "AB", 0},
      {1, "AB", 0},
      {1000, "AB", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(e.ogl->TextWidth(c.font, c.text), c.width) << c.font << " " << (c.text ? c.text : "null");

  // Advances beyond 127 pixels wrap as signed bytes: a 100-point W is about
  // 131 pixels wide.
  int32_t big = e.ogl->FontCreate("Arial", 100);
  int32_t w = e.ogl->TextWidth(big, "W");
  EXPECT_LT(w, 0);
  EXPECT_GE(w, -128);
  EXPECT_EQ(e.ogl->TextWidth(big, "WW"), 2 * w);
}

TEST(FontText, TextOutRestoresEnablesAndLeavesItsAlphaFunction) {
  ScopedWorkDir dir;
  Engine e;
  ASSERT_TRUE(e.created);
  const GLenum caps[] = {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING,
                         GL_TEXTURE_2D};
  for (bool on : {false, true}) {
    for (GLenum cap : caps) on ? glEnable(cap) : glDisable(cap);
    e.ogl->TextOut(0, "Hi", 5, 5);
    for (GLenum cap : caps) EXPECT_EQ(glIsEnabled(cap), on ? GL_TRUE : GL_FALSE) << std::hex << cap;
    EXPECT_EQ(Int(GL_ALPHA_TEST_FUNC), GL_GEQUAL);
    GLfloat ref = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_NEAR(ref, 0.1f, 1e-3f);
    EXPECT_EQ(Int(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_NE(Int(GL_LIST_BASE), 0);
    EXPECT_EQ(Int(GL_MODELVIEW_STACK_DEPTH), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST(FontText, InvalidFontChangesNoState) {
  ScopedWorkDir dir;
  Engine e;
  ASSERT_TRUE(e.created);
  glDisable(GL_ALPHA_TEST);
  glAlphaFunc(GL_LESS, 0.75f);
  glBlendFunc(GL_ONE, GL_ZERO);
  glListBase(77);
  glEnable(GL_DEPTH_TEST);
  GLfloat before[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  for (int32_t font : {-1, 1, 1000}) e.ogl->TextOut(font, "Hi", 5, 5);
  e.ogl->FontFree(0);
  e.ogl->TextOut(0, "Hi", 5, 5);  // a freed id is invalid too
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(Int(GL_ALPHA_TEST_FUNC), GL_LESS);
  EXPECT_EQ(Int(GL_BLEND_SRC), GL_ONE);
  EXPECT_EQ(Int(GL_LIST_BASE), 77);
  GLfloat after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  EXPECT_TRUE(std::equal(before, before + 16, after));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FontText, HelloLightsPixelsOnlyInsideItsBox) {
  ScopedWorkDir dir;
  Engine e;
  ASSERT_TRUE(e.created);
  Begin2D(e.ogl);
  glColor3f(1, 0, 0);
  e.ogl->TextOut(0, "Hello", 10, 20);
  gl_frame::Frame f = gl_frame::ReadFrame(kW, kH);

  // The box: the text's width across, the 13-pixel character cell down.
  const int32_t width = e.ogl->TextWidth(0, "Hello");
  ASSERT_EQ(width, 35);
  const int left = 10, top = 20, right = left + width, bottom = top + 13;
  int outside = 0;
  int perChar[5] = {};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (!f.Lit(x, y)) continue;
      if (x < left || x >= right || y < top || y >= bottom) {
        ++outside;
        continue;
      }
      ++perChar[(x - left) / 7];
      // Drawn in the current colour: the atlas only gives coverage.
      EXPECT_EQ(f.Px(x, y)[1], 0);
      EXPECT_EQ(f.Px(x, y)[2], 0);
    }
  EXPECT_EQ(outside, 0);
  // Every character put its own ink into its own 7-pixel slot.
  for (int i = 0; i < 5; ++i) EXPECT_GT(perChar[i], 5) << "Hello"[i];
  // Capitals stand on the baseline, ten rows below the top of the text.
  bool baselineRowLit = false;
  bool belowBaselineLit = false;
  for (int x = left; x < left + 7; ++x) {
    baselineRowLit |= f.Lit(x, top + 9);
    belowBaselineLit |= f.Lit(x, top + 10);
  }
  EXPECT_TRUE(baselineRowLit);
  EXPECT_FALSE(belowBaselineLit);
}

TEST(FontText, CyrillicCodeDrawsItsGlyph) {
  ScopedWorkDir dir;
  Engine e;
  ASSERT_TRUE(e.created);
  Begin2D(e.ogl);
  glColor3f(1, 1, 1);
  e.ogl->TextOut(0, "\xC0", 100, 100);  // Cyrillic A
  e.ogl->TextOut(0, "A", 200, 100);
  e.ogl->TextOut(0, "\xC6", 300, 100);  // Zhe
  gl_frame::Frame f = gl_frame::ReadFrame(kW, kH);
  auto glyph = [&f](int x0) {
    std::vector<uint8_t> g;
    for (int y = 100; y < 113; ++y)
      for (int x = x0; x < x0 + 7; ++x) g.push_back(f.Px(x, y)[0]);
    return g;
  };
  std::vector<uint8_t> cyr = glyph(100);
  EXPECT_GT(std::count_if(cyr.begin(), cyr.end(), [](uint8_t v) { return v > 40; }), 5);
  // DejaVu draws Cyrillic A with the Latin A's shape.
  EXPECT_EQ(cyr, glyph(200));
  EXPECT_NE(glyph(300), glyph(200));
}

TEST(FontText, FreeingAFontDeletesItsListsAndAtlas) {
  ScopedWorkDir dir;
  Engine e;
  ASSERT_TRUE(e.created);
  int32_t id = e.ogl->FontCreate("Arial", 10);
  e.ogl->TextOut(id, "x", 0, 0);
  GLint base = Int(GL_LIST_BASE);
  uint32_t atlas = Registry.Tex->Bound(0);
  ASSERT_TRUE(glIsList(static_cast<GLuint>(base)));
  ASSERT_TRUE(glIsList(static_cast<GLuint>(base + 255)));
  ASSERT_TRUE(glIsTexture(atlas));
  ASSERT_NE(atlas, Registry.Tex->DefaultTexture());
  e.ogl->FontFree(id);
  EXPECT_FALSE(glIsList(static_cast<GLuint>(base)));
  EXPECT_FALSE(glIsList(static_cast<GLuint>(base + 255)));
  EXPECT_FALSE(glIsTexture(atlas));
  // The default font's lists are untouched.
  e.ogl->TextOut(0, "x", 0, 0);
  EXPECT_TRUE(glIsList(static_cast<GLuint>(Int(GL_LIST_BASE))));
}

TEST(FontText, TextureManagerShutdownFreesEveryFontFirst) {
  ScopedWorkDir dir;
  {
    Engine e;
    ASSERT_TRUE(e.created);
    int32_t arial = e.ogl->FontCreate("Arial", 10);
    GLint bases[2];
    e.ogl->TextOut(0, "x", 0, 0);
    bases[0] = Int(GL_LIST_BASE);
    e.ogl->TextOut(arial, "x", 0, 0);
    bases[1] = Int(GL_LIST_BASE);
    // The texture manager goes first at shutdown; it takes the fonts with it
    // while the context still lives, so nothing of theirs is left for the
    // OpenGL object to reach later.
    e.tex->Release();
    e.tex = nullptr;
    ASSERT_EQ(Registry.Tex, nullptr);
    for (GLint base : bases) {
      EXPECT_FALSE(glIsList(static_cast<GLuint>(base)));
      EXPECT_FALSE(glIsList(static_cast<GLuint>(base + 255)));
    }
    EXPECT_EQ(e.ogl->TextWidth(0, "A"), 0);
    EXPECT_EQ(e.ogl->TextWidth(arial, "A"), 0);
    e.ogl->TextOut(0, "x", 0, 0);  // freed: draws nothing, reaches no texture manager
    e.ogl->FontFree(arial);
  }
  std::vector<std::string> unloaded = AtlasLines("Unload");
  std::sort(unloaded.begin(), unloaded.end());
  EXPECT_EQ(unloaded, (std::vector<std::string>{"*Font_Arial_1*", "*Font_FixedSys_0*"}));
}

TEST(FontText, GroupOperationsOfEveryMaskLeaveFontAtlasesAlone) {
  ScopedWorkDir dir;
  Engine e;
  ASSERT_TRUE(e.created);
  int32_t arial = e.ogl->FontCreate("Arial", 10);
  auto draw = [&e, arial] {
    Begin2D(e.ogl);
    glColor3f(1, 1, 1);
    e.ogl->TextOut(0, "Hello", 10, 20);
    e.ogl->TextOut(arial, "World", 10, 60);
    return gl_frame::ReadFrame(kW, kH);
  };
  const gl_frame::Frame before = draw();
  e.ogl->TextOut(0, "x", 0, 0);
  const uint32_t atlas = Registry.Tex->Bound(0);
  ASSERT_NE(atlas, Registry.Tex->DefaultTexture());
  auto minFilter = [atlas] {
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, atlas);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
    return v;
  };
  const GLint filter = minFilter();
  ASSERT_EQ(filter, GL_LINEAR);

  // Atlases are made in group 0; a texture of group 1 shows the operations
  // at work.
  const struct {
    int32_t mask;
    bool selectsGroup1;
  } cases[] = {{-1, true}, {0, false}, {1, true}, {0x7FFFFFFF, true}, {INT32_MIN, false}};
  for (const auto& c : cases) {
    const uint8_t white[4] = {255, 255, 255, 255};
    uint32_t own = e.tex->Create("own", 4, GL_RGBA, 1, 1, white, false, false, 1);
    e.tex->MarkGroup(c.mask);
    e.tex->FreeMarked(c.mask);
    e.tex->Filter(0, c.mask);
    EXPECT_EQ(glIsTexture(own), c.selectsGroup1 ? GL_FALSE : GL_TRUE) << c.mask;
    if (!c.selectsGroup1) e.tex->Free(own);
  }
  EXPECT_TRUE(AtlasLines("Unload").empty());
  EXPECT_TRUE(glIsTexture(atlas));
  e.ogl->TextOut(0, "x", 0, 0);
  EXPECT_EQ(Registry.Tex->Bound(0), atlas);
  EXPECT_EQ(minFilter(), filter);
  EXPECT_TRUE(draw() == before);
}

}  // namespace
