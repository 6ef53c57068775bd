/*
 * Covers the window with 80 x 60 = 4800 textured quads a frame, taking each quad's corners from a
 * table computed once. Setup has to run before the main loop: it fills that table, prepares the
 * window and texture, and hands the engine the three procedures it will call.
 */
#include "demo/tiles.h"

#include <GL/gl.h>

#include <string>

#include "brimel.h"

namespace demo {

namespace {

constexpr float kTile = 0.125f;  // one eighth of the texture
TileCoords table[8][8];
TileRandom rng;

void FillTable() {
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      TileCoords& t = table[i][j];
      // Corners run around the square in the order Render emits them. Tile (2, 3) spans (0.25,
      // 0.375) to (0.375, 0.5); eighths are exact in a float, so neighbouring tiles share
      // identical edges.
      t.uv[0][0] = i * kTile;       t.uv[0][1] = j * kTile;
      t.uv[1][0] = (i + 1) * kTile; t.uv[1][1] = j * kTile;
      t.uv[2][0] = (i + 1) * kTile; t.uv[2][1] = (j + 1) * kTile;
      t.uv[3][0] = i * kTile;       t.uv[3][1] = (j + 1) * kTile;
    }
  }
}

}  // namespace

const TileCoords& Coords(int column, int row) { return table[column][row]; }

void Setup() {
  FillTable();
  gWnd->Create(nullptr, false);
  // 32 bits and 75 Hz are only stored here, for a later Alt+Enter.
  gWnd->SetMode(false, 640, 480, 32, 75);
  gOGL->Set2D(0, 0, 640, 480);
  uint32_t id = gTex->Load("pattern.bmp", false, false, 0);
  gTex->Enable(id, 0);
  // Render sets neither texture nor colour and relies on what is left here.
  glColor3f(1, 1, 1);
  gEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&Update));
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&Render));
  gEng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&Message));
}

void Update() {
  std::string text = std::to_string(gOGL->FPS());
  std::string title = "fps:" + text + "  (640x480)";
  gWnd->SetCaption(title.c_str());
  gLog->Print(text.c_str());
}

void Render() {
  glBegin(GL_QUADS);
  for (GLshort x = 0; x < 640; x += 8) {
    for (GLshort y = 0; y < 480; y += 8) {
      // The row is drawn before the column; swapping the two changes the picture. The first two
      // states, 1 and 134775814, both scale to 0, so the first square shows tile (0, 0).
      uint32_t j = rng.Next(8);
      uint32_t i = rng.Next(8);
      const TileCoords& t = table[i][j];
      glTexCoord2fv(t.uv[0]);
      glVertex2s(x, y);
      glTexCoord2fv(t.uv[1]);
      glVertex2s(static_cast<GLshort>(x + 8), y);
      glTexCoord2fv(t.uv[2]);
      glVertex2s(static_cast<GLshort>(x + 8), static_cast<GLshort>(y + 8));
      glTexCoord2fv(t.uv[3]);
      glVertex2s(x, static_cast<GLshort>(y + 8));
    }
  }
  glEnd();
}

void Message(uint32_t msg, uint32_t wParam, int32_t) {
  if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) gEng->Quit();
}

}  // namespace demo
