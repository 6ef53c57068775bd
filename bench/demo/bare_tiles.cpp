// The reference for the demo's frame rate: a bare SDL2 + OpenGL program that
// draws the same 80 x 60 textured quads with the same generator and the same
// render state as the demo on the engine, and nothing else.
//
// Usage: bare_tiles <pattern.bmp> <seconds>
// Prints one frame count per second, as the demo logs them. With
// BRIMEL_BARE_TUNED=1 it makes the same allocator settings as programs on the
// engine get at start.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

#include "bench/demo/bare_gl.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <pattern.bmp> <seconds>\n", argv[0]);
    return 2;
  }
  int seconds = std::atoi(argv[2]);
  const char* tuned = std::getenv("BRIMEL_BARE_TUNED");
  if (tuned && tuned[0] == '1') {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  }
  SDL_Init(SDL_INIT_VIDEO);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 640, 480, SDL_WINDOW_OPENGL);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!window || !context) {
    std::fprintf(stderr, "no GL window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);

  bare::SetUpState();

  SDL_Surface* loaded = SDL_LoadBMP(argv[1]);
  SDL_Surface* bgra = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGRA32, 0) : nullptr;
  if (!bgra) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  bare::UsePattern(bgra->w, bgra->h, bgra->pixels);
  bare::Tiles tiles;

  uint32_t start = SDL_GetTicks(), next = start + 1000;
  int frames = 0;
  while (SDL_GetTicks() - start < static_cast<uint32_t>(seconds) * 1000u) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    tiles.Draw();
    glFlush();
    SDL_GL_SwapWindow(window);
    ++frames;
    if (SDL_GetTicks() >= next) {
      std::printf("%d\n", frames);
      std::fflush(stdout);
      frames = 0;
      next += 1000;
    }
  }
  SDL_FreeSurface(bgra);
  SDL_FreeSurface(loaded);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
