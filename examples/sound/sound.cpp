// Samples in the positional model, and music.
//
// Two looping tones sound from the listener's left and right: one sample is
// made in memory and loaded with LoadMem, the other is written to a WAV file
// and loaded by name. Every update step the engine turns each source's
// distance and direction from the listener into volume and stereo pan; the
// arrow keys move the listener (ListenerPos). The music is an Ogg Vorbis block
// played from memory ("music.ogg", made at build time), or the music file
// named on the command line, played by name.
//
// Without a sound card, run it with SDL_AUDIODRIVER=disk (the mix is written
// to SDL_DISKAUDIOFILE) or SDL_AUDIODRIVER=dummy.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "brimel.h"
#include "common/example.h"

namespace {

constexpr int kRate = 22050;  // the engine plays every sample at this rate by default

// A canonical 44-byte-header WAV: mono, 16 bits, `seconds` of a sine tone.
// The frequency divides the rate exactly, so the tone loops without a click.
std::vector<uint8_t> MakeWav(int hertz, float seconds) {
  const uint32_t frames = static_cast<uint32_t>(kRate * seconds);
  const uint32_t dataBytes = frames * 2;
  std::vector<uint8_t> wav(44 + dataBytes);
  auto put16 = [&](size_t at, uint32_t v) { wav[at] = v & 0xFF; wav[at + 1] = (v >> 8) & 0xFF; };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
  std::memcpy(&wav[0], "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(&wav[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);          // PCM
  put16(22, 1);          // mono
  put32(24, kRate);
  put32(28, kRate * 2);  // bytes per second
  put16(32, 2);          // block align
  put16(34, 16);         // bits per sample
  std::memcpy(&wav[36], "data", 4);
  put32(40, dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    double s = std::sin(2.0 * std::numbers::pi * hertz * i / kRate);
    put16(44 + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(s * 12000)));
  }
  return wav;
}

std::vector<char> ReadWhole(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sound sources in world units; the listener starts at the origin.
constexpr float kLeftX = -100, kRightX = 100;
TVector3 listener{0, 0, 0};
std::vector<char> musicBlock;  // must stay valid while the music plays

void Update() {
  // Arrow keys move the listener: with it, the pan and volume of both tones.
  const float step = 4;
  if (gInp->Down(VK_LEFT)) listener.x -= step;
  if (gInp->Down(VK_RIGHT)) listener.x += step;
  if (gInp->Down(VK_UP)) listener.z -= step;
  if (gInp->Down(VK_DOWN)) listener.z += step;
  gSnd->ListenerPos(listener.x, listener.y, listener.z);
  example::frames.Step();
}

void Square(float x, float y, float half) {
  glBegin(GL_QUADS);
  glVertex2f(x - half, y - half);
  glVertex2f(x + half, y - half);
  glVertex2f(x + half, y + half);
  glVertex2f(x - half, y + half);
  glEnd();
}

// A top view: one world unit is two pixels, the origin in the middle.
void Render() {
  gOGL->Clear(true, true, false);
  gOGL->Set2D(0, 0, example::kWidth, example::kHeight);
  const float cx = example::kWidth / 2.0f, cy = example::kHeight / 2.0f;
  gTex->Disable(0);
  glColor3f(1, 0.2f, 0.2f);
  Square(cx + 2 * kLeftX, cy, 16);
  glColor3f(0.2f, 1, 0.2f);
  Square(cx + 2 * kRightX, cy, 16);
  glColor3f(1, 1, 1);
  Square(cx + 2 * listener.x, cy + 2 * listener.z, 8);

  gOGL->TextOut(0, "Red: 882 Hz from the left.  Green: 1470 Hz from the right.", 20, 20);
  gOGL->TextOut(0, "White: the listener (arrow keys).  Music plays in the middle.", 20, 40);
  example::frames.Done();
}

}  // namespace

int main(int argc, char** argv) {
  // The sound device opens with the window.
  if (!example::OpenWindow("Brimel example: sound")) return 1;
  gSnd->Freq(kRate);

  // A sample made in memory: the name identifies it and shows in the log.
  std::vector<uint8_t> beep = MakeWav(882, 1.0f);
  int32_t left = gSnd->LoadMem("beep", beep.data(), static_cast<int32_t>(beep.size()), 1);

  // A sample from a file, loaded by name.
  std::vector<uint8_t> blip = MakeWav(1470, 1.0f);
  std::ofstream("blip.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(blip.data()), static_cast<std::streamsize>(blip.size()));
  int32_t right = gSnd->Load("blip.wav", 1);

  // Play returns the channel: a sample's first sound plays on its own entry.
  gSnd->Play(left, true, kLeftX, 0, 0);
  gSnd->Play(right, true, kRightX, 0, 0);

  if (argc > 1) {
    gSnd->PlayMusic(argv[1], true);  // any music file, by name
  } else {
    musicBlock = ReadWhole("music.ogg");
    if (!musicBlock.empty())
      gSnd->PlayMusicMem(musicBlock.data(), static_cast<int32_t>(musicBlock.size()), true);
    else
      gLog->Print("No music.ogg here: name a music file on the command line");
  }

  gEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&Update));
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&Render));
  gEng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&example::OnMessage));
  gEng->MainLoop(30);

  gSnd->StopMusic();
  gSnd->Stop(-1);
  // Group 1 holds both samples: mark it and free what is marked.
  gSnd->MarkGroup(1);
  gSnd->FreeGroup(1);
  return 0;
}
