// Start-up probe: a bare SDL2 program that opens a GL window of the engine's
// size and request, presents one frame and prints the monotonic time (ns).
//
//   window_startup_bare              the window and its GL context alone
//   window_startup_bare <picture>    also what the engine does before a
//                                    game's first frame, one step after the
//                                    other: the audio device, the joystick
//                                    probe, the picture as a texture and the
//                                    default font (fontconfig's match for
//                                    "FixedSys", then the font benchmark's
//                                    bare reference)
#include <GL/gl.h>
#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "bench/support/bare_font.h"

namespace {

void OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = [](void*, Uint8* out, int len) { SDL_memset(out, 0, static_cast<size_t>(len)); };
  if (SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0))
    SDL_PauseAudioDevice(device, 0);
}

void ProbeJoysticks() {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) SDL_JoystickOpen(i);
}

void LoadTexture(const char* file) {
  SDL_Surface* picture = SDL_LoadBMP(file);
  if (!picture) return;
  SDL_Surface* bgra = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(picture);
  if (!bgra) return;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bgra->w, bgra->h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra->pixels);
  SDL_FreeSurface(bgra);
}

std::string MatchFont(const char* family) {
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch) file = reinterpret_cast<char*>(name);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

void MakeFont() {
  const std::string file = MatchFont("FixedSys");
  if (!file.empty()) bench::MakeBareFont(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* w = SDL_CreateWindow("startup", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!w || !SDL_GL_CreateContext(w)) return 1;
  if (argc > 1) {
    OpenAudio();
    ProbeJoysticks();
    LoadTexture(argv[1]);
    MakeFont();
  }
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(w);
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
  std::fflush(stdout);
  SDL_Quit();
  return 0;
}
