// A music file decoded by the system's decoders (platform/music_source.h) and
// brought to the output's format by the music player itself: signed 16-bit
// stereo at the device rate, resampled by libsoxr where the file's rate
// differs (platform/resampler.h). A worker of the track's own decodes ahead into a buffer of about
// half a second; the audio thread only copies from it. A looping track goes
// on into its next pass without a gap (the resampler runs on across the
// seam), and the end of every pass is known to the output frame: a pass lasts
// the file's frames at the device rate, rounded to the frame.
//
// Channels: one is played on both sides; two as they are; more are mixed down
// to two from the usual order of WAV and FLAC (front left, front right,
// centre, low frequency, back left, back right, side left, side right): each
// side takes its front channel, and the centre and its back and side channels
// at -3 dB; the low-frequency channel is left out. The sum is scaled so that
// full-scale input cannot clip.
//
// What the decoder cannot trust is refused at the open: a file it cannot
// read, one at another rate where the resampler is missing, shorter than one output frame, a rate outside 1-768 kHz, or more
// than eight channels. A file that fails part-way plays what decoded and then
// ends there, with its end reported like any other; so does a looping file
// whose pass no longer gives an output frame.
#ifndef BRIMEL_PLATFORM_DECODED_TRACK_H
#define BRIMEL_PLATFORM_DECODED_TRACK_H

#include <cstdint>
#include <memory>

namespace plat::music {

class DecodedTrack {
 public:
  // Opens the file and starts decoding its first pass; null when it cannot
  // be played.
  static std::unique_ptr<DecodedTrack> Open(const char* fileName, uint32_t deviceRate);
  ~DecodedTrack();
  DecodedTrack(const DecodedTrack&) = delete;
  DecodedTrack& operator=(const DecodedTrack&) = delete;

  // Plays from the first frame (what was decoded ahead since the open or the
  // last Halt is kept). Any thread but the audio thread.
  void Start(bool loop);
  // Silent at once; the next Start plays from the first frame.
  void Halt();
  // Audio thread: writes `frames` frames into `out` (silence where there is
  // nothing to play) and returns how many passes ended within them.
  int Render(int16_t* out, int frames);
  // Started and not yet at the end of its last pass.
  bool Playing() const;

  // The file's own rate and channels, and its length in output frames.
  uint32_t FileRate() const;
  int FileChannels() const;
  uint64_t PassFrames() const;

 private:
  struct Impl;
  explicit DecodedTrack(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::music

#endif
