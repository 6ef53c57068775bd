// The demo's first frame, read back from the GL back buffer, against a
// prediction computed from "pattern.bmp" and the generator's definition.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "brimel.h"
#include "demo/tiles.h"
#include "support/engine.h"
#include "support/testing.h"

IEng* gEng = nullptr;
ILog* gLog = nullptr;
IWnd* gWnd = nullptr;
IOGL* gOGL = nullptr;
IInp* gInp = nullptr;
IVBO* gVBO = nullptr;
ITex* gTex = nullptr;
IVFP* gVFP = nullptr;
ISnd* gSnd = nullptr;
IVec* gVec = nullptr;

namespace {

using testing_support::ReadFile;
using testing_support::ReadLogMessages;
using testing_support::ScopedWorkDir;

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // top row first
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// Reads the generator's 24-bit bottom-up BMP without going through the engine.
Image ReadBmp24(const std::string& path) {
  std::string f = ReadFile(path);
  auto u32 = [&](size_t o) {
    return static_cast<uint32_t>(static_cast<uint8_t>(f[o])) |
           static_cast<uint32_t>(static_cast<uint8_t>(f[o + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(f[o + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(f[o + 3])) << 24;
  };
  Image img;
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return img;
  img.w = static_cast<int>(u32(18));
  img.h = static_cast<int>(u32(22));
  size_t offset = u32(10), row = (static_cast<size_t>(img.w) * 3 + 3) & ~size_t{3};
  img.rgb.resize(static_cast<size_t>(img.w) * img.h * 3);
  for (int y = 0; y < img.h; ++y) {
    const char* src = f.data() + offset + (img.h - 1 - y) * row;
    for (int x = 0; x < img.w; ++x) {
      uint8_t* d = &img.rgb[(static_cast<size_t>(y) * img.w + x) * 3];
      d[0] = static_cast<uint8_t>(src[x * 3 + 2]);
      d[1] = static_cast<uint8_t>(src[x * 3 + 1]);
      d[2] = static_cast<uint8_t>(src[x * 3 + 0]);
    }
  }
  return img;
}

std::vector<uint8_t> frame;  // 640 x 480 RGB, top row first

void CaptureFirstFrame() {
  demo::Render();
  std::vector<uint8_t> raw(640 * 480 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
  frame.resize(raw.size());
  for (int y = 0; y < 480; ++y)
    std::copy_n(&raw[static_cast<size_t>(479 - y) * 640 * 3], 640 * 3, &frame[static_cast<size_t>(y) * 640 * 3]);
  gEng->Quit();
}

// The demo talks to the engine through the process-wide handles; the test
// defines them above and fills them the way the entry unit does.
testing_support::EngineHandles* engine = nullptr;

void StartEngine() {
  engine = new testing_support::EngineHandles("log.txt");
  gEng = engine->eng;
  gLog = engine->log;
  gWnd = engine->wnd;
  gOGL = engine->ogl;
  gInp = engine->inp;
  gVBO = engine->vbo;
  gTex = engine->tex;
  gVFP = engine->vfp;
  gVec = engine->vec;
  gSnd = engine->snd;
}

void StopEngine() {
  delete engine;
  engine = nullptr;
  gEng = nullptr;
  gLog = nullptr;
  gWnd = nullptr;
  gOGL = nullptr;
  gInp = nullptr;
  gVBO = nullptr;
  gTex = nullptr;
  gVFP = nullptr;
  gVec = nullptr;
  gSnd = nullptr;
}

std::string PatternPath() { return std::string(BRIMEL_BINARY_DIR) + "/demo/pattern.bmp"; }

}  // namespace

TEST(DemoFrame, FirstFrameShowsThePredictedTiles) {
  ScopedWorkDir dir;
  std::filesystem::copy_file(PatternPath(), dir.Path() + "/pattern.bmp");
  Image pattern = ReadBmp24("pattern.bmp");
  ASSERT_EQ(pattern.w, 64);
  ASSERT_EQ(pattern.h, 64);

  StartEngine();
  demo::Setup();
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&CaptureFirstFrame));
  gEng->MainLoop(1);
  StopEngine();
  ASSERT_EQ(frame.size(), 640u * 480u * 3u);

  // The prediction: the generator's definition, two draws per square (row
  // first), squares in column order.
  uint32_t state = 0;
  auto draw = [&state] {
    state = state * 134775813u + 1u;
    return static_cast<int>((static_cast<uint64_t>(state) * 8u) >> 32);
  };
  int bad = 0;
  int shown[80][60][2];
  for (int x = 0; x < 640; x += 8) {
    for (int y = 0; y < 480; y += 8) {
      int row = draw();
      int column = draw();
      shown[x / 8][y / 8][0] = column;
      shown[x / 8][y / 8][1] = row;
      for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
          const uint8_t* want = pattern.At(column * 8 + dx, row * 8 + dy);
          const uint8_t* got = &frame[(static_cast<size_t>(y + dy) * 640 + x + dx) * 3];
          for (int c = 0; c < 3; ++c)
            if (std::abs(int(want[c]) - int(got[c])) > 3) {
              ++bad;
              break;
            }
        }
      }
    }
  }
  EXPECT_EQ(bad, 0) << "pixels that differ from the prediction";
  // The two squares named for the first frame.
  EXPECT_EQ(shown[0][0][0], 0);
  EXPECT_EQ(shown[0][0][1], 0);
  EXPECT_EQ(shown[0][1][0], 1);
  EXPECT_EQ(shown[0][1][1], 6);

  std::vector<std::string> log = ReadLogMessages("log.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "\"Brimel 0.72\" log close");
}

TEST(DemoFrame, MissingPatternDrawsTheDefaultTexture) {
  ScopedWorkDir dir;
  StartEngine();
  demo::Setup();
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&CaptureFirstFrame));
  gEng->MainLoop(1);
  StopEngine();
  std::vector<std::string> log = ReadLogMessages("log.txt");
  bool errorLine = false;
  for (const std::string& l : log) errorLine |= l == "Texture : Error Loading \"pattern.bmp\"";
  EXPECT_TRUE(errorLine);
  // The default texture is grey-scale (white lines on black): every pixel has
  // equal channels, and both dark and light pixels appear.
  size_t light = 0, dark = 0, coloured = 0;
  for (size_t i = 0; i < frame.size(); i += 3) {
    if (frame[i] != frame[i + 1] || frame[i] != frame[i + 2]) ++coloured;
    if (frame[i] > 200) ++light;
    if (frame[i] < 55) ++dark;
  }
  EXPECT_EQ(coloured, 0u);
  EXPECT_GT(light, 0u);
  EXPECT_GT(dark, 0u);
}
