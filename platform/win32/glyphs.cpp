// The glyph rasteriser over GDI: the system's font mapper picks the face for
// the name and character set, GetGlyphOutline renders outline glyphs with 65
// coverage levels, and faces without outlines (bitmap fonts) are drawn by
// ExtTextOut into a DIB section.
#include "platform/glyphs.h"

#include "platform/win32/win32.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace plat {

namespace {

// Font resolution used when the display states none.
constexpr int32_t kDefaultDpi = 96;
// Cell height asked for by a request height of 0 (GDI's own default differs
// between systems).
constexpr int32_t kDefaultCellHeight = 16;
// Larger characters would only be clipped away by the 512-pixel image, and
// a huge request must not make the rasteriser allocate gigabytes for one glyph.
constexpr int32_t kMaxHeight = 1024;

std::string Utf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n) - 1);
  return out;
}

// GDI's font-file query (gdi32 exports it from Windows 7 on, and Wine does
// too, but no SDK header declares it): the realised font's instance, then
// the path of its file.
struct FontRealizationInfo {
  DWORD size;
  DWORD flags;
  DWORD cacheNumber;
  DWORD instanceId;
  DWORD unknown;
  WORD faceIndex;
  WORD simulations;
};
struct FontFileInfo {
  FILETIME writeTime;
  LARGE_INTEGER size;
  WCHAR path[MAX_PATH + 8];
};
using GetFontRealizationInfoProc = BOOL(WINAPI*)(HDC, FontRealizationInfo*);
using GetFontFileInfoProc = BOOL(WINAPI*)(DWORD, DWORD, FontFileInfo*, SIZE_T, SIZE_T*);

// Path of the file of the font selected into `dc`, with the NT prefix
// ("\??\" or "\\?\") taken off; empty when the system does not say.
std::string FontFile(HDC dc) {
  HMODULE gdi = GetModuleHandleA("gdi32.dll");
  if (!gdi) return {};
  auto realization = reinterpret_cast<GetFontRealizationInfoProc>(
      reinterpret_cast<void*>(GetProcAddress(gdi, "GetFontRealizationInfo")));
  auto fileInfo = reinterpret_cast<GetFontFileInfoProc>(
      reinterpret_cast<void*>(GetProcAddress(gdi, "GetFontFileInfo")));
  if (!realization || !fileInfo) return {};
  FontRealizationInfo info{};
  info.size = sizeof info;
  if (!realization(dc, &info)) return {};
  FontFileInfo file{};
  SIZE_T needed = 0;
  if (!fileInfo(info.instanceId, 0, &file, sizeof file, &needed)) return {};
  file.path[MAX_PATH + 7] = L'\0';
  std::wstring path(file.path);
  if (path.rfind(L"\\??\\", 0) == 0 || path.rfind(L"\\\\?\\", 0) == 0) path.erase(0, 4);
  return Utf8(path.c_str());
}

// White ink of coverage `a` laid over a pixel of a black image ("over"
// compositing, so overlapping glyphs add up as on a drawn canvas).
void Over(uint8_t& d, uint32_t a) {
  d = static_cast<uint8_t>(d + (a * (255u - d) + 127u) / 255u);
}

// Where a code's glyph goes: its cell's corner, and the rows the character
// cell covers there. Ink above the font's ascent or below its descent is
// clipped (as on the SDL backend), so that a small font's accents never land
// in the cell above; sideways overhang is drawn.
struct Placement {
  int32_t x, y;
  int32_t clipTop, clipBottom;
};

// The GDI objects of one rasterisation, released in reverse order.
class Canvas {
 public:
  ~Canvas() {
    if (dc_ && oldFont_) SelectObject(dc_, oldFont_);
    if (dc_ && oldBitmap_) SelectObject(dc_, oldBitmap_);
    if (bitmap_) DeleteObject(bitmap_);
    if (font_) DeleteObject(font_);
    if (dc_) DeleteDC(dc_);
  }

