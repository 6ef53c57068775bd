// The sound stream on SDL's audio: one output device, whose callback hands
// each period to the mixer (which brings the music with it).
#include "platform/sound_stream.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

#include "platform/sdl/sdl_start.h"

namespace plat::snd::stream {

namespace {

constexpr int kDeviceChannels = 2;
constexpr int kDeviceChunk = 1024;  // frames per audio callback

Fill fill = nullptr;
SDL_AudioDeviceID device = 0;
uint32_t asked = 0;
// The audio subsystem stays started from the first look for a device to
// Close: stopping it waits for SDL's device watcher (up to a tenth of a
// second), which is no price for asking whether there is audio at all.
bool started = false;
void Callback(void*, Uint8* out, int len) {
  std::memset(out, 0, static_cast<size_t>(len));
  fill(reinterpret_cast<int16_t*>(out), len / static_cast<int>(sizeof(int16_t) * kDeviceChannels));
}

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Starts SDL audio, once. Where SDL drives the sound card through ALSA, the
// ALSA library prints its own diagnostics to the terminal when it finds no
// device (eight lines on a machine without a sound card); the log's line for
// the failed device says it once, so ours drops them. Only a library SDL has
// already loaded is touched. Runs on the device's owner thread, as every
// start and stop of an SDL subsystem must.
bool StartAudio() {
  if (started) return true;
  LeaveStopSignalsAlone();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(&DropAlsaMessage);
    dlclose(alsa);
  }
  started = true;
  return true;
}

// No format changes allowed: SDL converts for the hardware, and the mixer
// always sees signed 16-bit stereo at its own rate.
void OpenOutput() {
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(asked);
  want.format = AUDIO_S16SYS;
  want.channels = kDeviceChannels;
  want.samples = kDeviceChunk;
  want.callback = Callback;
  device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device != 0) SDL_PauseAudioDevice(device, 0);
}

}  // namespace

bool Available() { return StartAudio(); }

// SDL's audio starts in Opened, not here: Open comes before the window's
// video service starts, and SDL's hints are not guarded: its audio threads
// read them while the video service adds its own (a data race under
// ThreadSanitizer). So on SDL the device opens where it always did, after
// the window's GL context.
bool Open(uint32_t rate, Fill f) {
  if (device != 0) return false;
  asked = rate;
  fill = f;
  return true;
}

bool Opened(uint32_t* rate) {
  if (device == 0 && StartAudio()) OpenOutput();
  if (device == 0) {
    fill = nullptr;
    return false;
  }
  *rate = asked;
  return true;
}

void Close() {
  // Closing waits for a callback under way, so no mixing pass runs after this.
  if (device != 0) SDL_CloseAudioDevice(device);
  device = 0;
  if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  started = false;
  fill = nullptr;
}

}  // namespace plat::snd::stream
