// TWnd: the main window, its window procedure and display modes.
#ifndef BRIMEL_WINDOW_WND_H
#define BRIMEL_WINDOW_WND_H

#include <string_view>

#include "core/com.h"

class TWnd final : public TInterface<IWnd> {
 public:
  TWnd();
  ~TWnd() override;

  bool Create(const char* caption, bool onTop) override;
  bool Attach(TWindowHandle window) override;
  TWindowHandle Handle() override;
  void SetCaption(const char* text) override;
  int32_t Width() override;
  int32_t Height() override;
  bool SetMode(bool fullScreen, int32_t width, int32_t height, int32_t bpp,
               int32_t frequency) override;
  void Minimize(bool minimize) override;
  bool Active() override;

  // Fits the window to the stored mode and sets the viewport.
  void ApplyMode();
  bool Created() const { return created_; }
  // The stored mode (the last one asked for).
  int32_t ModeWidth() const { return width_; }
  int32_t ModeHeight() const { return height_; }
  int32_t ModeBits() const { return bpp_; }
  int32_t ModeFrequency() const { return frequency_; }
  // False while full screen is the chosen presentation.
  bool Windowed() const { return windowed_; }

  // The window procedure of the main window.
  static int32_t WndProc(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam);

 private:
  void Log(std::string_view text);
  void HandleMessage(uint32_t msg, uint32_t wParam, int32_t lParam);

  bool created_ = false;
  bool attached_ = false;
  TWindowHandle handle_ = nullptr;
  int32_t width_ = 640;
  int32_t height_ = 480;
  bool active_ = false;
  bool windowed_ = true;
  int32_t bpp_ = 16;
  int32_t frequency_ = 60;
  // Where every message is passed on (a platform window procedure).
  int32_t (*prevProc_)(TWindowHandle, uint32_t, uint32_t, int32_t) = nullptr;
};

#endif  // BRIMEL_WINDOW_WND_H
