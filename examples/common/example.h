// What every example shares: a 640x480 window, the frame budget of an
// unattended run, the screenshot and the keys.
//
// BRIMEL_EXAMPLE_FRAMES=N makes an example render N frames, capture the last
// one into "screenshot.bmp" and end by itself (the test suite runs them so).
// Without it an example runs until Escape, and F12 captures the next frame.
//
// Only the public header is used here: the examples are models of a program
// that links Brimel::entry and works through the handles gEng, gWnd, gOGL ...
#ifndef BRIMEL_EXAMPLES_COMMON_EXAMPLE_H
#define BRIMEL_EXAMPLES_COMMON_EXAMPLE_H

#include <cstdlib>

#include "brimel.h"

namespace example {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The window every example draws in.
inline bool OpenWindow(const char* caption) {
  if (!gWnd->Create(caption, false)) return false;
  gWnd->SetMode(false, kWidth, kHeight, 32, 0);
  return true;
}

// Number of frames of an unattended run; 0 for an interactive one.
inline int FrameBudget() {
  const char* v = std::getenv("BRIMEL_EXAMPLE_FRAMES");
  if (!v || !*v) return 0;
  int n = std::atoi(v);
  return n > 0 ? n : 1;
}

// Counts the frames an example draws and ends an unattended run.
class Frames {
 public:
  // Call at the end of the render procedure, after the drawing: the capture
  // reads the frame being drawn, before the engine presents it.
  void Done() {
    ++count_;
    bool last = byUpdates_ ? finishing_ : budget_ > 0 && count_ >= budget_;
    if (last || shotRequested_) {
      gOGL->ScreenShot("screenshot.bmp");
      shotRequested_ = false;
    }
    if (last) gEng->Quit();
  }
  // Call from the update procedure to count the budget in update steps
  // instead of frames: a run then lasts a known time whatever the frame rate.
  void Step() {
    byUpdates_ = true;
    ++steps_;
    if (budget_ > 0 && steps_ >= budget_) finishing_ = true;
  }
  int Count() const { return count_; }
  void RequestShot() { shotRequested_ = true; }

 private:
  int budget_ = FrameBudget();
  int count_ = 0;
  int steps_ = 0;
  bool byUpdates_ = false;
  bool finishing_ = false;
  bool shotRequested_ = false;
};

inline Frames frames;

// Escape ends the program, F12 takes a screenshot of the next frame.
inline void OnMessage(uint32_t msg, uint32_t wParam, int32_t) {
  if (msg != WM_KEYDOWN) return;
  if (wParam == VK_ESCAPE) gEng->Quit();
  if (wParam == VK_F12) frames.RequestShot();
}

}  // namespace example

#endif
