// Vertex buffer compile throughput against a bare copy of the same bytes.
//
// Each iteration runs the engine path (Add indices, Add positions, Compile,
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
#include <vector>

#include "brimel.h"

namespace {

constexpr int32_t kCount = 1000000;

struct Mesh {
  std::vector<uint32_t> indices;
  std::vector<float> positions;
  Mesh() : indices(kCount), positions(size_t(kCount) * 3) {
    for (int32_t i = 0; i < kCount; ++i) {
      indices[i] = uint32_t((int64_t(i) * 7919) % kCount);  // above 65535: 4-byte indices
      positions[size_t(i) * 3] = float(i);
    }
  }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void CopyWarm(const Mesh& m, uint8_t* i, uint8_t* v) {
  std::memcpy(i, m.indices.data(), m.indices.size() * 4);
  std::memcpy(v, m.positions.data(), m.positions.size() * 4);
  benchmark::DoNotOptimize(i);
  benchmark::DoNotOptimize(v);
  benchmark::ClobberMemory();
}

void CopyFresh(const Mesh& m) {
  const size_t ib = m.indices.size() * 4, vb = m.positions.size() * 4;
  std::unique_ptr<uint8_t[]> i(new uint8_t[ib]), v(new uint8_t[vb]);
  std::memcpy(i.get(), m.indices.data(), ib);
  std::memcpy(v.get(), m.positions.data(), vb);
  benchmark::DoNotOptimize(i.get());
  benchmark::DoNotOptimize(v.get());
  benchmark::ClobberMemory();
}

void Engine(IVBO* vbo, const Mesh& m) {
  vbo->Add(VBO_INDEX, kCount, m.indices.data());
  vbo->Add(VBO_VERTEX, kCount, m.positions.data());
  int32_t id = vbo->Compile();
  if (id < 0) std::abort();
  vbo->Free(id);
}

void BM_VboCompileVsCopy(benchmark::State& state) {
  static Mesh mesh;
  IEng* eng = GetEngine(nullptr);
  IVBO* vbo = eng->VBO();
  std::vector<uint8_t> warmI(size_t(kCount) * 4, 1), warmV(size_t(kCount) * 12, 1);
  double engine = 0, fresh = 0, warm = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    CopyWarm(mesh, warmI.data(), warmV.data());
    auto t1 = std::chrono::steady_clock::now();
    CopyFresh(mesh);
    auto t2 = std::chrono::steady_clock::now();
    Engine(vbo, mesh);
    auto t3 = std::chrono::steady_clock::now();
    warm += Seconds(t0, t1);
    fresh += Seconds(t1, t2);
    engine += Seconds(t2, t3);
    state.SetIterationTime(Seconds(t2, t3));
  }
  state.counters["ratio_warm"] = warm / engine;
  state.counters["ratio_fresh"] = fresh / engine;
  state.SetBytesProcessed(int64_t(state.iterations()) * kCount * 16);
  vbo->Release();
  eng->Release();
}
BENCHMARK(BM_VboCompileVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
