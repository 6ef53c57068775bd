// Text and fonts: several faces and sizes, text in colours, a line measured
// with TextWidth to centre and underline it, and a Cyrillic line.
//
// Fonts are bitmap atlases of the 256 codes of an 8-bit text; codes 128-255
// are the Cyrillic code page (Windows-1251), so Russian text is passed as
// those bytes, not as UTF-8.
#include <GL/gl.h>

#include <string>

#include "brimel.h"
#include "common/example.h"

namespace {

// "Съешь же ещё этих мягких французских булок" in Windows-1251.
const char kCyrillic[] =
    "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5 "
    "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA";
const char kCentred[] = "Centred by TextWidth";

int32_t title = -1, body = -1, mono = -1;
int32_t centredWidth = 0;

void Rect(float x, float y, float w, float h) {
  glBegin(GL_QUADS);
  glVertex2f(x, y);
  glVertex2f(x + w, y);
  glVertex2f(x + w, y + h);
  glVertex2f(x, y + h);
  glEnd();
}

void Render() {
  gOGL->Clear(true, true, false);
  gOGL->Set2D(0, 0, example::kWidth, example::kHeight);

  // Text takes the current colour; the glyph coverage is its alpha.
  glColor3f(1, 1, 1);
  gOGL->TextOut(title, "Brimel: text and fonts", 20, 16);

  glColor3f(1, 0.2f, 0.2f);
  gOGL->TextOut(body, "Red text in a proportional face", 20, 80);
  glColor3f(0.2f, 1, 0.2f);
  gOGL->TextOut(body, "Green text in the same face", 20, 120);
  glColor3f(0.4f, 0.6f, 1);
  gOGL->TextOut(mono, "Blue text, monospaced: 0123456789", 20, 160);

  glColor3f(1, 1, 0.6f);
  gOGL->TextOut(body, kCyrillic, 20, 220);

  // A line centred with its measured width, underlined over exactly that width.
  float x = (example::kWidth - centredWidth) / 2.0f;
  glColor3f(1, 1, 1);
  gOGL->TextOut(body, kCentred, x, 300);
  gTex->Disable(0);  // plain colour for the bar
  glColor3f(1, 0.6f, 0);
  Rect(x, 336, static_cast<float>(centredWidth), 4);

  // Font 0 is the engine's default font ("FixedSys", 8 points).
  glColor3f(0.7f, 0.7f, 0.7f);
  gOGL->TextOut(0, "The default font: Escape ends, F12 takes a screenshot", 20, 440);

  example::frames.Done();
}

}  // namespace

int main() {
  if (!example::OpenWindow("Brimel example: text")) return 1;
  // Face names go to the system's font matching: a missing face is replaced
  // by the closest one installed.
  title = gOGL->FontCreate("Arial", 18);
  body = gOGL->FontCreate("Times New Roman", 16);
  mono = gOGL->FontCreate("Courier New", 12);
  centredWidth = gOGL->TextWidth(body, kCentred);

  std::string line = "Cyrillic line: " + std::to_string(gOGL->TextWidth(body, kCyrillic)) + " pixels";
  gLog->Print(line.c_str());
  line = "Centred line: " + std::to_string(centredWidth) + " pixels";
  gLog->Print(line.c_str());

  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&Render));
  gEng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&example::OnMessage));
  gEng->MainLoop(30);

  // Fonts not freed here are freed with the engine; freeing is shown once.
  gOGL->FontFree(mono);
  return 0;
}
