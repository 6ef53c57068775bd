// Screen captures of the frame being drawn.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "gl_support.h"
#include "support/testing.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Copies the bytes because BMP fields such as the size at offset 2 are unaligned. The result is in
// host byte order, so the expected values hold on a little-endian machine.
uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

uint16_t U16(const std::string& s, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, s.data() + at, 2);
  return v;
}

class GfxGlCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    eng_ = GetEngine("log.txt");
    wnd_ = eng_->Wnd();
    ogl_ = eng_->OGL();
  }
  void TearDown() override {
    ogl_->Release();
    wnd_->Release();
    eng_->Release();
  }
  // Something different in every row and column, so a lost or shifted byte
  // shows: a colour ramp with a white square in the lower left.
  void DrawPattern() {
    const int w = wnd_->Width(), h = wnd_->Height();
    glBegin(GL_QUADS);
    glColor3ub(0, 0, 0);
    glVertex2i(0, 0);
    glColor3ub(255, 0, 64);
    glVertex2i(w, 0);
    glColor3ub(255, 255, 128);
    glVertex2i(w, h);
    glColor3ub(0, 255, 255);
    glVertex2i(0, h);
    // With depth testing off this later quad covers the ramp, so pixels 3 to 9 both ways turn
    // white, among them the probe at (5, 5).
    glColor3ub(255, 255, 255);
    glVertex2i(3, 3);
    glVertex2i(10, 3);
    glVertex2i(10, 10);
    glVertex2i(3, 10);
    glEnd();
    // The captures are compared with the frame: make sure there is one.
    ASSERT_EQ(PixelAt(5, 5), (RGB{255, 255, 255}));
    // Halfway up, the left edge is near (0, 128, 128) and the right near (255, 128, 96), so equal
    // pixels would mean the ramp was not drawn.
    ASSERT_NE(PixelAt(w - 2, h / 2), PixelAt(2, h / 2));
  }
  // The frame as BGR rows, bottom first, each padded to `align` bytes.
  std::string FrameBGR(int align) {
    const int w = wnd_->Width(), h = wnd_->Height();
    // Rounds up to whole alignment units: 641 pixels need 1923 bytes, so align 4 gives (1923 + 3)
    // / 4 * 4 = 1924 and align 1 keeps 1923.
    const size_t row = (size_t(w) * 3 + align - 1) / align * align;
    std::string out(row * h, '\0');
    glPixelStorei(GL_PACK_ALIGNMENT, align);
    glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return out;
  }

  testing_support::ScopedWorkDir dir_;
  IEng* eng_ = nullptr;
  IWnd* wnd_ = nullptr;
  IOGL* ogl_ = nullptr;
};

TEST_F(GfxGlCapture, FormChosenByTheLastThreeBytes) {
  ASSERT_TRUE(StartGL(wnd_));
  ASSERT_EQ(wnd_->Width(), 640);
  ASSERT_EQ(wnd_->Height(), 480);
  DrawPattern();
  // A row of 640 pixels takes 1920 bytes, already a multiple of 4, so the same unpadded bytes
  // serve for both formats.
  const std::string pixels = FrameBGR(1);
  ASSERT_EQ(pixels.size(), 921600u);

  // An older, larger file of one of the names is replaced, not overwritten
  // in place.
  WriteFile("shot.bmp", std::string(1000000, 'x'));

  struct Case {
    const char* name;
    bool tga;
  };
  // Only a name ending in lower-case tga gives a TGA, with or without the dot; the other names
  // here give a BMP.
  for (const Case& c : {Case{"shot.tga", true}, Case{"shottga", true}, Case{"shot.TGA", false},
                        Case{"shot.Tga", false}, Case{"shot.bmp", false}, Case{"shot", false}}) {
    ASSERT_TRUE(ogl_->ScreenShot(c.name)) << c.name;
    const std::string file = ReadFile(c.name);
    if (c.tga) {
      ASSERT_EQ(file.size(), 18u + 921600u) << c.name;
      // The explicit length keeps the zero bytes. Sizes are low byte first: 80 02 is 0x0280 = 640,
      // e0 01 is 0x01E0 = 480, and 0x18 is 24 bits per pixel.
      const std::string header("\0\0\2\0\0\0\0\0\0\0\0\0\x80\x02\xe0\x01\x18\0", 18);
      EXPECT_EQ(file.substr(0, 18), header) << c.name;
      EXPECT_TRUE(file.substr(18) == pixels) << c.name;
    } else {
      ASSERT_EQ(file.size(), 54u + 921600u) << c.name;
      EXPECT_EQ(file.substr(0, 2), "BM");
      EXPECT_EQ(U32(file, 2), 54u + 921600u);
      EXPECT_EQ(U32(file, 6), 0u);
      EXPECT_EQ(U32(file, 10), 54u);
      EXPECT_EQ(U32(file, 14), 40u);
      EXPECT_EQ(U32(file, 18), 640u);
      // A positive height means rows stored from the bottom up, the order glReadPixels gives, so
      // the pixel bytes compare without reordering.
      EXPECT_EQ(U32(file, 22), 480u);
      EXPECT_EQ(U16(file, 26), 1u);
      EXPECT_EQ(U16(file, 28), 24u);
      EXPECT_EQ(U32(file, 30), 0u);
      EXPECT_EQ(U32(file, 34), 921600u);
      EXPECT_EQ(file.substr(38, 16), std::string(16, '\0'));
      EXPECT_TRUE(file.substr(54) == pixels) << c.name;
    }
  }
}

