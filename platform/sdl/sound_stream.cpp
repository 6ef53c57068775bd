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

void Callback(void*, Uint8* out, int len) {
  std::memset(out, 0, static_cast<size_t>(len));
  fill(reinterpret_cast<int16_t*>(out), len / static_cast<int>(sizeof(int16_t) * kDeviceChannels));
}

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Starts SDL audio. Where SDL drives the sound card through ALSA, the ALSA
// library prints its own diagnostics to the terminal when it finds no device
// (eight lines on a machine without a sound card); the log's line for the
// failed device says it once, so ours drops them. Only a library SDL has
// already loaded is touched.
bool StartAudio() {
  LeaveStopSignalsAlone();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(&DropAlsaMessage);
    dlclose(alsa);
  }
  return true;
}

}  // namespace

bool Available() {
  if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
  if (!StartAudio()) return false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return true;
}

bool Open(uint32_t* rate, Fill f) {
  if (!StartAudio()) return false;
  // No format changes allowed: SDL converts for the hardware, and the mixer
  // always sees signed 16-bit stereo at its own rate.
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(*rate);
  want.format = AUDIO_S16SYS;
  want.channels = kDeviceChannels;
  want.samples = kDeviceChunk;
  want.callback = Callback;
  fill = f;
  device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    fill = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void Close() {
  // Closing waits for a callback under way, so no mixing pass runs after this.
  if (device != 0) SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  fill = nullptr;
}

}  // namespace plat::snd::stream
