// Frames per second of the engine's main loop with an empty render procedure,
// against a bare SDL2 loop (drain events, flush, swap) on a window of the same
// size, both in one process so that they meet the same machine phases; and
// the time from process start to the first presented frame, engine program
// against a bare SDL2 program.
#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "brimel.h"
#include "core/eng.h"

extern char** environ;

namespace {

constexpr int kFrames = 100;  // frames per benchmark iteration

IEng* engine = nullptr;
SDL_Window* engineWindow = nullptr;
SDL_GLContext engineContext = nullptr;
int framesLeft = 0;

void EmptyRender() {
  if (--framesLeft <= 0) engine->Quit();
}

void EngineLoop(benchmark::State& state) {
  if (!engine) {
    engine = GetEngine(nullptr);
    IWnd* wnd = engine->Wnd();
    if (!wnd->Create("engine loop", false)) {
      state.SkipWithError("no window");
      return;
    }
    engine->SetProc(PROC_RENDER, reinterpret_cast<void*>(&EmptyRender));
    engineWindow = static_cast<SDL_Window*>(wnd->Handle());
    engineContext = SDL_GL_GetCurrentContext();
  }
  SDL_GL_MakeCurrent(engineWindow, engineContext);
  for (auto _ : state) {
    QuitFlag = false;  // the loop runs again for every batch of frames
    framesLeft = kFrames;
    engine->MainLoop(60);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

SDL_Window* bare = nullptr;
SDL_GLContext bareContext = nullptr;

void BareSdlLoop(benchmark::State& state) {
  if (!bare) {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    bare = SDL_CreateWindow("bare loop", 640, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!bare || !(bareContext = SDL_GL_CreateContext(bare))) {
      state.SkipWithError("no window");
      return;
    }
  }
  SDL_GL_MakeCurrent(bare, bareContext);
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
      }
      glFlush();
      SDL_GL_SwapWindow(bare);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Runs a start-up program, which prints the monotonic time of its first
// presented frame; returns the nanoseconds from spawn to that frame.
int64_t StartupNs(const std::string& program, const char* argument) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const char* argv[] = {program.c_str(), argument, nullptr};
  int64_t start = NowNs();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  char buf[64] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (n <= 0) return -1;
  return std::atoll(buf) - start;
}

// `name` with no argument opens the window and its context; with a picture it
// also does the start-up work of a game (see startup_bare.cpp).
void Startup(benchmark::State& state, const char* name, const char* picture) {
  std::string program = std::string(BRIMEL_BENCH_DIR) + "/" + name;
  for (auto _ : state) {
    int64_t ns = StartupNs(program, picture);
    if (ns < 0) {
      state.SkipWithError("start-up program failed");
      return;
    }
    state.SetIterationTime(double(ns) / 1e9);
  }
}

}  // namespace

BENCHMARK(EngineLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BareSdlLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK_CAPTURE(Startup, Engine, "window_startup_engine", BRIMEL_PATTERN)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(Startup, BareSdlSameWork, "window_startup_bare", BRIMEL_PATTERN)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(Startup, BareSdlWindowOnly, "window_startup_bare", nullptr)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
