// The main window and its OpenGL context on a real X server (Xvfb + Mesa).
#include <GL/gl.h>
#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "core/com.h"
#include "core/eng.h"
#include "engine_fixture.h"
#include "graphics/tex.h"
#include "platform/window.h"
#include "window/wnd.h"

namespace {

using WindowGL = EngineTest;

// Needs a current context, so call it only after Create has succeeded. OpenGL stores the result
// column by column: element (row, column) is at column * 4 + row, which puts a translation in
// m[12] to m[14].
std::vector<float> Matrix(GLenum which) {
  std::vector<float> m(16);
  glGetFloatv(which, m.data());
  return m;
}

TEST_F(WindowGL, CreateOpensACaptionedClientAtTheTopLeftWithTheDriverReport) {
  ASSERT_TRUE(wnd->Create("Brimel test", false));
  EXPECT_STREQ(plat::VideoDriver(), "x11");
  EXPECT_EQ(wnd->Width(), 640);
  EXPECT_EQ(wnd->Height(), 480);
  int32_t x = -1, y = -1;
  ASSERT_TRUE(plat::GetClientOrigin(wnd->Handle(), x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // On this platform the handle is the SDL window itself, so the tests can ask SDL directly what
  // the engine set on it.
  auto* sdl = static_cast<SDL_Window*>(wnd->Handle());
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Brimel test");
  EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);  // a title bar
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);

  auto lines = Log();
  const std::vector<std::string> expected = {
      "Window  : Create main window",
      "OpenGL  : init graphics core",
      "OpenGL  : GL_VENDOR   : " + std::string(reinterpret_cast<const char*>(glGetString(GL_VENDOR))),
      "OpenGL  : GL_RENDERER : " + std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))),
      "OpenGL  : GL_VERSION  : " + std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))),
  };
  long first = IndexOf(expected[0]);
  // IndexOf gives -1 for a missing line, so the test must stop here before first serves as an
  // offset into lines.
  ASSERT_GE(first, 0);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines.at(first + i), expected[i]);
  GLint units = 0, size = 0, aniso = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // A name the driver does not know would leave aniso at 0 and raise a GL error; the two checks
  // after the log comparison catch both.
  glGetIntegerv(0x84FF, &aniso);
  const std::vector<std::string> rest = {
      "OpenGL  : MAX_TEX_UNITS  : " + std::to_string(units),
      "OpenGL  : MAX_TEX_SIZE   : " + std::to_string(size),
      "OpenGL  : MAX_ANISOTROPY : " + std::to_string(aniso),
      "OpenGL  : USE_AA_SAMPLES : 0",
      "OpenGL  : Reading extensions",
      // Xvfb's GLX has no swap control; Mesa has the other four groups.
      "OpenGL  : - WGL_EXT_swap_control\t\t: Fail",
      "OpenGL  : - GL_ARB_multitexture\t\t: Ok",
      "OpenGL  : - GL_EXT_framebuffer_object\t\t: Ok",
      "OpenGL  : - GL_ARB_shading_language\t\t: Ok",
      "OpenGL  : - GL_ARB_vertex_buffer_object\t: Ok",
  };
  // The five lines checked above fill first to first + 4, so this block starts at first + 5 and
  // ends at first + 14. The log must hold them in this order with nothing in between.
  for (size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(lines.at(first + 5 + i), rest[i]);
  EXPECT_GT(aniso, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Later calls change nothing.
  EXPECT_TRUE(wnd->Create("other", true));
  // With a window open, a second Create still reports success, while Attach is refused. A sample
  // count set now is dropped, so GetAASamples stays at 0 instead of 4.
  EXPECT_FALSE(wnd->Attach(wnd->Handle()));
  ogl->SetAASamples(4);
  EXPECT_EQ(ogl->GetAASamples(), 0);
}

TEST_F(WindowGL, NullCaptionGivesAnEmptyTitleAndSetCaptionChangesIt) {
  ASSERT_TRUE(wnd->Create(nullptr, true));
  auto* sdl = static_cast<SDL_Window*>(wnd->Handle());
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "");
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_ALWAYS_ON_TOP);
  wnd->SetCaption("fps: 60  (640x480) \xCF\xF0\xE8");  // Windows-1251 text
  // SDL takes titles in UTF-8, so the caption is converted on the way: the single byte CF becomes
  // the pair D0 9F, while the ASCII part stays as it is.
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "fps: 60  (640x480) \xD0\x9F\xD1\x80\xD0\xB8");
}

