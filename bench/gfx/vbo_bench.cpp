// Vertex buffer compile throughput against a bare copy of the same bytes.
//
// Each iteration runs the engine path (Add indices, positions and, for the
// second case, normals and texture coordinates; Compile;
// Free; no GL context, so the data is laid out in memory arrays) and the
// reference back to back, so both see the same machine phase. The reference
// is a bare memcpy of the same bytes, twice over:
//   ratio_warm:  into a block allocated once and reused (pure copy speed);
//   ratio_fresh: into a freshly allocated block (what any engine must at
//                least do with a caller's data: copy it into storage of its
//                own), which pays the same first-touch page faults.
// Each ratio is reference time / engine time, i.e. the engine's throughput
// as a fraction of the bare copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "brimel.h"

namespace {

constexpr int32_t kCount = 1000000;

struct Mesh {
  std::vector<uint32_t> indices;
  std::vector<float> positions, normals, uv;
  Mesh() : indices(kCount), positions(size_t(kCount) * 3), normals(size_t(kCount) * 3, 0.5f),
           uv(size_t(kCount) * 2, 0.25f) {
    for (int32_t i = 0; i < kCount; ++i) {
      indices[i] = uint32_t((int64_t(i) * 7919) % kCount);  // above 65535: 4-byte indices
      positions[size_t(i) * 3] = float(i);
    }
  }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The arrays of one run: indices and positions, plus normals and texture
// coordinates when `full`.
std::vector<std::pair<const void*, size_t>> Arrays(const Mesh& m, bool full) {
  std::vector<std::pair<const void*, size_t>> a = {{m.indices.data(), m.indices.size() * 4},
                                                   {m.positions.data(), m.positions.size() * 4}};
  if (full) {
    a.emplace_back(m.normals.data(), m.normals.size() * 4);
    a.emplace_back(m.uv.data(), m.uv.size() * 4);
  }
  return a;
}

void CopyWarm(const Mesh& m, bool full, uint8_t* dst) {
  for (auto [src, bytes] : Arrays(m, full)) {
    std::memcpy(dst, src, bytes);
    dst += bytes;
  }
  benchmark::DoNotOptimize(dst);
  benchmark::ClobberMemory();
}

void CopyFresh(const Mesh& m, bool full) {
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  for (auto [src, bytes] : Arrays(m, full)) {
    blocks.emplace_back(new uint8_t[bytes]);
    std::memcpy(blocks.back().get(), src, bytes);
  }
  benchmark::DoNotOptimize(blocks.data());
  benchmark::ClobberMemory();
}

void Engine(IVBO* vbo, const Mesh& m, bool full) {
  vbo->Add(VBO_INDEX, kCount, m.indices.data());
  vbo->Add(VBO_VERTEX, kCount, m.positions.data());
  if (full) {
    vbo->Add(VBO_NORMAL, kCount, m.normals.data());
    vbo->Add(VBO_TEXCOORD0, kCount, m.uv.data());
  }
  int32_t id = vbo->Compile();
  if (id < 0) std::abort();
  vbo->Free(id);
}

void BM_VboCompileVsCopy(benchmark::State& state) {
  static Mesh mesh;
  IEng* eng = GetEngine(nullptr);
  IVBO* vbo = eng->VBO();
  const bool full = state.range(0) != 0;
  size_t total = 0;
  for (auto [src, bytes] : Arrays(mesh, full)) total += bytes;
  std::vector<uint8_t> warmBlock(total, 1);
  double engine = 0, fresh = 0, warm = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    CopyWarm(mesh, full, warmBlock.data());
    auto t1 = std::chrono::steady_clock::now();
    CopyFresh(mesh, full);
    auto t2 = std::chrono::steady_clock::now();
    Engine(vbo, mesh, full);
    auto t3 = std::chrono::steady_clock::now();
    warm += Seconds(t0, t1);
    fresh += Seconds(t1, t2);
    engine += Seconds(t2, t3);
    state.SetIterationTime(Seconds(t2, t3));
  }
  state.counters["ratio_warm"] = warm / engine;
  state.counters["ratio_fresh"] = fresh / engine;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
  vbo->Release();
  eng->Release();
}
// Arg 0: indices and positions; 1: also normals and texture coordinates.
BENCHMARK(BM_VboCompileVsCopy)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
