// A long-running program that keeps every moving part of the engine busy at
// once: music through the player, a streamed Ogg track, positional samples
// fired several times a second, bitmap text every frame. Every few seconds it
// also replaces what it holds (samples freed and loaded again, the Ogg stream
// and the player's music switched, a font made and freed), so anything those
// paths fail to give back piles up over a long run.
//
//   scenario [seconds [swap]]   runs that long (0 or none: until Escape),
//                               replacing what it holds every swap seconds
//                               (default 20; shorter makes a leak on those
//                               paths show sooner)
//
// Reads from the working directory: "stream1.ogg", "stream2.ogg",
// "music1.mid", "music2.wav", "sample.wav". Logs "fps N" once a second and,
// every ten seconds, the allocator's figures: "heap in use N kB, free M kB,
// mapped K kB, arenas A" (malloc's own view, against which the resident
// memory the soak script samples tells a leak from pages kept for reuse).
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brimel.h"

namespace {

constexpr int32_t kUps = 50;
constexpr int32_t kSampleEvery = 12;   // updates: about four samples a second
int64_t swapEvery = 20 * kUps;  // updates

int64_t limitUpdates = 0;  // 0: no limit
int64_t updates = 0;
int32_t sample = 0;
int32_t font = 0;
int32_t swaps = 0;
int32_t fps = 0;

void LoadSample() {
  sample = gSnd->Load("sample.wav", 1);
}

void Swap() {
  ++swaps;
  // Samples: the whole group goes, then comes back.
  gSnd->MarkGroup(1);
  gSnd->FreeGroup(1);
  LoadSample();
  // The stream: the old one is destroyed while it plays.
  gSnd->PlayMusic(swaps % 2 ? "stream2.ogg" : "stream1.ogg", true);
  // The player's music: closed and another file opened.
  gSnd->PlayMusic(swaps % 2 ? "music2.wav" : "music1.mid", true);
  // A font made afresh: atlas, display lists and glyphs each time.
  if (font > 0) gOGL->FontFree(font);
  font = gOGL->FontCreate(swaps % 2 ? "Arial" : "Courier New", 10 + swaps % 3);
}

void LogHeap() {
  const struct mallinfo2 m = mallinfo2();
  // mallinfo2 sums over all arenas; malloc_info lists them one by one (the
  // main one and one for each thread that found the others busy).
  int arenas = 0;
  char* text = nullptr;
  size_t size = 0;
  if (FILE* f = open_memstream(&text, &size)) {
    malloc_info(0, f);
    std::fclose(f);
    for (const char* p = text; (p = std::strstr(p, "<heap nr=")) != nullptr; ++p) ++arenas;
    std::free(text);
  }
  const std::string line = "heap in use " + std::to_string(m.uordblks / 1024) + " kB, free " +
                           std::to_string(m.fordblks / 1024) + " kB, mapped " +
                           std::to_string(m.hblkhd / 1024) + " kB, arenas " +
                           std::to_string(arenas);
  gLog->Print(line.c_str());
}

void Update() {
  ++updates;
  if (updates % kUps == 0) {
    fps = gOGL->FPS();
    gLog->Print(("fps " + std::to_string(fps)).c_str());
  }
  if (updates % (10 * kUps) == 0) LogHeap();
  if (updates % kSampleEvery == 0) {
    // Walk the sample around the listener: pan and distance change each time.
    const float x = static_cast<float>((updates / kSampleEvery) % 21 - 10);
    gSnd->Play(sample, false, x, 0.0f, 2.0f);
  }
  if (updates % swapEvery == 0) Swap();
  if (limitUpdates > 0 && updates >= limitUpdates) gEng->Quit();
}

void Render() {
  gOGL->Clear(true, false, false);
  const std::string status = "fps " + std::to_string(fps) + "   update " +
                             std::to_string(updates) + "   swaps " + std::to_string(swaps);
  gOGL->TextOut(0, status.c_str(), 10, 10);
  for (int line = 0; line < 24; ++line) {
    const std::string text = "line " + std::to_string(line) +
                             ": the quick brown fox jumps over the lazy dog " +
                             std::to_string((updates + line) % 1000);
    gOGL->TextOut(font, text.c_str(), 10.0f + static_cast<float>((updates + line * 7) % 40),
                  40.0f + 18.0f * static_cast<float>(line));
  }
}

void Message(uint32_t msg, uint32_t wParam, int32_t) {
  if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) gEng->Quit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) limitUpdates = std::atoll(argv[1]) * kUps;
  if (argc > 2 && std::atoll(argv[2]) > 0) swapEvery = std::atoll(argv[2]) * kUps;
  if (!gWnd->Create("scenario", false)) return 1;
  gWnd->SetMode(false, 640, 480, 32, 0);
  gOGL->Set2D(0, 0, 640, 480);
  font = gOGL->FontCreate("Courier New", 10);
  LoadSample();
  gSnd->PlayMusic("stream1.ogg", true);
  gSnd->PlayMusic("music1.mid", true);
  gEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&Update));
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&Render));
  gEng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&Message));
  gEng->MainLoop(kUps);
  return 0;
}
