// A whole program on the entry unit that puts the engine into one state and
// ends through the entry unit's shutdown. The log lines it writes itself
// ("window", "no window", "loaded", "loop returned", "body end") mark where
// it is.
//
//   scenario bare                 no window at all: the body returns at once
//   scenario run                  window, a few frames
//   scenario full <fixtures>      window plus everything alive and playing:
//                                 samples, Ogg stream or music, fonts,
//                                 textures, a render target, vertex buffers,
//                                 shaders
//   scenario novorbis             run, with the Ogg decoder library missing
//   scenario fail <proc> <kind>   run, the update/render/message/active
//                                 procedure throws or faults on every call
//   scenario loop2                run, then IEng.MainLoop a second time
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include <GL/gl.h>

#include "brimel.h"
#include "platform/vorbisfile.h"

namespace {

constexpr int kFrames = 5;
int frames = 0;
int updates = 0;
int32_t start = 0;
std::string failing;  // the procedure that fails: update, render, message, active
bool faults = false;  // fault (null write) instead of an exception

// Faults on purpose: the undefined-behaviour checks stay out of the way.
__attribute__((no_sanitize("undefined"))) void Fail() {
  if (faults) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  throw std::runtime_error("procedure failed");
}

bool Done() {
  if (frames < kFrames || updates < kFrames) return false;
  // The activation procedure runs once the window has the focus: a run that
  // waits for it goes on until then (or gives up after a while).
  if (failing == "active" && gWnd->Handle() && !gWnd->Active()) return gEng->GetTime() - start > 5000;
  return true;
}

void OnUpdate() {
  ++updates;
  if (failing == "update") Fail();
  if (failing == "render" && Done()) gEng->Quit();
}

void OnRender() {
  ++frames;
  if (failing == "render") Fail();
  gOGL->Clear(true, true, false);
  if (Done()) gEng->Quit();
}

void OnMessage(uint32_t, uint32_t, int32_t) {
  if (failing == "message") Fail();
}

void OnActive(bool) {
  if (failing == "active") Fail();
}

const char kShader[] =
    "[VP]\r\nvoid main() { gl_Position = ftransform(); }\r\n"
    "[FP]\r\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\r\n";

// Loads one of everything and leaves it alive for the shutdown to release.
void LoadEverything(const std::string& fixtures, const char* music) {
  gTex->Load((fixtures + "/tex/quad.png").c_str(), false, true, 0);
  uint32_t target = gTex->Create("target", GL_RGBA8, GL_RGBA, 16, 16, nullptr, true, false, 0);
  if (gTex->RenderInit(16)) {
    gTex->RenderBegin(target, 1);
    gOGL->Clear(true, true, false);
    gTex->RenderEnd();
  }
  int32_t font = gOGL->FontCreate("Arial", 10);
  gOGL->TextOut(font, "robust", 1, 1);
  const uint32_t indices[3] = {0, 1, 2};
  const float vertices[9] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
  gVBO->Add(VBO_INDEX, 3, indices);
  gVBO->Add(VBO_VERTEX, 3, vertices);
  gVBO->Render(gVBO->Compile(), GL_TRIANGLES, 0);
  gVFP->AddFromMemory(kShader, static_cast<int32_t>(sizeof(kShader) - 1), nullptr);
  gVFP->Enable(gVFP->Compile());
  gVFP->Disable();
  int32_t sample = gSnd->Load((fixtures + "/music/short.wav").c_str(), 0);
  gSnd->Play(sample, true, 0, 0, 0);
  gSnd->Play(sample, false, 1, 0, 0);
  gSnd->PlayMusic((fixtures + "/music/" + music).c_str(), true);
  gLog->Print("loaded");
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "run";
  if (mode == "bare") {
    gLog->Print("body end");
    return 0;
  }
  if (mode == "novorbis") plat::vorbis::Load("libvorbisfile-not-installed.so.3");
  if (mode == "fail" && argc > 3) {
    failing = argv[2];
    faults = std::strcmp(argv[3], "fault") == 0;
  }
  bool window = gWnd->Create("robust", false);
  gLog->Print(window ? "window" : "no window");
  if (window && mode == "full" && argc > 3) LoadEverything(argv[2], argv[3]);
  gEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&OnUpdate));
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&OnRender));
  gEng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&OnMessage));
  gEng->SetProc(PROC_ACTIVE, reinterpret_cast<void*>(&OnActive));
  start = gEng->GetTime();
  gEng->MainLoop(100);
  gLog->Print("loop returned");
  if (mode == "loop2") {
    gEng->MainLoop(100);
    gLog->Print("loop returned");
  }
  gLog->Print("body end");
  std::printf("frames %d updates %d\n", frames, updates);
  return 0;
}
