#include "platform/glyphs.h"

#include "platform/cp1251.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace plat {

namespace {

// Font resolution used when the desktop states none (the Windows default).
constexpr int32_t kDefaultDpi = 96;
// Cell height asked for by a request height of 0.
constexpr int32_t kDefaultCellHeight = 16;
// Larger characters would only be clipped away by the 512-pixel image, and
// a huge request must not make FreeType allocate gigabytes for one glyph.
constexpr int32_t kMaxEmPixels = 1024;

// "Xft.dpi: 120" in the X resource database is how X desktops state their
// font resolution.
int32_t ParseXftDpi(const char* resources) {
  if (!resources) return 0;
  for (const char* line = resources; *line;) {
    if (std::strncmp(line, "Xft.dpi:", 8) == 0) {
      double dpi = std::strtod(line + 8, nullptr);
      return dpi >= 1 && dpi < 10000 ? static_cast<int32_t>(std::lround(dpi)) : 0;
    }
    const char* next = std::strchr(line, '\n');
    if (!next) break;
    line = next + 1;
  }
  return 0;
}

int32_t XftDpiOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  // SDL has libX11 loaded already when it drives X11; look the call up there
  // instead of linking the library into the engine.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return 0;
  using ResourceString = char* (*)(Display*);
  auto fn = reinterpret_cast<ResourceString>(dlsym(x11, "XResourceManagerString"));
  int32_t dpi = fn ? ParseXftDpi(fn(info.info.x11.display)) : 0;
  dlclose(x11);
  return dpi;
}

const char* LanguageOf(int32_t charset) {
  return charset == CHARSET_RUSSIAN ? "ru" : nullptr;
}

struct MatchedFont {
  std::string File;
  int Index = 0;
  std::string Family;
};

// The face name is 8-bit text in the request's character set; font
// configuration speaks UTF-8.
bool MatchFontUncached(const char* face, int32_t charset, MatchedFont& found) {
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                   FcPatternDestroy);
  if (!pattern) return false;
  if (face && *face) {
    std::string family;
    for (const char* p = face; *p; ++p) {
      uint32_t cp = CharsetToUnicode(charset, static_cast<uint8_t>(*p));
      if (cp) AppendUtf8(family, cp);
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  if (const char* lang = LanguageOf(charset))
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  // Outline fonts first, as a TrueType-precision request prefers them.
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
      FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy);
  if (!match) return false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  found.File = reinterpret_cast<const char*>(file);
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.Index) != FcResultMatch)
    found.Index = 0;
  FcChar8* family = nullptr;
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch && family)
    found.Family = reinterpret_cast<const char*>(family);
  return true;
}

// Matching substitutes the request and scores every installed font, a
// tenth of the cost of making a font at 8 points. Its answer depends only
// on the request and the font configuration, which stays loaded for the
// life of the process, so answers are kept per configuration. The cache
// holds a reference to that configuration: a new one (set current, or the
// library reinitialised) cannot reuse its address, and drops the answers.
struct MatchCache {
  std::mutex Lock;
  FcConfig* Config = nullptr;
  std::map<std::pair<std::string, int32_t>, MatchedFont> Found;
};

bool MatchFont(const char* face, int32_t charset, MatchedFont& found) {
  static MatchCache* cache = new MatchCache;  // lives until exit, like the configuration
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return MatchFontUncached(face, charset, found);
  std::pair<std::string, int32_t> key(face ? face : "", charset);
  std::lock_guard<std::mutex> hold(cache->Lock);
  if (cache->Config != config) {
    if (cache->Config) FcConfigDestroy(cache->Config);
    cache->Config = FcConfigReference(config);
    cache->Found.clear();
  }
  auto it = cache->Found.find(key);
  if (it != cache->Found.end()) {
    found = it->second;
    return true;
  }
  if (!MatchFontUncached(face, charset, found)) return false;
  cache->Found.emplace(std::move(key), found);
  return true;
}

struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&lib)) lib = nullptr;
  }
  ~FtLibrary() {
    if (lib) FT_Done_FreeType(lib);
  }
};

struct FtFace {
  FT_Face face = nullptr;
  ~FtFace() {
    if (face) FT_Done_Face(face);
  }
};

int32_t RoundScaled(int64_t units, int64_t pixels, int64_t unitsPerEm) {
  return static_cast<int32_t>((units * pixels + unitsPerEm / 2) / unitsPerEm);
}

// Windows-style vertical metrics: a TrueType face's cell spans its
// usWinAscent above and usWinDescent below the baseline.
bool WinMetrics(FT_Face face, int64_t& ascent, int64_t& descent) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (!os2 || os2->version == 0xFFFF || os2->usWinAscent + os2->usWinDescent == 0) return false;
  ascent = os2->usWinAscent;
  descent = os2->usWinDescent;
  return true;
}

