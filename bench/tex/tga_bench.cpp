// TGA decoding throughput against plain copies of the same bytes, run side by
// side. bench/tex/run.sh interleaves the runs and prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/g_tga.h"

namespace {

constexpr int kSide = 1024;

// A kSide x kSide image of the given depth, stored bottom row first (the TGA
// default, so the decoder has to put the rows in order).
const std::vector<uint8_t>& Image(int depth) {
  static std::vector<uint8_t> images[2];
  std::vector<uint8_t>& file = images[depth == 32];
  if (file.empty()) {
    file.assign(18, 0);
    file[2] = 2;
    file[12] = kSide & 0xFF, file[13] = kSide >> 8;
    file[14] = kSide & 0xFF, file[15] = kSide >> 8;
    file[16] = static_cast<uint8_t>(depth);
    const size_t bytes = static_cast<size_t>(kSide) * kSide * depth / 8;
    file.reserve(18 + bytes);
    for (size_t i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(i * 131 + (i >> 12)));
  }
  return file;
}

void SetBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_TgaDecode(benchmark::State& state) {
  const std::vector<uint8_t>& file = Image(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int32_t w, h, bpp;
    void* data = nullptr;
    if (!LoadTGAFromMemory(file.data(), static_cast<int32_t>(file.size()), w, h, bpp, data))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(data);
    std::free(data);
  }
  SetBytes(state, file.size() - 18);
}

// The least any decoder must do: a new block with the pixels copied into it.
void BM_MallocMemcpy(benchmark::State& state) {
  const std::vector<uint8_t>& file = Image(static_cast<int>(state.range(0)));
  const size_t n = file.size() - 18;
  for (auto _ : state) {
    void* data = std::malloc(n);
    std::memcpy(data, file.data() + 18, n);
    benchmark::DoNotOptimize(data);
    std::free(data);
  }
  SetBytes(state, n);
}

// A copy into a block that stays mapped: the machine's best case.
void BM_Memcpy(benchmark::State& state) {
  const std::vector<uint8_t>& file = Image(static_cast<int>(state.range(0)));
  const size_t n = file.size() - 18;
  std::vector<uint8_t> out(n);
  for (auto _ : state) {
    std::memcpy(out.data(), file.data() + 18, n);
    benchmark::ClobberMemory();
  }
  SetBytes(state, n);
}

BENCHMARK(BM_TgaDecode)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MallocMemcpy)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