TEST_F(WindowGL, ContextStartsInTheDocumentedStateWithTheDefaultTexture) {
  ASSERT_TRUE(wnd->Create("state", false));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLint v = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &v);
  EXPECT_EQ(v, GL_LESS);
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &v);
  EXPECT_EQ(v, GL_GREATER);
  glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &v);
  EXPECT_EQ(v, GL_NICEST);
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 640);
  EXPECT_EQ(vp[3], 480);
  GLint bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &bits);
  // The driver may give more depth than asked for, so this is a lower bound, while the stencil
  // size below must match exactly.
  EXPECT_GE(bits, 24);
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  EXPECT_EQ(bits, 8);
  GLboolean dbl = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &dbl);
  EXPECT_TRUE(dbl);

  uint32_t id = Registry.Tex->DefaultTexture();
  ASSERT_NE(id, 0u);
  glBindTexture(GL_TEXTURE_2D, id);
  uint8_t pixels[16 * 16];
  // Alignment 1 means rows without padding, so texel (r, c) is at r * 16 + c and the image fills
  // the 256 bytes exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      // The default texture is a white frame with both diagonals on black. Row 3, for example, is
      // white at columns 0, 3, 12 and 15 only.
      bool white = r == 0 || r == 15 || c == 0 || c == 15 || r == c || c == 15 - r;
      EXPECT_EQ(pixels[r * 16 + c], white ? 255 : 0) << r << "," << c;
    }
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
  EXPECT_EQ(v, GL_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
  EXPECT_EQ(v, GL_REPEAT);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &v);
  EXPECT_EQ(v, 16);
}

TEST_F(WindowGL, ProjectionsFollowTheirParameters) {
  ASSERT_TRUE(wnd->Create("projection", false));
  // The arguments are left, top, width and height: right is 10 + 100 = 110 and bottom is 20 + 50 =
  // 70. Bottom is greater than top, so y grows downwards: p[5] is 2 / (20 - 70) = -0.04 and p[13]
  // is 1.8, which takes y = 20 to 1 and y = 70 to -1.
  ogl->Set2D(10, 20, 100, 50);
  // glOrtho(10, 110, 70, 20, -1, 1), column-major.
  auto p = Matrix(GL_PROJECTION_MATRIX);
  const float l = 10, r = 110, b = 70, t = 20;
  const float want[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0,
                          -(r + l) / (r - l), -(t + b) / (t - b), 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(p[i], want[i], 1e-6) << i;
  GLint mode = 0;
  // Set2D has to leave the modelview matrix selected, or the caller's next transform would change
  // the projection.
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);

  // The stored mode, not the client size, gives the aspect ratio.
  ASSERT_TRUE(wnd->SetMode(false, 800, 600, 32, 75));
  EXPECT_EQ(wnd->Width(), 800);
  ogl->Set3D(45, 1, 1000);
  p = Matrix(GL_PROJECTION_MATRIX);
  // The angle is the vertical one, and f is the cotangent of its half: 45 * pi / 360 is 22.5
  // degrees, so f is about 2.414. p[0] is f divided by the aspect ratio, 2.414 / 1.333 = 1.811, so
  // p[5] / p[0] gives the ratio back.
  float f = 1.0f / std::tan(45.0f * 3.14159265f / 360.0f);
  EXPECT_NEAR(p[5], f, 1e-5);
  EXPECT_NEAR(p[5] / p[0], 800.0f / 600.0f, 1e-4);
  EXPECT_NEAR(p[10], (1000.0f + 1.0f) / (1.0f - 1000.0f), 1e-5);
  EXPECT_NEAR(p[14], 2 * 1000.0f * 1.0f / (1.0f - 1000.0f), 1e-4);
  auto m = Matrix(GL_MODELVIEW_MATRIX);
  // The indices divisible by 5 (0, 5, 10, 15) are the diagonal: after Set3D the modelview matrix
  // must be the identity.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f);
}

