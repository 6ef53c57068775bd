// The example programs as a user runs them: each draws a few frames on a real
// X display, captures the last one and ends by itself. The checks look at the
// captured pixels where each example's feature shows, so a broken feature
// changes the outcome.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/testing.h"

namespace {

using testing_support::ReadFile;
using testing_support::ReadLogMessages;
using testing_support::ScopedWorkDir;
using testing_support::WriteFile;

struct RGB {
  int r, g, b;
};

uint32_t U32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
         static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint16_t U16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// A 24-bit capture of the window: rows bottom first, blue, green, red.
class Image {
 public:
  static Image FromBmp(const std::string& file) {
    Image im;
    im.bytes_ = ReadFile(file);
    if (im.bytes_.size() < 54 || im.bytes_.compare(0, 2, "BM") != 0) return im;
    im.width_ = static_cast<int>(U32(im.bytes_, 18));
    im.height_ = static_cast<int>(U32(im.bytes_, 22));
    im.offset_ = U32(im.bytes_, 10);
    im.row_ = (3 * im.width_ + 3) / 4 * 4;
    return im;
  }
  static Image FromTga(const std::string& file) {
    Image im;
    im.bytes_ = ReadFile(file);
    if (im.bytes_.size() < 18 || im.bytes_[2] != 2 || im.bytes_[16] != 24) return im;
    im.width_ = U16(im.bytes_, 12);
    im.height_ = U16(im.bytes_, 14);
    im.offset_ = 18;
    im.row_ = 3 * im.width_;
    return im;
  }
  bool Valid() const {
    return width_ > 0 && height_ > 0 && bytes_.size() >= offset_ + size_t(row_) * height_;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // (x, y) with y counted from the top of the window, as the examples draw.
  RGB At(int x, int y) const {
    size_t p = offset_ + size_t(height_ - 1 - y) * row_ + 3 * size_t(x);
    return {static_cast<uint8_t>(bytes_[p + 2]), static_cast<uint8_t>(bytes_[p + 1]),
            static_cast<uint8_t>(bytes_[p])};
  }
  // Pixels of the rectangle [x0, x1) x [y0, y1) that satisfy `pred`.
  template <class Pred>
  int Count(int x0, int y0, int x1, int y1, Pred pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(At(x, y)) ? 1 : 0;
    return n;
  }

 private:
  std::string bytes_;
  int width_ = 0, height_ = 0, row_ = 0;
  size_t offset_ = 0;
};

bool Near(RGB p, RGB want, int tolerance = 12) {
  return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
         std::abs(p.b - want.b) <= tolerance;
}

// Runs build/examples/<name>/<name> in the current folder for `frames`
// frames; the environment is given as "NAME=value ..." in front.
int RunExample(const std::string& name, int frames, const std::string& env = "",
               const std::string& args = "") {
  std::string exe = std::string(EXAMPLES_DIR) + "/" + name + "/" + name;
  std::string cmd = "env BRIMEL_EXAMPLE_FRAMES=" + std::to_string(frames) +
                    " SDL_AUDIODRIVER=dummy " + env + " timeout 60 " + exe + " " + args +
                    " >output.txt 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Logged(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// The number in a log line "<prefix><number> pixels"; -1 when absent.
int LoggedNumber(const std::vector<std::string>& log, const std::string& prefix) {
  for (const std::string& l : log)
    if (l.rfind(prefix, 0) == 0) return std::atoi(l.c_str() + prefix.size());
  return -1;
}

// Checks shared by every run: a clean end, a 640x480 capture, a closed log.
void ExpectCleanRun(const Image& shot) {
  ASSERT_TRUE(shot.Valid()) << "no screenshot.bmp";
  EXPECT_EQ(shot.Width(), 640);
  EXPECT_EQ(shot.Height(), 480);
  std::vector<std::string> log = ReadLogMessages("log.txt");
  EXPECT_TRUE(Logged(log, "Engine  : Main Loop stop"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "\"Brimel 0.72\" log close");
  for (const std::string& l : log) {
    EXPECT_EQ(l.find("Error"), std::string::npos) << l;
    EXPECT_EQ(l.find("Can't"), std::string::npos) << l;
  }
}

// ---------------------------------------------------------------------------

TEST(Examples, TextDrawsColouredLinesCyrillicAndAMeasuredUnderline) {
  ScopedWorkDir dir;
  ASSERT_EQ(RunExample("text", 5, std::string("FONTCONFIG_FILE=") + FONTS_CORE_CONF), 0)
      << ReadFile("output.txt");
  Image shot = Image::FromBmp("screenshot.bmp");
  ExpectCleanRun(shot);
  if (!shot.Valid()) return;
  std::vector<std::string> log = ReadLogMessages("log.txt");

  // Each colour line shows in its own colour and in no other.
  auto red = [](RGB p) { return p.r > 180 && p.g < 90 && p.b < 90; };
  auto green = [](RGB p) { return p.g > 180 && p.r < 90 && p.b < 90; };
  auto blue = [](RGB p) { return p.b > 180 && p.r < 140 && p.g > 90 && p.g < 200; };
  struct Band {
    const char* what;
    int y0, y1;
    bool (*own)(RGB);
  } bands[] = {{"red", 80, 112, +red}, {"green", 120, 152, +green}, {"blue", 160, 184, +blue}};
  for (const Band& b : bands) {
    EXPECT_GT(shot.Count(0, b.y0, 640, b.y1, b.own), 200) << b.what;
    for (const Band& other : bands)
      if (&other != &b) {
        EXPECT_EQ(shot.Count(0, b.y0, 640, b.y1, other.own), 0) << b.what;
      }
  }

  // The Cyrillic line: its glyphs cover the width TextWidth measured for it.
  int cyrillic = LoggedNumber(log, "Cyrillic line: ");
  ASSERT_GT(cyrillic, 42 * 5) << "the 42 letters and spaces have next to no width";
  auto yellow = [](RGB p) { return p.r > 150 && p.g > 150 && p.b < 140; };
  int minX = 640, maxX = -1;
  for (int y = 220; y < 256; ++y)
    for (int x = 0; x < 640; ++x)
      if (yellow(shot.At(x, y))) minX = std::min(minX, x), maxX = std::max(maxX, x);
  EXPECT_LE(minX, 24);
  EXPECT_GE(maxX, 20 + cyrillic * 9 / 10);
  EXPECT_LE(maxX, 20 + cyrillic + 2);

  // The orange bar under the centred line is exactly the measured width.
  int centred = LoggedNumber(log, "Centred line: ");
  ASSERT_GT(centred, 0);
  int barMin = 640, barMax = -1;
  for (int x = 0; x < 640; ++x)
    if (Near(shot.At(x, 338), {255, 153, 0}, 20)) barMin = std::min(barMin, x), barMax = std::max(barMax, x);
  EXPECT_NEAR(barMin, (640 - centred) / 2, 1);
  EXPECT_NEAR(barMax + 1, (640 - centred) / 2 + centred, 1);
}

// Goertzel: amplitude of one frequency in a channel of 16-bit stereo.
double Tone(const std::string& raw, int channel, double hertz, double rate = 44100) {
  const size_t frames = raw.size() / 4;
  const double c = 2 * std::cos(2 * M_PI * hertz / rate);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < frames; ++i) {
    int16_t v = static_cast<int16_t>(U16(raw, 4 * i + 2 * channel));
    double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return frames ? std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / frames : 0;
}

// A canonical WAV of `seconds` of a sine at 44100 Hz, stereo, 16 bits.
std::string SineWav(double hertz, double seconds) {
  const uint32_t frames = static_cast<uint32_t>(44100 * seconds), data = frames * 4;
  std::string w;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w.push_back(static_cast<char>(v >> (8 * i)));
  };
  w += "RIFF"; put(36 + data, 4); w += "WAVEfmt "; put(16, 4);
  put(1, 2); put(2, 2); put(44100, 4); put(44100 * 4, 4); put(4, 2); put(16, 2);
  w += "data"; put(data, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    auto v = static_cast<uint16_t>(static_cast<int16_t>(10000 * std::sin(2 * M_PI * hertz * i / 44100)));
    put(v, 2); put(v, 2);
  }
  return w;
}

// The left source (882 Hz) pans left, the right one (1470 Hz) right, and the
// music (220 Hz first) sounds in the middle: from an Ogg block in memory, or
// from a file named on the command line.
TEST(Examples, SoundPansSourcesByPositionAndPlaysMusic) {
  struct Case {
    const char* what;
    bool oggBlock;
  } cases[] = {{"Ogg block from memory", true}, {"music file by name", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedWorkDir dir;
    std::string args;
    if (c.oggBlock) {
      std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/sound/music.ogg", "music.ogg");
    } else {
      WriteFile("tune.wav", SineWav(220, 1.0));
      args = "tune.wav";
    }
    ASSERT_EQ(RunExample("sound", 45, "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=out.raw", args), 0)
        << ReadFile("output.txt");
    Image shot = Image::FromBmp("screenshot.bmp");
    ExpectCleanRun(shot);
    std::vector<std::string> log = ReadLogMessages("log.txt");
    EXPECT_TRUE(Logged(log, "Sound   : DirectSound Initialized"));
    EXPECT_TRUE(Logged(log, "Sound   : Loaded \"beep\""));
    EXPECT_TRUE(Logged(log, "Sound   : Loaded \"blip.wav\""));

    std::string raw = ReadFile("out.raw");
    ASSERT_GT(raw.size(), 44100u * 4) << "less than a second of sound was mixed";
    const double noise = std::max(Tone(raw, 0, 1000), Tone(raw, 1, 1000)) + 1;
    double beepL = Tone(raw, 0, 882), beepR = Tone(raw, 1, 882);
    double blipL = Tone(raw, 0, 1470), blipR = Tone(raw, 1, 1470);
    EXPECT_GT(beepR, 20 * noise) << "the left source is silent on the right";
    EXPECT_GT(beepL, 2 * beepR) << "the source on the left does not pan left";
    EXPECT_GT(blipR, 2 * blipL) << "the source on the right does not pan right";
    double musicL = Tone(raw, 0, 220), musicR = Tone(raw, 1, 220);
    EXPECT_GT(musicL, 20 * noise) << "no music";
    EXPECT_NEAR(musicL / musicR, 1.0, 0.1) << "the music is not centred";

    if (!shot.Valid()) continue;
    // The top view: red source on the left, green on the right, the white
    // listener in the middle.
    EXPECT_TRUE(Near(shot.At(120, 240), {255, 51, 51}));
    EXPECT_TRUE(Near(shot.At(520, 240), {51, 255, 51}));
    EXPECT_TRUE(Near(shot.At(320, 240), {255, 255, 255}));
  }
}

// The cube shows the checkerboard through the shader, which swaps red and
// blue: the red and yellow texture comes out blue and cyan.
TEST(Examples, MeshDrawsTheTexturedCubeThroughItsShader) {
  ScopedWorkDir dir;
  ASSERT_EQ(RunExample("mesh", 10), 0) << ReadFile("output.txt");
  Image shot = Image::FromBmp("screenshot.bmp");
  ExpectCleanRun(shot);
  std::vector<std::string> log = ReadLogMessages("log.txt");
  EXPECT_TRUE(Logged(log, "VBuffer : Compile #0\t( 0: 36 1: 24 2: 24 4: 24 )"));
  EXPECT_TRUE(Logged(log, "VBuffer : Compile #1\t( 0: 6 1: 4 3: 4 )"));
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.rfind("Shader  : Compile #", 0) == 0; }),
            2);
  if (!shot.Valid()) return;