  bool Open(const LOGFONTW& request) {
    dc_ = CreateCompatibleDC(nullptr);
    font_ = CreateFontIndirectW(&request);
    if (!dc_ || !font_) return false;
    oldFont_ = SelectObject(dc_, font_);
    return oldFont_ && oldFont_ != HGDI_ERROR;
  }

  HDC dc() const { return dc_; }

  // A 512 x 512 DIB section for drawn text, made on first use: white text
  // on black, top row first, 4 bytes a pixel.
  uint8_t* Bits() {
    if (bits_) return bits_;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = GLYPH_ATLAS_SIZE;
    info.bmiHeader.biHeight = -GLYPH_ATLAS_SIZE;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_ || !bits) return nullptr;
    oldBitmap_ = SelectObject(dc_, bitmap_);
    if (!oldBitmap_ || oldBitmap_ == HGDI_ERROR) return nullptr;
    bits_ = static_cast<uint8_t*>(bits);
    std::fill_n(bits_, static_cast<size_t>(GLYPH_ATLAS_SIZE) * GLYPH_ATLAS_SIZE * 4, uint8_t{0});
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(255, 255, 255));
    SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    return bits_;
  }

  // Lays what was drawn on the DIB section over the atlas.
  void Fold(std::vector<uint8_t>& coverage) {
    if (!bits_) return;
    GdiFlush();
    for (size_t i = 0; i < coverage.size(); ++i) Over(coverage[i], bits_[i * 4]);
  }

 private:
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  uint8_t* bits_ = nullptr;
};

// Renders an outline glyph by its index with GetGlyphOutline's 8-bit
// coverage (levels 0 to 64). False when GDI has no outline for it.
bool DrawOutline(HDC dc, WORD glyph, const Placement& at, int32_t ascent,
                 std::vector<uint8_t>& buffer, std::vector<uint8_t>& image, int32_t& advance) {
  static const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  const UINT format = GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX;
  GLYPHMETRICS gm{};
  DWORD size = GetGlyphOutlineW(dc, glyph, format, &gm, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR) return false;
  advance = gm.gmCellIncX;
  if (size == 0) return true;  // no ink: a space
  buffer.resize(size);
  if (GetGlyphOutlineW(dc, glyph, format, &gm, size, buffer.data(), &kIdentity) == GDI_ERROR)
    return false;
  const int32_t cols = static_cast<int32_t>(gm.gmBlackBoxX);
  const int32_t pitch = (cols + 3) & ~3;  // rows are DWORD-aligned
  if (pitch == 0) return true;
  const int32_t rows = std::min<int32_t>(static_cast<int32_t>(gm.gmBlackBoxY),
                                         static_cast<int32_t>(size / static_cast<DWORD>(pitch)));
  const int32_t left = at.x + gm.gmptGlyphOrigin.x;
  const int32_t top = at.y + ascent - gm.gmptGlyphOrigin.y;
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t y = top + r;
    if (y < at.clipTop || y >= at.clipBottom) continue;
    const uint8_t* src = buffer.data() + static_cast<size_t>(r) * pitch;
    uint8_t* dst = image.data() + static_cast<size_t>(y) * GLYPH_ATLAS_SIZE;
    for (int32_t c = 0; c < cols; ++c) {
      const int32_t x = left + c;
      if (x < 0 || x >= GLYPH_ATLAS_SIZE || src[c] == 0) continue;
      Over(dst[x], src[c] >= 64 ? 255u : (src[c] * 255u + 32u) / 64u);
    }
  }
  return true;
}

// Draws one character (or, with `byIndex`, one glyph index) with ExtTextOut
// on the canvas; the way for faces GetGlyphOutline cannot render.
bool DrawCharacter(Canvas& canvas, WCHAR what, bool byIndex, const Placement& at,
                   int32_t& advance) {
  if (!canvas.Bits()) return false;
  HDC dc = canvas.dc();
  SIZE extent{};
  WORD index = what;
  if (byIndex)
    GetTextExtentPointI(dc, &index, 1, &extent);
  else
    GetTextExtentPoint32W(dc, &what, 1, &extent);
  advance = extent.cx;
  RECT clip = {0, at.clipTop, GLYPH_ATLAS_SIZE, at.clipBottom};
  UINT options = ETO_CLIPPED | (byIndex ? ETO_GLYPH_INDEX : 0u);
  return ExtTextOutW(dc, at.x, at.y, options, &clip, &what, 1, nullptr) != FALSE;
}

