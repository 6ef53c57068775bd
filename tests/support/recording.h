// Where the tests read what the sound output played. On Linux, SDL's disk
// driver writes it to the file a test names; under Wine, ALSA's file device
// set up by tests/win32/with-audio-files.sh does, in a file named after the
// stream's format.
#ifndef BRIMEL_TESTS_SUPPORT_RECORDING_H
#define BRIMEL_TESTS_SUPPORT_RECORDING_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

// Routes the one output device into `path`; call before the device opens.
inline void RecordSoundTo(const std::string& path) {
#ifdef _WIN32
  (void)path;
#else
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  unsetenv("SDL_DISKAUDIODELAY");
#endif
}

// The files holding what the outputs of `rate` frames per second, `channels`
// channels and 16-bit samples played, one per opening of such an output, in
// the order they opened, for a recording routed to `path`. Under Wine, ALSA's
// file device names the second and later ones <file>.0001, <file>.0002, ...
inline std::vector<std::string> SoundRecordings(const std::string& path, int rate = 44100, int channels = 2) {
#ifdef _WIN32
  const char* dir = std::getenv("BRIMEL_AUDIO_DIR");
  if (dir) {
    std::string base = std::string(dir) + "/out-" + std::to_string(rate) + "-" + std::to_string(channels) + "-16.raw";
    std::vector<std::string> files;
    for (int k = 0;; ++k) {
      char suffix[8] = "";
      if (k > 0) std::snprintf(suffix, sizeof suffix, ".%04d", k);
      std::string file = base + suffix;
      if (FILE* f = std::fopen(file.c_str(), "rb")) {
        std::fclose(f);
        files.push_back(file);
      } else {
        return files;
      }
    }
  }
#else
  (void)rate;
  (void)channels;
#endif
  return {path};
}

// The file of the output's last opening: what SDL's disk driver leaves, as it
// starts its file afresh each time.
inline std::string SoundRecording(const std::string& path, int rate = 44100, int channels = 2) {
  std::vector<std::string> files = SoundRecordings(path, rate, channels);
  return files.empty() ? path : files.back();
}

}  // namespace testing_support

#endif