TEST_F(GfxGlCapture, NameInAMissingFolderFails) {
  ASSERT_TRUE(StartGL(wnd_));
  EXPECT_FALSE(ogl_->ScreenShot("no/such/folder/shot.bmp"));
  EXPECT_FALSE(ogl_->ScreenShot("nofolder/shot.tga"));
  struct stat st;
  // A failed capture must not leave a newly made folder behind either.
  EXPECT_NE(stat("no", &st), 0);
  EXPECT_NE(stat("nofolder", &st), 0);
}

TEST_F(GfxGlCapture, OddWidthGivesAPaddedBmpThatReadersAccept) {
  // The mode has to be set before StartGL, which creates the window and sizes the projection from
  // it.
  ASSERT_TRUE(wnd_->SetMode(false, 641, 480, 32, 0));
  ASSERT_TRUE(StartGL(wnd_));
  ASSERT_EQ(wnd_->Width(), 641);
  DrawPattern();
  const int w = 641, h = 480;
  ASSERT_TRUE(ogl_->ScreenShot("odd.bmp"));
  ASSERT_TRUE(ogl_->ScreenShot("odd.tga"));

  const size_t row = 1924;  // 3 * 641 = 1923, padded to a multiple of 4
  const std::string bmp = ReadFile("odd.bmp");
  ASSERT_EQ(bmp.size(), 54 + row * h);
  EXPECT_EQ(U32(bmp, 2), 54 + row * h);
  EXPECT_EQ(U32(bmp, 34), row * h);
  EXPECT_TRUE(bmp.substr(54) == FrameBGR(4));
  for (int y = 0; y < h; ++y) ASSERT_EQ(bmp[54 + y * row + 1923], '\0') << "padding of row " << y;

  // TGA rows are never padded.
  const std::string tga = ReadFile("odd.tga");
  ASSERT_EQ(tga.size(), 18 + size_t(3) * w * h);
  EXPECT_TRUE(tga.substr(18) == FrameBGR(1));

  // An image library reads the BMP back with the very pixels of the frame.
  SDL_Surface* loaded = SDL_LoadBMP("odd.bmp");
  ASSERT_NE(loaded, nullptr) << SDL_GetError();
  // Converting to RGB24 gives the R, G, B byte order of ReadRGB, whatever format the loader chose.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgb, nullptr);
  ASSERT_EQ(rgb->w, w);
  ASSERT_EQ(rgb->h, h);
  const std::vector<uint8_t> frame = ReadRGB(0, 0, w, h);  // bottom row first
  int mismatches = 0;
  for (int y = 0; y < h; ++y) {
    // SDL keeps the top row first, so frame row 0 is compared with surface row 479. Rows are
    // stepped by pitch, which may exceed the 1923 bytes compared.
    const uint8_t* src = static_cast<const uint8_t*>(rgb->pixels) + size_t(h - 1 - y) * rgb->pitch;
    if (std::memcmp(src, frame.data() + size_t(y) * w * 3, size_t(w) * 3) != 0) ++mismatches;
  }
  SDL_FreeSurface(rgb);
  EXPECT_EQ(mismatches, 0) << "rows that differ from the frame";
}

}  // namespace
