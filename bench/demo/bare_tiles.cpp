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

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

#include "demo/tiles.h"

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

  // The engine's initial state and the demo's set-up.
  glDepthFunc(GL_LESS);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glClearColor(0, 0, 0, 0);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0);
  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 640, 480, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  SDL_Surface* loaded = SDL_LoadBMP(argv[1]);
  SDL_Surface* bgra = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGRA32, 0) : nullptr;
  if (!bgra) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bgra->w, bgra->h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra->pixels);
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);

  float table[8][8][4][2];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      float c[4][2] = {{i * 0.125f, j * 0.125f}, {(i + 1) * 0.125f, j * 0.125f},
                       {(i + 1) * 0.125f, (j + 1) * 0.125f}, {i * 0.125f, (j + 1) * 0.125f}};
      for (int k = 0; k < 4; ++k) table[i][j][k][0] = c[k][0], table[i][j][k][1] = c[k][1];
    }
  demo::TileRandom rng;

  uint32_t start = SDL_GetTicks(), next = start + 1000;
  int frames = 0;
  while (SDL_GetTicks() - start < static_cast<uint32_t>(seconds) * 1000u) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glBegin(GL_QUADS);
    for (GLshort x = 0; x < 640; x += 8)
      for (GLshort y = 0; y < 480; y += 8) {
        uint32_t j = rng.Next(8), i = rng.Next(8);
        glTexCoord2fv(table[i][j][0]);
        glVertex2s(x, y);
        glTexCoord2fv(table[i][j][1]);
        glVertex2s(static_cast<GLshort>(x + 8), y);
        glTexCoord2fv(table[i][j][2]);
        glVertex2s(static_cast<GLshort>(x + 8), static_cast<GLshort>(y + 8));
        glTexCoord2fv(table[i][j][3]);
        glVertex2s(x, static_cast<GLshort>(y + 8));
      }
    glEnd();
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
