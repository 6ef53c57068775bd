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
// The file is opened, and its first frames decoded, on the worker, so no
// call here waits for a decoder (a system's decoder can take a tenth of a
// second to open a file). What the decoder cannot trust is refused there,
// and the track then plays nothing and reports no end: a file it cannot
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
  // A track of the file, opened and decoded by its worker from now on; null
  // only for no name or no rate.
  static std::unique_ptr<DecodedTrack> Open(const char* fileName, uint32_t deviceRate);
  ~DecodedTrack();
  DecodedTrack(const DecodedTrack&) = delete;
  DecodedTrack& operator=(const DecodedTrack&) = delete;

  // Waits until the worker has opened the file; whether it can be played.
  bool WaitOpened();
  // Whether the worker found that the file cannot be played (false while it
  // is still opening it).
  bool Failed() const;

  // Plays from the first frame (what was decoded ahead since the open or the
  // last Halt is kept), as soon as the file is open; nothing when it cannot
  // be played. Any thread but the audio thread.
  void Start(bool loop);
  // Silent at once; the next Start plays from the first frame.
  void Halt();
  // Audio thread: writes `frames` frames into `out` (silence where there is
  // nothing to play) and returns how many passes ended within them.
  int Render(int16_t* out, int frames);
  // Started and not yet at the end of its last pass.
  bool Playing() const;

  // The file's own rate and channels, and its length in output frames;
  // once WaitOpened said the file can be played.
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
