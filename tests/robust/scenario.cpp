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
//                                 (support/failing_program.h)
//   scenario loop2                run, then IEng.MainLoop a second time
#include <cstdio>
#include <string>

#include <GL/gl.h>

#include "brimel.h"
#include "platform/vorbisfile.h"
#include "support/failing_program.h"

namespace {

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
  gVFP->AddFromMemory(failing_program::kRedShader, static_cast<int32_t>(sizeof(failing_program::kRedShader) - 1), nullptr);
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
    failing_program::failing = argv[2];
    failing_program::kind = argv[3];
  }
  bool window = gWnd->Create("robust", false);
  gLog->Print(window ? "window" : "no window");
  if (window && mode == "full" && argc > 3) LoadEverything(argv[2], argv[3]);
  failing_program::RunLoop();
  gLog->Print("loop returned");
  if (mode == "loop2") {
    gEng->MainLoop(100);
    gLog->Print("loop returned");
  }
  gLog->Print("body end");
  std::printf("frames %d updates %d\n", failing_program::frames, failing_program::updates);
  return 0;
}