LOGFONTW Request(const char* face, int32_t charset, int32_t height) {
  LOGFONTW lf{};
  int32_t h = height == 0 ? kDefaultCellHeight : std::clamp(height, -kMaxHeight, kMaxHeight);
  lf.lfHeight = h;
  lf.lfWeight = FW_DONTCARE;
  lf.lfCharSet = static_cast<BYTE>(charset >= 0 && charset <= 255 ? charset : DEFAULT_CHARSET);
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // The face name is 8-bit text in the request's character set.
  size_t n = 0;
  for (const char* p = face; p && *p && n + 1 < LF_FACESIZE; ++p) {
    uint32_t cp = CharsetToUnicode(charset, static_cast<uint8_t>(*p));
    if (cp) lf.lfFaceName[n++] = static_cast<WCHAR>(cp);
  }
  return lf;
}

}  // namespace

int32_t LogicalDpiY(TWindowHandle window) {
  auto hwnd = static_cast<HWND>(window);
  if (hwnd && !IsWindow(hwnd)) hwnd = nullptr;
  // A null window reads the screen's setting.
  HDC dc = ::GetDC(hwnd);
  if (!dc) return kDefaultDpi;
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(hwnd, dc);
  return dpi > 0 ? dpi : kDefaultDpi;
}

bool RasterizeGlyphs(const char* face, int32_t charset, int32_t height, GlyphAtlas& atlas) {
  atlas = GlyphAtlas{};
  atlas.Coverage.assign(static_cast<size_t>(GLYPH_ATLAS_SIZE) * GLYPH_ATLAS_SIZE, 0);

  Canvas canvas;
  if (!canvas.Open(Request(face, charset, height))) return false;
  HDC dc = canvas.dc();
  TEXTMETRICW tm{};
  WCHAR family[LF_FACESIZE] = {};
  if (!GetTextMetricsW(dc, &tm) || GetTextFaceW(dc, LF_FACESIZE, family) <= 0) return false;
  atlas.Family = Utf8(family);
  atlas.File = FontFile(dc);
  atlas.Ascent = tm.tmAscent;
  atlas.CellHeight = tm.tmHeight;
  const bool outlines = (tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0;

  std::vector<uint8_t> buffer;
  for (int32_t c = 0; c < 256; ++c) {
    const int32_t cellY = (c / 16) * GLYPH_CELL_SIZE;
    const Placement at = {(c % 16) * GLYPH_CELL_SIZE, cellY, std::max(cellY, 0),
                          std::min(cellY + atlas.CellHeight, GLYPH_ATLAS_SIZE)};
    const uint32_t cp = CharsetToUnicode(charset, static_cast<uint8_t>(c));
    const WCHAR ch = static_cast<WCHAR>(cp);
    if (!outlines) {
      // A bitmap face draws its default character for a code without one.
      DrawCharacter(canvas, cp ? ch : tm.tmDefaultChar, false, at, atlas.Advance[c]);
      continue;
    }
    // Glyph 0 is the font's missing-glyph shape, also for a code without a
    // character.
    WORD glyph = 0;
    if (cp && (GetGlyphIndicesW(dc, &ch, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR ||
               glyph == 0xFFFF))
      glyph = 0;
    if (!DrawOutline(dc, glyph, at, atlas.Ascent, buffer, atlas.Coverage, atlas.Advance[c]))
      DrawCharacter(canvas, static_cast<WCHAR>(glyph), true, at, atlas.Advance[c]);
  }
  canvas.Fold(atlas.Coverage);
  return true;
}

}  // namespace plat