TEST_F(WindowGL, ClearBlendAndLights) {
  ASSERT_TRUE(wnd->Create("state", false));
  glClearColor(1, 0, 0, 1);
  // 0.25 differs from OpenGL's initial clear depth of 1, so reading it back later shows that the
  // depth clear really ran with this value.
  glClearDepth(0.25);
  ogl->Clear(true, false, false);
  uint8_t rgb[3] = {};
  float depth = -1;
  // Nothing is swapped in this test, so the cleared pixels are still in the back buffer.
  glReadBuffer(GL_BACK);
  glReadPixels(5, 5, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(rgb[0], 255);
  // Green is a trap: if the next call also cleared the colour, the pixel would read 0, 255, 0
  // instead of staying red.
  glClearColor(0, 1, 0, 1);
  ogl->Clear(false, true, false);  // depth only: the colour stays red
  glReadPixels(5, 5, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_NEAR(depth, 0.25f, 1e-3);
  ogl->Clear(false, false, false);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  struct BlendCase {
    int32_t mode;
    bool enabled;
    GLint src, dst;
  };
  const BlendCase cases[] = {
      {BLEND_ALPHA, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {BLEND_ADD, true, GL_SRC_ALPHA, GL_ONE},
      {BLEND_MULT, true, GL_ZERO, GL_SRC_COLOR},
      {7, true, GL_ZERO, GL_SRC_COLOR},  // enables, keeps the previous function
      {BLEND_NONE, false, GL_ZERO, GL_SRC_COLOR},
  };
  // The order of the cases matters, because they share one context. Mode 7 sets no function of its
  // own and shows the pair BLEND_MULT left behind; BLEND_NONE only disables blending and leaves
  // that pair too.
  for (const BlendCase& c : cases) {
    ogl->Blend(c.mode);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.enabled) << c.mode;
    EXPECT_EQ(src, c.src) << c.mode;
    EXPECT_EQ(dst, c.dst) << c.mode;
  }

  ogl->LightPos(GL_LIGHT1, 1, 2, 3);
  ogl->LightColor(GL_LIGHT1, 0.5f, 0.25f, 0.125f);
  float pos[4], diffuse[4], specular[4], ambient[4];
  // OpenGL transforms a light's position by the modelview matrix at the time it is set and returns
  // the transformed value. It comes back as 1, 2, 3 because that matrix is the identity here; w =
  // 1 makes it a point light.
  glGetLightfv(GL_LIGHT1, GL_POSITION, pos);
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
  glGetLightfv(GL_LIGHT1, GL_SPECULAR, specular);
  glGetLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
  const float wantPos[4] = {1, 2, 3, 1}, wantColor[4] = {0.5f, 0.25f, 0.125f, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(pos[i], wantPos[i]);
    EXPECT_FLOAT_EQ(diffuse[i], wantColor[i]);
    EXPECT_FLOAT_EQ(specular[i], wantColor[i]);
    // LightColor sets diffuse and specular only, so ambient keeps OpenGL's default of 0, 0, 0, 1.
    EXPECT_FLOAT_EQ(ambient[i], i == 3 ? 1.0f : 0.0f);
  }
  // Setting up a light does not switch it on, nor lighting as a whole.
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

TEST_F(WindowGL, FpsIsZeroInTheFirstSecondThenTheFramesOfTheLastWindow) {
  ASSERT_TRUE(wnd->Create("fps", false));
  int32_t start = eng->GetTime();
  int swaps = 0;
  while (ogl->FPS() == 0) {
    ogl->Swap();
    ++swaps;
    if (ogl->FPS() == 0) {
      // Keeps the loop from running for ever if FPS never leaves 0.
      ASSERT_LT(eng->GetTime() - start, 5000);
    }
  }
  // The swap that closed the first window counts in the next one.
  EXPECT_GE(eng->GetTime() - start, 1000);
  // If the 61st swap is the first to find the second over, it publishes the 60 before it and
  // counts itself in the next window: swaps is 61 and FPS is 60.
  EXPECT_EQ(ogl->FPS(), swaps - 1);
  EXPECT_GT(swaps, 2);
}

TEST_F(WindowGL, EightSamplesEndAtTheCountTheDriverAccepts) {
  EXPECT_EQ(ogl->GetAASamples(), 0);
  ogl->SetAASamples(8);
  EXPECT_EQ(ogl->GetAASamples(), 8);
  ASSERT_TRUE(wnd->Create("msaa", false));
  GLint samples = 0, buffers = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
  // llvmpipe offers 4 at most: 8, 7, 6 and 5 are refused.
  EXPECT_EQ(samples, 4);
  EXPECT_EQ(buffers, 1);
  // The accepted count replaces the request, so the getter and the log line both give 4, not 8.
  EXPECT_EQ(ogl->GetAASamples(), 4);
  EXPECT_TRUE(Logged("OpenGL  : USE_AA_SAMPLES : 4"));
  EXPECT_EQ(wnd->Width(), 640);
}

TEST_F(WindowGL, WithoutAMultisampleChooserTheRequestStaysAndTheOrdinaryFormatServes) {
  // SDL reports an extension as missing when an environment variable of its name starts with 0. It
  // has to be set before Create, and needs no undoing because each test has its own process.
  setenv("GL_ARB_multisample", "0", 1);
  ogl->SetAASamples(8);
  ASSERT_TRUE(wnd->Create("no chooser", false));
  EXPECT_EQ(ogl->GetAASamples(), 8);
  EXPECT_TRUE(Logged("OpenGL  : USE_AA_SAMPLES : 8"));
  // Starts at -1 so that the 0 expected below can only come from the driver.
  GLint buffers = -1;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
  EXPECT_EQ(buffers, 0);
}

TEST_F(WindowGL, AnInvisibleDriverStartedEarlierIsRefused) {
  // Another part of the program started SDL video with no display at hand.
  std::string display = getenv("DISPLAY");
  unsetenv("DISPLAY");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
  // SDL chose its driver when video was initialised, so putting DISPLAY back does not change it:
  // Create meets a running off-screen driver although a display is now within reach.
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_FALSE(wnd->Create("invisible", false));
  EXPECT_TRUE(Logged("Window  : Fatal Error \"RegisterClassEx\""));
}

TEST_F(WindowGL, HiddenMultitextureFailsContextCreation) {
  setenv("GL_ARB_multitexture", "0", 1);  // hides the extension from the lookup
  // and goes below the version that has it in its core (1.3); read at the
  // first context of the process.
  setenv("MESA_GL_VERSION_OVERRIDE", "1.2", 1);
  EXPECT_FALSE(wnd->Create("no multitexture", false));
  EXPECT_TRUE(Logged("OpenGL  : - GL_ARB_multitexture\t\t: Fail"));
  EXPECT_TRUE(Logged("Texture : Fatal Error \"GL_ARB_multitexture\""));
  // Sound, showing and sizing are skipped; the other groups are still read.
  EXPECT_TRUE(Logged("OpenGL  : - GL_ARB_vertex_buffer_object\t: Ok"));
  EXPECT_FALSE(SDL_GetWindowFlags(static_cast<SDL_Window*>(wnd->Handle())) & SDL_WINDOW_SHOWN);
}

TEST_F(WindowGL, WithoutADisplayCreateFailsAndTheEngineGoesOn) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(wnd->Create("nowhere", false));
  EXPECT_STREQ(plat::VideoDriver(), "");
  EXPECT_TRUE(Logged("Window  : Create main window"));
  EXPECT_TRUE(Logged("Window  : Fatal Error \"RegisterClassEx\""));
  EXPECT_FALSE(Logged("OpenGL  : init graphics core"));
  static int frames = 0;
  // SetProc takes a plain pointer, so the lambda cannot capture: the unary plus turns it into a
  // function pointer, and the counter is static for the same reason. Quit in the third frame must
  // end the loop with no fourth.
  eng->SetProc(PROC_RENDER, reinterpret_cast<void*>(+[] {
                 if (++frames == 3) Registry.Eng->Quit();
               }));
  eng->MainLoop(60);
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(Logged("Engine  : Main Loop stop"));
}

TEST_F(WindowGL, OffscreenDriverSwapControlFollowsVSync) {
  // Xvfb's GLX has no swap control; the EGL off-screen driver has one, so
  // that is where the swap-interval step is seen at work.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_TRUE(wnd->Create("vsync", false));
  ASSERT_TRUE(Logged("OpenGL  : - WGL_EXT_swap_control\t\t: Ok"));
  // Sets the interval to 1 behind the engine's back, so that the 0 read after Swap is the engine's
  // doing and not a value that was there from the start.
  ASSERT_EQ(SDL_GL_SetSwapInterval(1), 0);
  ogl->Swap();  // VSync off by default: 1 becomes 0
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  ogl->SetVSync(true);
  EXPECT_TRUE(ogl->GetVSync());
  ogl->Swap();
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);
}

}  // namespace
