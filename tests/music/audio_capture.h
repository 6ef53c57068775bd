// Recording what the mixer produced (support/recording.h) and reference decodes
// of the test files, for comparing the two.
#ifndef BRIMEL_TESTS_MUSIC_AUDIO_CAPTURE_H
#define BRIMEL_TESTS_MUSIC_AUDIO_CAPTURE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace music_test {

// Routes the output into `file`; call before the device opens.
void RecordTo(const std::string& file);

// Raw S16 stereo frames of a recording, interleaved.
std::vector<int16_t> ReadPcm(const std::string& file);

// The whole file decoded by libvorbisfile, interleaved 16-bit samples.
struct Decoded {
  int channels = 0;
  long rate = 0;
  std::vector<int16_t> pcm;
  size_t Frames() const { return channels ? pcm.size() / static_cast<size_t>(channels) : 0; }
};
Decoded DecodeOgg(const std::string& file);
// The samples of a 16-bit PCM WAV file, as they are in it.
Decoded ReadWav(const std::string& file);

// Waits until pred() holds or `seconds` of wall time have passed.
bool WaitFor(const std::function<bool()>& pred, double seconds = 10);
// Waits until the mixer has produced `frames` frames since the device opened.
bool WaitMixed(uint64_t frames);

// First frame >= `from` of the recording where `ref`'s first `frames` frames
// (stereo) appear exactly; -1 when they do not.
int64_t FindExact(const std::vector<int16_t>& rec, const std::vector<int16_t>& ref, size_t from,
                  size_t frames = 512);
// How many frames from rec[at] on equal ref read from frame 0, wrapping to
// its start when `loop`, up to `limit` frames.
size_t MatchingFrames(const std::vector<int16_t>& rec, size_t at, const std::vector<int16_t>& ref,
                      bool loop, size_t limit);
// Frames from `from` on that are exactly zero, up to the first other one.
size_t SilentFrames(const std::vector<int16_t>& rec, size_t from);
// Index of the first frame not exactly zero, or rec frames when none.
size_t FirstSound(const std::vector<int16_t>& rec, size_t from = 0);
// Frequency of the left channel over frames [from, to) by zero crossings.
double Frequency(const std::vector<int16_t>& rec, size_t from, size_t to, double rate = 44100);

// Loudness over time: the root mean square of both channels in windows of
// `window` frames, from frame `from` to the end of the recording.
std::vector<double> Envelope(const std::vector<int16_t>& rec, size_t from, size_t window);
// The longest run of windows below `floor` in env[from, to).
size_t LongestQuiet(const std::vector<double>& env, size_t from, size_t to, double floor);
// The lag in [minLag, maxLag] windows at which env[from, from + span) is most
// like itself shifted by it, and that likeness (correlation, 1 at best).
struct Period {
  size_t lag = 0;
  double likeness = 0;
};
Period FindPeriod(const std::vector<double>& env, size_t from, size_t span, size_t minLag, size_t maxLag);

}  // namespace music_test

#endif
