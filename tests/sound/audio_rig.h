// Recording what the mixer produced: the device's signed 16-bit stereo
// output, frame by frame, in a file (support/recording.h).
#ifndef BRIMEL_TESTS_SOUND_AUDIO_RIG_H
#define BRIMEL_TESTS_SOUND_AUDIO_RIG_H

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound_device.h"
#include "support/recording.h"
#include "support/testing.h"

namespace audio_rig {

// Frames after a change that may still have been mixed before it: one
// device chunk, and one more for good measure.
constexpr uint64_t kSettle = 2048;
constexpr int kRate = 44100;

// Routes the one output device into `path`; call before the device opens.
inline void RecordTo(const std::string& path) { testing_support::RecordSoundTo(path); }

// Waits until the mixer has produced `frames` frames in all; false after a
// long time-out (the test then fails instead of hanging).
inline bool WaitMixed(uint64_t frames) {
  for (int i = 0; i < 20000 && plat::snd::MixedFrames() < frames; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return plat::snd::MixedFrames() >= frames;
}

// Marks "now" in the output and waits for `frames` frames after it (plus the
// settling frames); returns the first frame that surely shows the change.
inline uint64_t Hold(uint64_t frames) {
  uint64_t start = plat::snd::MixedFrames() + kSettle;
  WaitMixed(start + frames);
  return start;
}

struct Recording {
  std::vector<int16_t> samples;  // interleaved left, right
  size_t Frames() const { return samples.size() / 2; }
  int16_t At(size_t frame, int ch) const { return samples[2 * frame + ch]; }
  // Root mean square of one channel over [from, from + n).
  double Rms(size_t from, size_t n, int ch) const {
    double sum = 0;
    for (size_t i = from; i < from + n && i < Frames(); ++i) sum += double(At(i, ch)) * At(i, ch);
    return std::sqrt(sum / double(n));
  }
  // Frequency from the rising zero crossings of one channel over [from, from + n).
  double Pitch(size_t from, size_t n, int ch) const {
    int crossings = 0;
    for (size_t i = from + 1; i < from + n && i < Frames(); ++i)
      if (At(i - 1, ch) < 0 && At(i, ch) >= 0) ++crossings;
    return crossings * double(kRate) / double(n);
  }
};

inline Recording ReadRecording(const std::string& path) {
  std::string bytes = testing_support::ReadFile(testing_support::SoundRecording(path));
  Recording r;
  r.samples.resize(bytes.size() / 2);
  std::memcpy(r.samples.data(), bytes.data(), r.samples.size() * 2);
  return r;
}

// Gain of a level in hundredths of a decibel.
inline double Gain(int hundredthsOfDb) { return std::pow(10.0, hundredthsOfDb / 2000.0); }

}  // namespace audio_rig

#endif
