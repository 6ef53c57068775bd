// Bitmap fonts of the engine on the Windows backend under Wine: the default
// font's atlas is built from the face GDI maps "FixedSys" to, and text lands
// where its advances and cell say.
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brimel.h"
#include "support/engine.h"
#include "support/gl_frame.h"
#include "support/testing.h"

namespace {

using testing_support::ScopedWorkDir;

constexpr int kW = 640;
constexpr int kH = 480;

// One engine with its window and context, released in the entry unit's order.
class Engine : public testing_support::EngineHandles {
 public:
  Engine() { failure = OpenWindow("fonts"); }
  std::string failure;  // why the window did not open
};

// What GDI says of a face at a point size on the screen: advances of the
// codes as Windows-1251 characters, and the cell.
struct GdiFont {
  TEXTMETRICA metrics{};
  int32_t advance[256] = {};
};

GdiFont Measure(const char* face, int points) {
  GdiFont out;
  HDC screen = GetDC(nullptr);
  const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontA(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face);
  HGDIOBJ old = SelectObject(dc, font);
  GetTextMetricsA(dc, &out.metrics);
  for (int c = 32; c < 256; ++c) {
    // Wide text, so the code page of the test's own locale plays no part.
    const char byte = static_cast<char>(c);
    WCHAR ch = 0;
    SIZE size{};
    if (MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &byte, 1, &ch, 1) == 1 &&
        GetTextExtentPoint32W(dc, &ch, 1, &size))
      out.advance[c] = size.cx;
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return out;
}

// The engine's 2D pixel projection (y growing downward) on a black frame.
// Under Wine on llvmpipe a window's GL drawable takes the window's size at
// the next buffer swap: one frame goes out first.
void Begin2D(IOGL* ogl) {
  ogl->Swap();
  ogl->Set2D(0, 0, kW, kH);
  glClearColor(0, 0, 0, 0);
  ogl->Clear(true, false, false);
}

TEST(Win32Text, WidthsAreTheAdvancesGdiMeasuresAsSignedBytes) {
  ScopedWorkDir dir;
  Engine e;
  ASSERT_EQ(e.failure, "");
  const GdiFont fixedSys = Measure("FixedSys", 8);
  for (const char* text : {"A", "Hello", "Wi", "\xC0\xC6\xFF"}) {
    int32_t sum = 0;
    for (const char* p = text; *p; ++p) sum += fixedSys.advance[static_cast<uint8_t>(*p)];
    EXPECT_GT(sum, 0) << text;
    EXPECT_EQ(e.ogl->TextWidth(0, text), sum) << text;
  }
  EXPECT_EQ(e.ogl->TextWidth(0, ""), 0);
  // Advances beyond 127 pixels wrap as signed bytes.
  int32_t big = e.ogl->FontCreate("Arial", 120);
  const GdiFont arial = Measure("Arial", 120);
  ASSERT_GT(arial.advance['W'], 127);
  ASSERT_LT(arial.advance['W'], 256);
  EXPECT_EQ(e.ogl->TextWidth(big, "W"), arial.advance['W'] - 256);
  EXPECT_EQ(e.ogl->TextWidth(big, "WW"), 2 * (arial.advance['W'] - 256));
}

TEST(Win32Text, HelloLightsPixelsOnlyInsideItsBoxAndStandsOnTheBaseline) {
  ScopedWorkDir dir;
  Engine e;
  ASSERT_EQ(e.failure, "");
  const GdiFont font = Measure("FixedSys", 8);
  Begin2D(e.ogl);
  glColor3f(1, 0, 0);
  e.ogl->TextOut(0, "Hello", 10, 20);
  gl_frame::Frame f = gl_frame::ReadFrame(kW, kH);

  // The box: the text's width across, the character cell down.
  const int left = 10, top = 20;
  const int right = left + e.ogl->TextWidth(0, "Hello");
  const int bottom = top + font.metrics.tmHeight;
  std::vector<int> ends;  // where each character's advance ends
  for (int x = left; const char c : std::string("Hello")) ends.push_back(x += font.advance[uint8_t(c)]);
  int outside = 0;
  std::vector<int> perChar(5, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (!f.Lit(x, y)) continue;
      if (x < left || x >= right || y < top || y >= bottom) {
        ++outside;
        continue;
      }
      // Each character's ink in its own slot of the advances.
      auto slot = std::upper_bound(ends.begin(), ends.end(), x) - ends.begin();
      ++perChar[std::min<size_t>(slot, 4)];
      // Drawn in the current colour: the atlas only gives coverage.
      EXPECT_EQ(f.Px(x, y)[1], 0);
      EXPECT_EQ(f.Px(x, y)[2], 0);
    }
  EXPECT_EQ(outside, 0);
  for (int i = 0; i < 5; ++i) EXPECT_GT(perChar[i], 3) << "Hello"[i];
  // The capital stands on the baseline, `ascent` rows below the top.
  bool baselineRowLit = false, belowBaselineLit = false;
  for (int x = left; x < left + font.advance['H']; ++x) {
    baselineRowLit |= f.Lit(x, top + font.metrics.tmAscent - 1);
    belowBaselineLit |= f.Lit(x, top + font.metrics.tmAscent);
  }
  EXPECT_TRUE(baselineRowLit);
  EXPECT_FALSE(belowBaselineLit);
}

TEST(Win32Text, CyrillicCodesDrawTheirGlyphs) {
  ScopedWorkDir dir;
  Engine e;
  ASSERT_EQ(e.failure, "");
  const GdiFont font = Measure("FixedSys", 8);
  Begin2D(e.ogl);
  glColor3f(1, 1, 1);
  e.ogl->TextOut(0, "\xC0", 100, 100);  // Cyrillic A
  e.ogl->TextOut(0, "A", 200, 100);
  e.ogl->TextOut(0, "\xC6", 300, 100);  // Zhe
  e.ogl->TextOut(0, "X", 400, 100);
  gl_frame::Frame f = gl_frame::ReadFrame(kW, kH);
  auto glyph = [&](int x0) {
    std::vector<uint8_t> g;
    for (int y = 100; y < 100 + font.metrics.tmHeight; ++y)
      for (int x = x0; x < x0 + 12; ++x) g.push_back(f.Px(x, y)[0]);
    return g;
  };
  std::vector<uint8_t> cyrillicA = glyph(100);
  EXPECT_GT(std::count_if(cyrillicA.begin(), cyrillicA.end(), [](uint8_t v) { return v > 40; }), 5);
  // The face draws Cyrillic A with the Latin A's shape; Zhe has its own.
  EXPECT_EQ(cyrillicA, glyph(200));
  EXPECT_NE(glyph(300), glyph(400));
  EXPECT_NE(glyph(300), glyph(200));
}

}  // namespace
