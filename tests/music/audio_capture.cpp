/*
 * Loads the mixer's recording and reference sounds as interleaved 16-bit samples, then measures or
 * compares them. ReadPcm supplies the recording, while DecodeOgg and ReadWav supply references
 * that FindExact and MatchingFrames compare sample for sample. These treat both inputs as stereo,
 * with frame f at indexes 2f and 2f + 1, so a mono reference doesn't fit them. Envelope reduces a
 * recording to one loudness value per window, and LongestQuiet and FindPeriod work on that, so
 * their positions and results count windows, not frames.
 */
#include "music/audio_capture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "core/sys_main.h"
#include "platform/sound_device.h"
#include "platform/vorbisfile.h"
#include "sound/s_ogg.h"
#include "sound/s_wav.h"
#include "support/recording.h"
#include "support/testing.h"

namespace music_test {

void RecordTo(const std::string& file) { testing_support::RecordSoundTo(file); }

std::vector<int16_t> ReadPcm(const std::string& file) {
  std::string bytes = testing_support::ReadFile(testing_support::SoundRecording(file));
  std::vector<int16_t> pcm(bytes.size() / 2);
  for (size_t i = 0; i < pcm.size(); ++i) {
    // The casts to uint8_t stop a signed char from spreading its sign bit over the high byte:
    // bytes 0x80 0x01 give 0x0180, or 384.
    pcm[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                  (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return pcm;
}

// A failed load or open gives an empty result with 0 channels, for which Frames() is 0.
Decoded DecodeOgg(const std::string& file) {
  Decoded d;
  const plat::vorbis::Api* api = plat::vorbis::Load();
  if (!api) return d;
  TFileStream stream(file);
  OggVorbis_File vf{};
  const ov_callbacks cb = {OggRead, OggSeek, OggClose, OggTell};
  if (api->open_callbacks(&stream, &vf, nullptr, 0, cb) < 0) return d;
  d.channels = vf.vi->channels;
  d.rate = vf.vi->rate;
  char buf[8192];
  for (;;) {
    long got = api->read(&vf, buf, sizeof buf, 0, 2, 1, nullptr);
    // OV_HOLE is negative too, so it is tested before the check that ends the loop; a gap in the
    // data then doesn't cut the decode short.
    if (got == OV_HOLE) continue;
    if (got <= 0) break;
    const int16_t* s = reinterpret_cast<const int16_t*>(buf);
    // `got` counts bytes: 4096 of them are 2048 samples.
    d.pcm.insert(d.pcm.end(), s, s + got / 2);
  }
  api->clear(&vf);
  return d;
}

Decoded ReadWav(const std::string& file) {
  Decoded d;
  TFileStream stream(file);
  TWavInfo info{};
  if (!stream.Valid() || ReadWavHeader(stream, info) != TWavResult::Ok || info.format.wBitsPerSample != 16)
    return d;
  d.channels = info.format.nChannels;
  d.rate = static_cast<long>(info.format.nSamplesPerSec);
  d.pcm.resize(info.dataSize / 2);
  stream.Read(d.pcm.data(), static_cast<int32_t>(d.pcm.size() * 2));  // little-endian, as this machine
  return d;
}

bool WaitFor(const std::function<bool()>& pred, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the clock, so it runs at least once even with a zero timeout.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool WaitMixed(uint64_t frames) {
  // Real time plus generous slack for a loaded machine.
  double seconds = 10.0 + static_cast<double>(frames) / 44100.0 * 3;
  // For 44100 frames the limit is 10 + 3 = 13 seconds.
  return WaitFor([frames] { return plat::snd::MixedFrames() >= frames; }, seconds);
}

int64_t FindExact(const std::vector<int16_t>& rec, const std::vector<int16_t>& ref, size_t from,
                  size_t frames) {
  size_t n = frames * 2;
  if (ref.size() < n || rec.size() < n) return -1;
  // Steps by whole frames, so a left sample is never matched against a right one.
  for (size_t f = from; (f + frames) * 2 <= rec.size(); ++f) {
    if (std::equal(ref.begin(), ref.begin() + static_cast<long>(n), rec.begin() + static_cast<long>(f * 2))) {
      return static_cast<int64_t>(f);
    }
  }
  return -1;
}

size_t MatchingFrames(const std::vector<int16_t>& rec, size_t at, const std::vector<int16_t>& ref,
                      bool loop, size_t limit) {
  size_t refFrames = ref.size() / 2;
  size_t n = 0;
  while (n < limit && (at + n) * 2 + 1 < rec.size()) {
    size_t r = n;
    if (r >= refFrames) {
      if (!loop) break;
      // With a looping reference of 100 frames, n = 250 compares against frame 50.
      r %= refFrames;
    }
    if (rec[(at + n) * 2] != ref[r * 2] || rec[(at + n) * 2 + 1] != ref[r * 2 + 1]) break;
    ++n;
  }
  return n;
}

size_t SilentFrames(const std::vector<int16_t>& rec, size_t from) {
  size_t n = 0;
  while ((from + n) * 2 + 1 < rec.size() && rec[(from + n) * 2] == 0 && rec[(from + n) * 2 + 1] == 0) ++n;
  return n;
}

size_t FirstSound(const std::vector<int16_t>& rec, size_t from) {
  return from + SilentFrames(rec, from);
}

double Frequency(const std::vector<int16_t>& rec, size_t from, size_t to, double rate) {
  size_t crossings = 0;
  for (size_t f = from + 1; f < to && f * 2 < rec.size(); ++f) {
    if ((rec[(f - 1) * 2] < 0) != (rec[f * 2] < 0)) ++crossings;
  }
  // A cycle crosses zero twice, so 882 crossings in 44100 frames at 44100 Hz give 441 Hz. Keep
  // `to` within the recording, as the divisor is the whole span asked for.
  return to > from ? crossings / 2.0 * rate / static_cast<double>(to - from) : 0;
}

std::vector<double> Envelope(const std::vector<int16_t>& rec, size_t from, size_t window) {
  std::vector<double> env;
  // A last window that would be incomplete is left out.
  for (size_t f = from; (f + window) * 2 <= rec.size(); f += window) {
    double sum = 0;
    for (size_t i = f * 2; i < (f + window) * 2; ++i) sum += static_cast<double>(rec[i]) * rec[i];
    env.push_back(std::sqrt(sum / static_cast<double>(2 * window)));
  }
  return env;
}

size_t LongestQuiet(const std::vector<double>& env, size_t from, size_t to, double floor) {
  size_t longest = 0;
  size_t run = 0;
  for (size_t w = from; w < to && w < env.size(); ++w) {
    run = env[w] < floor ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Correlates the span with its shifted copy after taking each one's mean away, so a steady level
// doesn't count as likeness.
Period FindPeriod(const std::vector<double>& env, size_t from, size_t span, size_t minLag, size_t maxLag) {
  Period best;
  for (size_t lag = minLag; lag <= maxLag && from + lag + span <= env.size(); ++lag) {
    double meanA = 0, meanB = 0;
    for (size_t i = 0; i < span; ++i) {
      meanA += env[from + i];
      meanB += env[from + lag + i];
    }
    meanA /= static_cast<double>(span);
    meanB /= static_cast<double>(span);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < span; ++i) {
      double a = env[from + i] - meanA, b = env[from + lag + i] - meanB;
      ab += a * b;
      aa += a * a;
      bb += b * b;
    }
    // A span of constant loudness has no variation to compare and scores 0.
    double likeness = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
    // The strict comparison keeps the shortest lag on a tie; if no lag scores above 0, the result
    // stays at lag 0.
    if (likeness > best.likeness) best = {lag, likeness};
  }
  return best;
}

}  // namespace music_test
