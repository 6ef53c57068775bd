// The sound stream on SDL2_mixer: its music and the mix of the sound buffers
// share the one output, the buffers added in the mixer's post-mix hook.
#include "platform/sound_stream.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include "platform/sdl/sdl_start.h"

namespace plat::snd::stream {

namespace {

constexpr int kDeviceChannels = 2;
constexpr int kDeviceChunk = 1024;  // frames per audio callback

Fill fill = nullptr;

void PostMix(void*, Uint8* out, int len) {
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
  if (Mix_OpenAudioDevice(static_cast<int>(*rate), AUDIO_S16SYS, kDeviceChannels, kDeviceChunk, nullptr,
                          0) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  fill = f;
  Mix_SetPostMix(PostMix, nullptr);
  return true;
}

void Close() {
  // Unhooking takes SDL's audio lock, so no mixing pass runs after this.
  Mix_SetPostMix(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  fill = nullptr;
}

}  // namespace plat::snd::stream
