// Render to a texture, then use that texture in the frame; capture the window.
//
// ITex.RenderInit makes the frame buffer (with a depth buffer of the given
// size), ITex.RenderBegin directs drawing into a texture of that size, and
// ITex.RenderEnd returns to the window. The texture is made empty (no pixels)
// with ITex.Create. IOGL.ScreenShot reads the frame being drawn, so captures
// are taken in the render procedure, before the engine presents the frame:
// a name ending in "tga" gives a TGA file, any other a BMP file.
#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "brimel.h"
#include "common/example.h"

namespace {

constexpr int kSize = 256;  // the texture and the frame buffer, in pixels
uint32_t target = 0;
float angle = 0;

void DrawScene() {
  gOGL->Clear(true, true, false);
  gOGL->Set2D(0, 0, kSize, kSize);
  gTex->Disable(0);
  glPushMatrix();
  glTranslatef(kSize / 2.0f, kSize / 2.0f, 0);
  glRotatef(angle, 0, 0, 1);
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < 3; ++i) {
    float a = static_cast<float>(i * 2 * std::numbers::pi / 3);
    glColor3f(i == 0, i == 1, i == 2);
    glVertex2f(100 * std::sin(a), -100 * std::cos(a));
  }
  glEnd();
  glPopMatrix();
  glColor3f(1, 1, 1);
  gOGL->TextOut(0, "drawn into a texture", 8, 8);
}

void Quad(float x, float y, float w, float h, bool mirrored) {
  float s0 = mirrored ? 1.0f : 0.0f, s1 = 1 - s0;
  glBegin(GL_QUADS);  // t = 1 is the top of what was drawn into the texture
  glTexCoord2f(s0, 1); glVertex2f(x, y);
  glTexCoord2f(s1, 1); glVertex2f(x + w, y);
  glTexCoord2f(s1, 0); glVertex2f(x + w, y + h);
  glTexCoord2f(s0, 0); glVertex2f(x, y + h);
  glEnd();
}

void Update() {
  angle += 2;
  example::frames.Step();
}

void Render() {
  // Pass 1: into the texture. The viewport is the program's to set.
  gTex->RenderBegin(target, 1);
  glViewport(0, 0, kSize, kSize);
  glClearColor(0, 0.35f, 0, 1);
  DrawScene();
  gTex->RenderEnd();

  // Pass 2: the window, with the texture on two quads, the second mirrored.
  glViewport(0, 0, gWnd->Width(), gWnd->Height());
  glClearColor(0.16f, 0.16f, 0.16f, 1);
  gOGL->Clear(true, true, false);
  gOGL->Set2D(0, 0, example::kWidth, example::kHeight);
  gTex->Enable(target, 0);
  glColor3f(1, 1, 1);
  Quad(40, 112, kSize, kSize, false);
  Quad(344, 112, kSize, kSize, true);
  gTex->Disable(0);
  gOGL->TextOut(0, "One texture, rendered each frame, shown twice", 40, 80);

  // The first frame is also captured in the TGA form.
  if (example::frames.Count() == 0) gOGL->ScreenShot("first_frame.tga");
  example::frames.Done();
}

}  // namespace

int main() {
  if (!example::OpenWindow("Brimel example: render to texture")) return 1;
  if (!gTex->RenderInit(kSize)) {
    gLog->Print("Render to texture: no frame buffer objects");
    return 1;
  }
  // No pixels: the texture gets storage only; clamped, no mipmaps, group 0.
  target = gTex->Create("*render target*", 3, GL_RGB, kSize, kSize, nullptr, true, false, 0);

  gEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&Update));
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&Render));
  gEng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&example::OnMessage));
  gEng->MainLoop(30);

  gTex->Free(target);
  gTex->RenderInit(0);  // size 0 deletes the frame buffer
  return 0;
}
