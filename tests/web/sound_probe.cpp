// A program for the web suite's sound case, written against the public
// header: a 1000 Hz tone of whole periods (4410 frames at 44100 Hz, 80% of
// full scale), loaded from memory and played looping from the listener's
// place at the sample's own rate, so the mix must be the sample itself,
// frame for frame. Ends by itself after two seconds.
//
// With PROBE_OGG=1 it plays "music.ogg" (44100 Hz stereo) as the Ogg stream
// from memory instead, and writes the same file decoded straight through
// libvorbisfile to "reference.raw" (16-bit stereo), which the mix must equal.
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "brimel.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 4410;

std::vector<uint8_t> ToneWav() {
  std::vector<int16_t> pcm(kFrames);
  for (int i = 0; i < kFrames; ++i)
    pcm[i] = static_cast<int16_t>(std::lround(26000 * std::sin(2 * std::numbers::pi * 1000 * i / kRate)));
  const uint32_t data = kFrames * 2;
  std::vector<uint8_t> wav(44 + data);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&wav[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&wav[at], &v, 2); };
  std::memcpy(&wav[0], "RIFF", 4);
  put32(4, 36 + data);
  std::memcpy(&wav[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);   // PCM
  put16(22, 1);   // mono
  put32(24, kRate);
  put32(28, kRate * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(&wav[36], "data", 4);
  put32(40, data);
  std::memcpy(&wav[44], pcm.data(), data);
  return wav;
}

int32_t started = 0;
std::vector<char> music;  // read by the stream while it plays

std::vector<char> ReadWhole(const char* name) {
  std::vector<char> bytes;
  if (std::FILE* f = std::fopen(name, "rb")) {
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
  }
  return bytes;
}

void WriteReference(const char* ogg, const char* raw) {
  OggVorbis_File file;
  if (ov_fopen(ogg, &file) != 0) return;
  std::FILE* out = std::fopen(raw, "wb");
  char pcm[8192];
  int section = 0;
  for (long n; (n = ov_read(&file, pcm, sizeof pcm, 0, 2, 1, &section)) > 0;)
    std::fwrite(pcm, 1, static_cast<size_t>(n), out);
  std::fclose(out);
  ov_clear(&file);
}

void Update() {
  if (gEng->GetTime() - started > 2000) gEng->Quit();
}

}  // namespace

int main() {
  gWnd->Create("sound probe", false);
  gSnd->Freq(kRate);
  const char* ogg = std::getenv("PROBE_OGG");
  if (ogg && std::strcmp(ogg, "1") == 0) {
    WriteReference("music.ogg", "reference.raw");
    music = ReadWhole("music.ogg");
    gSnd->PlayMusicMem(music.data(), static_cast<int32_t>(music.size()), false);
  } else {
    std::vector<uint8_t> wav = ToneWav();
    int32_t tone = gSnd->LoadMem("tone", wav.data(), static_cast<int32_t>(wav.size()), 0);
    gSnd->Play(tone, true, 0, 0, 0);
  }
  started = gEng->GetTime();
  gEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&Update));
  gEng->MainLoop(30);
  return 0;
}
