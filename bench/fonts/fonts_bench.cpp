// Cost of making the default font (FixedSys, 8 points) through IOGL.FontCreate,
// against a bare reference doing the same work side by side: FreeType renders
// the same 256 glyphs of the same font file into a 512 x 512 coverage image,
// which is uploaded as a luminance-alpha texture, and 256 display lists are
// compiled; no font matching, no engine.
//
//   tests/support/with-xvfb.sh build/bench/fonts/fonts_bench
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/bare_font.h"
#include "brimel.h"
#include "platform/glyphs.h"

namespace {

IEng* eng = nullptr;
IWnd* wnd = nullptr;
IOGL* ogl = nullptr;
ITex* tex = nullptr;
std::string fontFile;  // the file the default font resolves to

void BareFont() {
  const bench::BareFont font = bench::MakeBareFont(fontFile);
  glFinish();
  glDeleteLists(font.lists, 256);
  glDeleteTextures(1, &font.texture);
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