  auto blue = [](RGB p) { return p.b > 110 && p.r < 30 && p.g < 30; };
  auto cyan = [](RGB p) { return p.b > 110 && p.g > 110 && p.r < 30; };
  auto texColours = [](RGB p) { return p.r > 100; };  // red or yellow: no shader
  EXPECT_GT(shot.Count(270, 190, 370, 290, blue), 1000);
  EXPECT_GT(shot.Count(270, 190, 370, 290, cyan), 1000);
  EXPECT_EQ(shot.Count(270, 190, 370, 290, texColours), 0);
  // The floor from vertex colours, lighter towards the viewer, and the
  // background above it.
  RGB nearFloor = shot.At(320, 465), farFloor = shot.At(40, 340);
  EXPECT_GT(nearFloor.r, 80);
  EXPECT_GT(nearFloor.r, farFloor.r);
  EXPECT_TRUE(Near(shot.At(40, 200), {13, 13, 26}, 6));
}

// Both quads show the texture drawn in the first pass (its green background
// and the red, green and blue corners of the triangle); the TGA capture of
// the first frame shows the same.
TEST(Examples, RenderToTextureShowsTheTextureTwiceAndCapturesBothForms) {
  ScopedWorkDir dir;
  ASSERT_EQ(RunExample("render_to_texture", 10), 0) << ReadFile("output.txt");
  Image shot = Image::FromBmp("screenshot.bmp");
  ExpectCleanRun(shot);
  Image first = Image::FromTga("first_frame.tga");
  ASSERT_TRUE(first.Valid()) << "no first_frame.tga";
  EXPECT_EQ(ReadFile("first_frame.tga").size(), 18u + 3 * 640 * 480);
  if (!shot.Valid()) return;

  const RGB textureBackground{0, 89, 0}, windowBackground{41, 41, 41};
  for (const Image* im : {&shot, &first}) {
    EXPECT_TRUE(Near(im->At(20, 450), windowBackground, 4));
    for (int x0 : {40, 344}) {
      SCOPED_TRACE(x0);
      EXPECT_TRUE(Near(im->At(x0 + 4, 364), textureBackground, 6));
      EXPECT_TRUE(Near(im->At(x0 + 251, 364), textureBackground, 6));
      auto red = [](RGB p) { return p.r > 200 && p.g < 60 && p.b < 60; };
      auto green = [](RGB p) { return p.g > 200 && p.r < 60 && p.b < 60; };
      auto blue = [](RGB p) { return p.b > 200 && p.r < 60 && p.g < 60; };
      EXPECT_GT(im->Count(x0, 112, x0 + 256, 368, red), 20);
      EXPECT_GT(im->Count(x0, 112, x0 + 256, 368, green), 20);
      EXPECT_GT(im->Count(x0, 112, x0 + 256, 368, blue), 20);
    }
  }
}

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Without a frame budget an example runs until Escape; F12 captures a frame.
TEST(Examples, InteractiveRunTakesAScreenshotOnF12AndEndsOnEscape) {
  ScopedWorkDir dir;
  unsetenv("BRIMEL_EXAMPLE_FRAMES");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  pid_t pid = fork();
  if (pid == 0) {
    std::string exe = std::string(EXAMPLES_DIR) + "/render_to_texture/render_to_texture";
    execl(exe.c_str(), "render_to_texture", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  std::string window =
      Shell("timeout 20 xdotool search --sync --name '^Brimel example: render to texture$' | head -n 1");
  auto ended = [&](double seconds, int* status) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (waitpid(pid, status, WNOHANG) == pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  int status = 0;
  if (window.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "no example window appeared";
  }
  EXPECT_FALSE(ended(1.0, &status)) << "the example ended without a key";
  EXPECT_FALSE(std::filesystem::exists("screenshot.bmp"));
  Shell("xdotool key --window " + window + " F12");
  for (int i = 0; i < 100 && !std::filesystem::exists("screenshot.bmp"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(std::filesystem::exists("screenshot.bmp")) << "F12 took no screenshot";
  Shell("xdotool key --window " + window + " Escape");
  bool done = ended(10, &status);
  if (!done) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  ASSERT_TRUE(done) << "Escape did not end the example";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Image::FromBmp("screenshot.bmp").Width(), 640);
}

}  // namespace
