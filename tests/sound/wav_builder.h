// Builds WAV files byte by byte, canonical or with the variations real files
// carry (other chunks, longer format chunks) and the faults bad files have.
#ifndef BRIMEL_TESTS_SOUND_WAV_BUILDER_H
#define BRIMEL_TESTS_SOUND_WAV_BUILDER_H

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace wav_builder {

inline std::string U16(uint32_t v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
inline std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// One chunk, padded to an even size.
inline std::string Chunk(const std::string& id, const std::string& body) {
  std::string c = id + U32(uint32_t(body.size())) + body;
  if (body.size() % 2) c += '\0';
  return c;
}

struct WavLayout {
  std::string riff = "RIFF";
  std::string wave = "WAVE";
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint16_t blockAlign = 0;  // 0: computed
  std::string fmtExtra;     // bytes after the 16 standard format bytes
  std::string before;       // chunks before "fmt "
  std::string between;      // chunks between "fmt " and "data"
  std::string data;         // the samples
  int64_t dataSize = -1;    // the size written in the data chunk; -1: the real one
};

inline std::string Build(const WavLayout& s) {
  uint16_t align = s.blockAlign ? s.blockAlign : uint16_t(s.channels * s.bits / 8);
  std::string fmt = U16(s.tag) + U16(s.channels) + U32(s.rate) + U32(s.rate * align) + U16(align) +
                    U16(s.bits) + s.fmtExtra;
  uint32_t dataSize = s.dataSize < 0 ? uint32_t(s.data.size()) : uint32_t(s.dataSize);
  std::string body = s.wave + s.before + Chunk("fmt ", fmt) + s.between + "data" + U32(dataSize) + s.data;
  return s.riff + U32(uint32_t(body.size())) + body;
}

// Signed 16-bit mono samples.
inline std::string Tone(double hz, uint32_t rate, double amplitude, int frames) {
  std::string out;
  for (int i = 0; i < frames; ++i) {
    double v = amplitude * std::sin(2 * std::numbers::pi * hz * i / rate);
    out += U16(uint16_t(int16_t(std::lround(v))));
  }
  return out;
}

inline std::string Level(int16_t value, int samples) {
  std::string out;
  for (int i = 0; i < samples; ++i) out += U16(uint16_t(value));
  return out;
}

}  // namespace wav_builder

#endif