// Sets the face's size for the request height and reports the cell's ascent
// and height in pixels.
bool SizeFace(FT_Face face, int32_t height, int32_t& ascent, int32_t& cellHeight) {
  if (height == 0) height = kDefaultCellHeight;
  if (!FT_IS_SCALABLE(face)) {
    // A bitmap face: take the strike nearest to the wanted height.
    if (face->num_fixed_sizes <= 0) return false;
    int32_t want = height < 0 ? -height : height;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
      if (std::abs(face->available_sizes[i].height - want) <
          std::abs(face->available_sizes[best].height - want))
        best = i;
    if (FT_Select_Size(face, best)) return false;
    ascent = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
    cellHeight = ascent + static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
    return true;
  }
  int64_t units = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  int64_t winAscent = 0;
  int64_t winDescent = 0;
  bool win = WinMetrics(face, winAscent, winDescent);
  if (!win) {
    winAscent = face->ascender;
    winDescent = -face->descender;
    if (winAscent + winDescent <= 0) winAscent = units;
  }
  // Negative: the character (em) height; positive: the whole cell height.
  int64_t em = height < 0 ? -static_cast<int64_t>(height)
                          : (static_cast<int64_t>(height) * units + (winAscent + winDescent) / 2) /
                                (winAscent + winDescent);
  em = std::clamp<int64_t>(em, 1, kMaxEmPixels);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em))) return false;
  ascent = RoundScaled(winAscent, em, units);
  cellHeight = ascent + RoundScaled(winDescent, em, units);
  return true;
}

// Lays white ink of the given coverage over the image ("over" compositing on
// a black ground), clipped to the rows [clipTop, clipBottom) and to the image.
void Blit(const FT_Bitmap& bitmap, int32_t left, int32_t top, int32_t clipTop,
          int32_t clipBottom, std::vector<uint8_t>& image) {
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    return;  // colour glyphs have no single coverage
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  const uint32_t levels = bitmap.num_grays;
  const bool rescale = !mono && levels > 1 && levels != 256;
  const int32_t size = GLYPH_ATLAS_SIZE;
  const int32_t rows = static_cast<int32_t>(bitmap.rows);
  const int32_t cols = static_cast<int32_t>(bitmap.width);
  const int32_t pitch = bitmap.pitch;
  const int32_t stride = pitch < 0 ? -pitch : pitch;
  // The glyph's rows and columns that land inside the clip and the image.
  const int32_t r0 = std::max(std::max(clipTop, 0) - top, 0);
  const int32_t r1 = std::min(std::min(clipBottom, size) - top, rows);
  const int32_t c0 = std::max(-left, 0);
  const int32_t c1 = std::min(size - left, cols);
  for (int32_t r = r0; r < r1; ++r) {
    // A negative pitch stores the bottom row first.
    const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(pitch < 0 ? rows - 1 - r : r) * stride;
    uint8_t* dst = image.data() + static_cast<size_t>(top + r) * size;
    for (int32_t c = c0; c < c1; ++c) {
      uint32_t a;
      if (mono)
        a = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
      else
        a = rescale ? src[c] * 255u / (levels - 1) : src[c];
      uint32_t d = dst[left + c];
      dst[left + c] = static_cast<uint8_t>(d + (a * (255 - d) + 127) / 255);
    }
  }
}

}  // namespace

int32_t LogicalDpiY(TWindowHandle window) {
  int32_t dpi = window ? XftDpiOf(static_cast<SDL_Window*>(window)) : 0;
  return dpi > 0 ? dpi : kDefaultDpi;
}

bool RasterizeGlyphs(const char* face, int32_t charset, int32_t height, GlyphAtlas& atlas) {
  atlas.Coverage.assign(static_cast<size_t>(GLYPH_ATLAS_SIZE) * GLYPH_ATLAS_SIZE, 0);
  std::fill(std::begin(atlas.Advance), std::end(atlas.Advance), 0);
  atlas.CellHeight = 0;
  atlas.Ascent = 0;
  atlas.Family.clear();
  atlas.File.clear();

  MatchedFont font;
  if (!MatchFont(face, charset, font)) return false;
  FtLibrary ft;
  if (!ft.lib) return false;
  FtFace ftFace;
  if (FT_New_Face(ft.lib, font.File.c_str(), font.Index, &ftFace.face)) return false;
  FT_Face f = ftFace.face;
  int32_t ascent = 0;
  int32_t cellHeight = 0;
  if (!SizeFace(f, height, ascent, cellHeight)) return false;
  atlas.Family = font.Family;
  atlas.File = font.File;
  atlas.Ascent = ascent;
  atlas.CellHeight = cellHeight;

  for (int32_t c = 0; c < 256; ++c) {
    uint32_t cp = CharsetToUnicode(charset, static_cast<uint8_t>(c));
    // Glyph 0 is the font's missing-glyph shape, also for a code without a character.
    FT_UInt glyph = cp ? FT_Get_Char_Index(f, cp) : 0;
    if (FT_Load_Glyph(f, glyph, FT_LOAD_DEFAULT)) continue;
    FT_GlyphSlot slot = f->glyph;
    atlas.Advance[c] = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL))
      continue;
    int32_t cellX = (c % 16) * GLYPH_CELL_SIZE;
    int32_t cellY = (c / 16) * GLYPH_CELL_SIZE;
    // Like Windows, clip what rises above the font's ascent or falls below its
    // descent (accents on capitals at small sizes), so that ink never lands
    // in the cell above or below; sideways overhang is drawn.
    Blit(slot->bitmap, cellX + slot->bitmap_left, cellY + ascent - slot->bitmap_top, cellY,
         cellY + cellHeight, atlas.Coverage);
  }
  return true;
}

}  // namespace plat
