// Cost of making the default font (FixedSys, 8 points) through IOGL.FontCreate,
// against a bare reference doing the same work side by side: FreeType renders
// the same 256 glyphs of the same font file into a 512 x 512 coverage image,
// which is uploaded as a luminance-alpha texture, and 256 display lists are
// compiled; no font matching, no engine.
//
//   tests/support/with-xvfb.sh build/bench/fonts/fonts_bench
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>
#include <vector>

#include "brimel.h"
#include "platform/glyphs.h"

namespace {

IEng* eng = nullptr;
IWnd* wnd = nullptr;
IOGL* ogl = nullptr;
ITex* tex = nullptr;
std::string fontFile;  // the file the default font resolves to

void BareFont() {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, fontFile.c_str(), 0, &face);
  FT_Set_Pixel_Sizes(face, 0, 11);
  std::vector<uint8_t> cov(512 * 512);
  int adv[256];
  for (int c = 0; c < 256; ++c) {
    FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER);
    FT_GlyphSlot g = face->glyph;
    adv[c] = static_cast<int>(g->advance.x >> 6);
    int x0 = (c % 16) * 32 + g->bitmap_left;
    int y0 = (c / 16) * 32 + 10 - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned k = 0; k < g->bitmap.width; ++k) {
        int x = x0 + static_cast<int>(k), y = y0 + static_cast<int>(r);
        if (x >= 0 && x < 512 && y >= 0 && y < 512)
          cov[static_cast<size_t>(y) * 512 + x] = g->bitmap.buffer[r * g->bitmap.pitch + k];
      }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  std::vector<uint8_t> la(512 * 512 * 2);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      la[(static_cast<size_t>(y) * 512 + x) * 2] = 255;
      la[(static_cast<size_t>(y) * 512 + x) * 2 + 1] = cov[static_cast<size_t>(511 - y) * 512 + x];
    }
  GLuint t;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 2, 512, 512, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, la.data());
  GLuint base = glGenLists(256);
  for (int c = 0; c < 256; ++c) {
    float s0 = (c % 16) / 16.0f, t0 = 1 - (c / 16) / 16.0f, cx = static_cast<float>(adv[c]);
    glNewList(base + c, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(0, 0);
    glTexCoord2f(s0 + cx / 512, t0);
    glVertex2f(cx, 0);
    glTexCoord2f(s0 + cx / 512, t0 - 13.0f / 512);
    glVertex2f(cx, 13);
    glTexCoord2f(s0, t0 - 13.0f / 512);
    glVertex2f(0, 13);
    glEnd();
    glTranslatef(cx, 0, 0);
    glEndList();
  }
  glFinish();
  glDeleteLists(base, 256);
  glDeleteTextures(1, &t);
}

void BM_BareReference(benchmark::State& state) {
  for (auto _ : state) BareFont();
}

void BM_FontCreateDefault(benchmark::State& state) {
  for (auto _ : state) {
    int32_t id = ogl->FontCreate("FixedSys", 8);
    glFinish();
    state.PauseTiming();
    ogl->FontFree(id);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BareReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9);
BENCHMARK(BM_FontCreateDefault)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
  // Repetitions run interleaved, so that the machine's speed drifts hit both
  // alike; compare the medians.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  eng = GetEngine(nullptr);
  wnd = eng->Wnd();
  ogl = eng->OGL();
  tex = eng->Tex();
  if (!wnd->Create("fonts bench", false)) {
    std::fprintf(stderr, "no window or GL context\n");
    return 1;
  }
  plat::GlyphAtlas atlas;
  plat::RasterizeGlyphs("FixedSys", plat::CHARSET_RUSSIAN, -11, atlas);
  fontFile = atlas.File;
  benchmark::RunSpecifiedBenchmarks();
  tex->Release();
  ogl->Release();
  wnd->Release();
  eng->Release();
  return 0;
}
