// GIF decoding to 32-bit pixels: the engine's picture loader (our own GIF
// reader) against the system's image library decoding the same file and
// converting it to the same pixel layout, run side by side.
// bench/tex/run.sh interleaves the runs and prints the ratio.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "graphics/g_bjg.h"

namespace {

constexpr int kSide = 1024;

// A plain LZW encoder (codes grow to 12 bits, clear when the table is full),
// enough to make a file like any GIF writer's.
std::string Encode(const std::vector<uint8_t>& indices) {
  constexpr int kMin = 8, kClear = 1 << kMin, kEnd = kClear + 1;
  std::string out;
  uint32_t acc = 0;
  int bits = 0, width = kMin + 1, next = kClear + 2;
  auto put = [&](int code) {
    acc |= static_cast<uint32_t>(code) << bits;
    for (bits += width; bits >= 8; bits -= 8, acc >>= 8) out += static_cast<char>(acc & 0xFF);
  };
  std::map<std::pair<int, uint8_t>, int> table;
  put(kClear);
  int prefix = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    const auto it = table.find({prefix, indices[i]});
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    put(prefix);
    if (next < 4096) {
      table[{prefix, indices[i]}] = next;
      if (next++ == 1 << width && width < 12) ++width;
    } else {
      put(kClear);
      table.clear();
      width = kMin + 1, next = kClear + 2;
    }
    prefix = indices[i];
  }
  put(prefix);
  put(kEnd);
  if (bits > 0) out += static_cast<char>(acc & 0xFF);
  return out;
}

// A kSide x kSide picture of smooth waves in 256 colours, as GIF.
const std::string& File() {
  static std::string file;
  if (!file.empty()) return file;
  std::vector<uint8_t> indices;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      indices.push_back(static_cast<uint8_t>(
          128 + 60 * std::sin(x * 0.02) + 60 * std::cos(y * 0.031 + x * 0.005)));
  auto u16 = [](int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  file = "GIF89a" + u16(kSide) + u16(kSide) + "\xF7" + std::string(2, '\0');
  for (int i = 0; i < 256; ++i)
    file += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2)};
  file += "\x2C" + u16(0) + u16(0) + u16(kSide) + u16(kSide) + '\0' + '\x08';
  const std::string data = Encode(indices);
  for (size_t at = 0; at < data.size(); at += 255) {
    const std::string part = data.substr(at, 255);
    file += static_cast<char>(part.size()) + part;
  }
  file += std::string(1, '\0') + ";";
  return file;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}

void BM_GifLoader(benchmark::State& state) {
  const std::string& file = File();
  for (auto _ : state) {
    int32_t w, h, bpp;
    void* data = nullptr;
    if (!LoadBJGFromMemory(file.data(), static_cast<int32_t>(file.size()), w, h, bpp, data))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(data);
    std::free(data);
  }
  SetBytes(state);
}

// The image library's reader, then the same conversion and copy out.
void BM_GifImageLibrary(benchmark::State& state) {
  const std::string& file = File();
  for (auto _ : state) {
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_Surface* loaded = IMG_LoadGIF_RW(rw);
    SDL_RWclose(rw);
    SDL_Surface* bgra = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGRA32, 0) : nullptr;
    if (!bgra) {
      state.SkipWithError("decode failed");
      break;
    }
    void* data = std::malloc(static_cast<size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
      std::memcpy(static_cast<uint8_t*>(data) + static_cast<size_t>(y) * kSide * 4,
                  static_cast<uint8_t*>(bgra->pixels) + static_cast<size_t>(y) * bgra->pitch,
                  static_cast<size_t>(kSide) * 4);
    benchmark::DoNotOptimize(data);
    std::free(data);
    SDL_FreeSurface(bgra);
    SDL_FreeSurface(loaded);
  }
  SetBytes(state);
}

BENCHMARK(BM_GifLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifImageLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
