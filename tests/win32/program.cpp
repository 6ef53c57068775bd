// A whole Windows program on the entry unit, run by win32_programs in one of
// these modes; it writes its own marks to the log and its counts to stdout.
//   (no argument)        checks the handles, writes "program body", returns
//   exit                 the same, then leaves through exit(3)
//   marker               finds the exported marker routine and calls it
//   hold                 the body, then waits until a file "release" appears
//                        (it makes "ready" once its log is written)
//   full                 a window with a texture, a vertex buffer and a
//                        shader alive when main returns
//   play <fixtures>      a window, a looping sample, music by name and a
//                        looping Ogg stream, all still playing when a few
//                        frames have run and main returns
//   fail <proc> <kind>   a window and a few frames; the update, render,
//                        message or active procedure throws, writes through
//                        a null pointer or divides by zero on every call
#include "brimel.h"

#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/failing_program.h"

namespace {

// One of each object whose release the shutdown logs, left alive.
void LoadObjects() {
  gTex->Create("target", GL_RGBA8, GL_RGBA, 16, 16, nullptr, false, false, 0);
  const uint32_t indices[3] = {0, 1, 2};
  const float vertices[9] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
  gVBO->Add(VBO_INDEX, 3, indices);
  gVBO->Add(VBO_VERTEX, 3, vertices);
  gVBO->Compile();
  gVFP->AddFromMemory(failing_program::kRedShader, static_cast<int32_t>(sizeof(failing_program::kRedShader) - 1), nullptr);
  gVFP->Compile();
  gLog->Print("loaded");
}

bool Exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int main(int argc, char** argv) {
  if (!gEng || !gLog || !gWnd || !gOGL || !gInp || !gVBO || !gTex || !gVFP || !gSnd || !gVec) return 10;
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode.empty() || mode == "exit" || mode == "marker" || mode == "hold") {
    gLog->Print("program body");
    if (mode == "exit") std::exit(3);
    if (mode == "marker") {
      FARPROC routine = GetProcAddress(GetModuleHandleA(nullptr), "\r\n\r\n<<< Based on Brimel >>>\r\n\r\n");
      if (!routine) return 11;
      reinterpret_cast<void (*)()>(routine)();
      std::puts("marker returned");
    }
    if (mode == "hold") {
      std::fclose(std::fopen("ready", "w"));
      for (int i = 0; i < 600 && !Exists("release"); ++i) Sleep(50);
    }
    return 0;
  }
  if (mode == "fail" && argc > 3) {
    failing_program::failing = argv[2];
    failing_program::kind = argv[3];
  }
  bool window = gWnd->Create("program", false);
  gLog->Print(window ? "window" : "no window");
  if (mode == "full") {
    if (window) LoadObjects();
    return 0;
  }
  if (mode == "play" && argc > 2) {
    if (!window) return 12;
    const std::string music = std::string(argv[2]) + "/music/";
    int32_t sample = gSnd->Load((music + "short.wav").c_str(), 0);
    if (gSnd->Play(sample, true, 0, 0, 0) < 0) return 13;
    gSnd->PlayMusic((music + "short.wav").c_str(), true);  // by name, on the system's player
    gSnd->PlayMusic((music + "two_tones.ogg").c_str(), true);
    gLog->Print("playing");
  }
  failing_program::RunLoop();
  gLog->Print("loop returned");
  std::printf("frames %d updates %d\n", failing_program::frames, failing_program::updates);
  return 0;
}
