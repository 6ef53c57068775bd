// The GDI glyph rasteriser under Wine: whatever face the font mapper picks
// (Wine without Windows fonts falls back to a face of the system's font
// set), the atlas has the contract's layout: each code in its cell with the
// character cell's top at the cell's top, capitals on the baseline, advances
// as GDI measures them, the Windows-1251 letters, the missing-glyph shape,
// and bitmap faces drawn as well as outline ones.
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include "platform/win32/win32.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/glyph_atlas.h"

namespace {

using plat::GlyphAtlas;
using namespace glyph_atlas;  // the atlas reader the glyph tests of both systems share

// Two codes of one shape: the same advance and ink box, and coverage that
// differs by less than a tenth of the ink.
bool Alike(const GlyphAtlas& a, int c1, int c2) {
  Box b1 = Ink(a, c1), b2 = Ink(a, c2);
  if (b1.empty() || a.Advance[c1] != a.Advance[c2] || b1.left != b2.left || b1.right != b2.right ||
      b1.top != b2.top || b1.bottom != b2.bottom)
    return false;
  std::vector<uint8_t> p1 = Cell(a, c1), p2 = Cell(a, c2);
  int ink = 0, diff = 0;
  for (size_t i = 0; i < p1.size(); ++i) {
    ink += p1[i];
    diff += std::abs(p1[i] - p2[i]);
  }
  return diff * 10 < ink;
}

GlyphAtlas Rasterize(const char* face, int32_t height, int32_t charset = plat::CHARSET_RUSSIAN) {
  GlyphAtlas a;
  EXPECT_TRUE(plat::RasterizeGlyphs(face, charset, height, a)) << (face ? face : "null");
  return a;
}

// What GDI itself says of the face the mapper picks for a request.
struct GdiFace {
  std::wstring family;
  TEXTMETRICW metrics{};
  int32_t extent[256] = {};
};

GdiFace Measure(const wchar_t* face, int32_t height) {
  GdiFace out;
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontW(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face);
  HGDIOBJ old = SelectObject(dc, font);
  WCHAR name[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, name);
  out.family = name;
  GetTextMetricsW(dc, &out.metrics);
  for (int c = 0; c < 256; ++c) {
    // The same character as the atlas's code: Windows-1251 above 127.
    WCHAR ch = static_cast<WCHAR>(plat::CharsetToUnicode(plat::CHARSET_RUSSIAN, uint8_t(c)));
    SIZE size{};
    if (ch && GetTextExtentPoint32W(dc, &ch, 1, &size)) out.extent[c] = size.cx;
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return out;
}

// The faces and families here are ASCII.
std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }
std::wstring Wide(const char* s) { return s ? std::wstring(s, s + std::strlen(s)) : L""; }

TEST(Win32Glyphs, TheFontMapperChoosesAFaceForEveryName) {
  const char* const faces[] = {"FixedSys", "Arial", "Courier New", "Times New Roman", "", nullptr};
  for (const char* face : faces) {
    GlyphAtlas a = Rasterize(face, kFixedSysHeight);
    const char* name = face ? face : "null";
    EXPECT_FALSE(a.Family.empty()) << name;
    // The same face GDI picks for the same request.
    GdiFace gdi = Measure(Wide(face).c_str(), kFixedSysHeight);
    EXPECT_EQ(a.Family, Narrow(gdi.family)) << name;
    EXPECT_EQ(a.Ascent, gdi.metrics.tmAscent) << name;
    EXPECT_EQ(a.CellHeight, gdi.metrics.tmHeight) << name;
    EXPECT_GT(a.Ascent, 0) << name;
    EXPECT_GT(a.CellHeight, a.Ascent) << name;
    // The file the face was read from, as a path of this system.
    EXPECT_TRUE(std::filesystem::is_regular_file(a.File)) << name << ": " << a.File;
  }
}

TEST(Win32Glyphs, AdvancesAreWhatGdiMeasuresAndInkStaysWithinThem) {
  GlyphAtlas a = Rasterize("Arial", kFixedSysHeight);
  GdiFace gdi = Measure(L"Arial", kFixedSysHeight);
  for (int c = 32; c < 256; ++c) {
    if (c == 0x98) continue;  // no character: measured as the missing glyph below
    EXPECT_EQ(a.Advance[c], gdi.extent[c]) << c;
  }
  EXPECT_GT(a.Advance['W'], a.Advance['i']);
  EXPECT_GT(a.Advance[' '], 0);
  // Letters without overhang start at the cell's left edge and end within
  // their advance.
  for (int code : std::vector<int>{'A', 'H', 'M', 'W', 'm', 'n', 'o', 0xC6, 0xCC}) {
    Box b = Ink(a, code);
    ASSERT_FALSE(b.empty()) << code;
    EXPECT_LE(b.left, 1) << code;
    EXPECT_LT(b.right, a.Advance[code]) << code;
  }
}

TEST(Win32Glyphs, CellTopIsTheTopOfTheCharacterCell) {
  GlyphAtlas a = Rasterize("FixedSys", kFixedSysHeight);
  // Capitals stand on the baseline, `Ascent` rows below the cell's top, and
  // reach up close to the top; descenders go below the baseline but stay in
  // the cell.
  for (int code : std::vector<int>{'A', 'H', 'E', 0xC0, 0xC6}) {
    Box b = Ink(a, code);
    EXPECT_EQ(b.bottom, a.Ascent - 1) << code;
    EXPECT_GE(b.top, 0) << code;
    EXPECT_LE(b.top, 3) << code;
  }
  for (int code : std::vector<int>{'g', 'p', 'y', 0xF0, 0xF3}) {
    Box b = Ink(a, code);
    EXPECT_GE(b.bottom, a.Ascent) << code;
    EXPECT_LT(b.bottom, a.CellHeight) << code;
  }
  // Ink is clipped to the character cell's height, so nothing reaches the
  // cells above or below (accents on capitals rise above the ascent at this
  // size).
  for (int code = 1; code < 256; ++code) EXPECT_LT(Ink(a, code).bottom, a.CellHeight) << code;
  EXPECT_FALSE(Ink(a, 0xC9).empty());
  EXPECT_TRUE(Ink(a, ' ').empty());
  EXPECT_TRUE(Ink(a, 0xA0).empty());  // no-break space
}

TEST(Win32Glyphs, Windows1251CodesDrawTheirLetters) {
  GlyphAtlas a = Rasterize("FixedSys", kFixedSysHeight);
  // Every Cyrillic letter, 0xC0 to 0xFF, 0xA8 and 0xB8 (Yo), has a glyph.
  for (int code = 0xC0; code <= 0xFF; ++code) EXPECT_FALSE(Ink(a, code).empty()) << code;
  EXPECT_FALSE(Ink(a, 0xA8).empty());
  EXPECT_FALSE(Ink(a, 0xB8).empty());
  // Cyrillic letters of the shape of a Latin one draw that shape (the
  // face's hinting may differ by a few pixels), so a code page slip shows as
  // a different cell.
  struct Pair {
    int cyrillic, latin;
  } same[] = {{0xC0, 'A'}, {0xD0, 'P'}, {0xD1, 'C'}, {0xE0, 'a'}, {0xEE, 'o'}, {0xF1, 'c'}};
  for (const Pair& p : same) EXPECT_TRUE(Alike(a, p.cyrillic, p.latin)) << p.cyrillic;
  EXPECT_FALSE(Alike(a, 0xC6, 'X'));  // Zhe
  EXPECT_FALSE(Alike(a, 0xC8, 'N'));  // I is a mirrored N
  EXPECT_FALSE(Alike(a, 0xC0, 'B'));

  // Read as Latin-1, the same codes are the accented Latin letters.
  GlyphAtlas latin = Rasterize("FixedSys", kFixedSysHeight, plat::CHARSET_ANSI);
  EXPECT_NE(Cell(latin, 0xC6), Cell(a, 0xC6));  // AE, not Zhe
  EXPECT_EQ(Cell(latin, 'A'), Cell(a, 'A'));
}

TEST(Win32Glyphs, CodesWithoutACharacterDrawTheMissingGlyph) {
  GlyphAtlas a = Rasterize("FixedSys", kFixedSysHeight);
  // 0x98 has no character in Windows-1251, and the control codes none in the
  // font: they share its missing-glyph shape, which has ink.
  EXPECT_FALSE(Ink(a, 0x01).empty());
  for (int code : {0x00, 0x02, 0x1F, 0x98}) {
    EXPECT_EQ(Cell(a, code), Cell(a, 0x01)) << code;
    EXPECT_EQ(a.Advance[code], a.Advance[0x01]) << code;
  }
  EXPECT_GT(a.Advance[0x01], 0);
  EXPECT_NE(Cell(a, 0x01), Cell(a, 'I'));
}

TEST(Win32Glyphs, RequestHeights) {
  // 0 asks for the default 16-pixel cell.
  GlyphAtlas byDefault = Rasterize("Arial", 0);
  GlyphAtlas sixteen = Rasterize("Arial", 16);
  EXPECT_EQ(byDefault.CellHeight, sixteen.CellHeight);
  EXPECT_EQ(byDefault.Coverage, sixteen.Coverage);
  EXPECT_EQ(std::vector<int32_t>(byDefault.Advance, byDefault.Advance + 256),
            std::vector<int32_t>(sixteen.Advance, sixteen.Advance + 256));
  // Positive heights are cell heights, negative ones character heights: the
  // cell of an 11-pixel character is taller than 11.
  for (int32_t h : {12, 16, 24}) {
    GlyphAtlas a = Rasterize("Arial", h);
    EXPECT_NEAR(a.CellHeight, h, 1) << h;
  }
  GlyphAtlas byChar = Rasterize("Arial", -11);
  EXPECT_GT(byChar.CellHeight, 11);
  EXPECT_LT(byChar.CellHeight, 16);
}

TEST(Win32Glyphs, LargeGlyphsCrossIntoTheNextCellAndAbsurdSizesStayBounded) {
  // A 40-pixel W is wider than its cell: its ink reaches into the next cell,
  // and its advance stays the measured width.
  GlyphAtlas big = Rasterize("Arial", -40);
  EXPECT_GT(big.Advance['W'], kCell);
  EXPECT_GT(big.CellHeight, kCell);
  int32_t x0 = ('W' % 16 + 1) * kCell;
  int32_t y0 = ('W' / 16) * kCell;
  int spill = 0;
  for (int32_t y = y0; y < y0 + kCell; ++y)
    for (int32_t x = x0; x < x0 + 4; ++x) spill += At(big, x, y) > 0;
  EXPECT_GT(spill, 0);
  // Descenders of a tall cell reach the row below.
  int below = 0;
  const int32_t gx = ('g' % 16) * kCell, gy = ('g' / 16 + 1) * kCell;
  for (int32_t y = gy; y < gy + 4; ++y)
    for (int32_t x = gx; x < gx + kCell; ++x) below += At(big, x, y) > 0;
  EXPECT_GT(below, 0);

  for (int32_t h : {-2000000000, INT32_MIN, INT32_MAX}) {
    GlyphAtlas huge = Rasterize("Arial", h);
    EXPECT_EQ(huge.Coverage.size(), static_cast<size_t>(kSize) * kSize) << h;
    EXPECT_GT(huge.CellHeight, kSize) << h;
  }
}

TEST(Win32Glyphs, ABitmapFaceIsDrawnToo) {
  // Wine's own bitmap font "System", taken in for this process only.
  const wchar_t* file = L"Z:\\usr\\share\\wine\\fonts\\vgasys.fon";
  ASSERT_GT(AddFontResourceExW(file, FR_PRIVATE, nullptr), 0);
  GlyphAtlas a = Rasterize("System", 16, plat::CHARSET_ANSI);
  EXPECT_EQ(a.Family, "System");
  EXPECT_NE(a.File.find("vgasys.fon"), std::string::npos) << a.File;
  GdiFace gdi = Measure(L"System", 16);
  EXPECT_EQ(a.CellHeight, gdi.metrics.tmHeight);
  // A bitmap face has no coverage levels: its pixels are on or off.
  int lit = 0;
  for (uint8_t v : a.Coverage) {
    ASSERT_TRUE(v == 0 || v == 255) << int(v);
    lit += v == 255;
  }
  EXPECT_GT(lit, 0);
  for (int code : {'A', 'H', 'E'}) {
    Box b = Ink(a, code);
    EXPECT_EQ(b.bottom, a.Ascent - 1) << code;
    EXPECT_LT(b.right, a.Advance[code]) << code;
  }
  EXPECT_GT(a.Advance['W'], a.Advance['i']);
  EXPECT_TRUE(Ink(a, ' ').empty());
  RemoveFontResourceExW(file, FR_PRIVATE, nullptr);
}

TEST(Win32Glyphs, DpiIsTheDisplaySetting) {
  HDC screen = GetDC(nullptr);
  const int32_t dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(plat::LogicalDpiY(nullptr), dpi);
  EXPECT_EQ(dpi, 96);  // Wine's default
  HWND window = CreateWindowExA(0, "STATIC", "dpi", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(plat::LogicalDpiY(window), dpi);
  DestroyWindow(window);
  EXPECT_EQ(plat::LogicalDpiY(window), dpi);  // a stale handle reads the screen
}

}  // namespace
