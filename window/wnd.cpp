/*
 * Makes or adopts the main window, fits it to the chosen video mode and turns its messages into
 * engine state. Create and Attach share one path: window first, then the GL context, then sound,
 * then the stored mode. Messages enter at the static WndProc, which finds the object through
 * Registry; for a window of the engine's own they pass through HandleMessage, then to the previous
 * procedure and last to the program's. An adopted window skips HandleMessage and keeps its size,
 * style and lifetime. The created and attached flags decide which of these steps apply.
 */
#include "window/wnd.h"

#include <GL/gl.h>

#include <string>

#include "core/eng.h"
#include "core/log.h"
#include "graphics/ogl.h"
#include "platform/display.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "sound/snd.h"
#include "window/inp.h"

namespace {

uint32_t LoWord(uint32_t v) { return v & 0xFFFFu; }
uint32_t HiWord(uint32_t v) { return (v >> 16) & 0xFFFFu; }

// Gives width, height, bits and rate in that order, such as 640x480x32x60.
std::string ModeText(int32_t w, int32_t h, int32_t bpp, int32_t hz) {
  return IntToStr(w) + "x" + IntToStr(h) + "x" + IntToStr(bpp) + "x" + IntToStr(hz);
}

}  // namespace

TWnd::TWnd() = default;

// Destroys only a window the engine made; an adopted one is left to its host. The created flag is
// cleared first, so a mode change during the destruction finds no window to fit.
TWnd::~TWnd() {
  if (created_ && !attached_) {
    created_ = false;
    plat::DestroyWindow(handle_);
    Log("Destroy main window");
  }
  // The video service closes once the GL context is gone too.
  plat::ReleaseWindowSystem();
  if (Registry.Wnd == this) Registry.Wnd = nullptr;
}

void TWnd::Log(std::string_view text) { LogTagged(TAG_WINDOW, text); }

// Returns true at once when the window already exists. Each path that fails after Prepare calls
// Unprepare, so the sound device does not stay prepared without Init.
bool TWnd::Create(const char* caption, bool onTop) {
  if (created_) return true;
  // Where the system allows it, the sound device opens while the window and
  // its context are made; its lines come where they always do, after the
  // context's.
  if (Registry.Snd) Registry.Snd->Prepare();
  bool result;
  if (attached_) {
    Log("Setting main window");
    // The replaced procedure is kept because WndProc must pass the host's messages on to it.
    prevProc_ = plat::SetWindowProc(handle_, WndProc);
    created_ = true;
    result = true;
  } else {
    result = false;
    if (Registry.OGL) Registry.OGL->ProbeAA();
    Log("Create main window");
    // Starting the video service stands where the window class is registered.
    if (!plat::InitWindowSystem()) {
      Log("Fatal Error \"RegisterClassEx\"");
      if (Registry.Snd) Registry.Snd->Unprepare();
      return false;
    }
    prevProc_ = plat::DefWindowProc;
    int32_t format = Registry.OGL ? Registry.OGL->PixelFormat() : 0;
    // Created with no size; ApplyMode gives it the real one once the context exists.
    handle_ = plat::CreateWindow(onTop ? plat::WS_EX_TOPMOST : 0, caption, plat::WS_POPUP, 0, 0,
                                 0, 0, WndProc, format);
    created_ = handle_ != nullptr;
    if (!created_) {
      Log("Fatal Error \"CreateWindoEx\"");
      if (Registry.Snd) Registry.Snd->Unprepare();
      return false;
    }
  }
  // Without a context the result depends on the window: false for one made here, true for an
  // adopted one.
  if (!Registry.OGL || !Registry.OGL->Init()) {
    if (Registry.Snd) Registry.Snd->Unprepare();
    return result;
  }
  if (Registry.Snd) Registry.Snd->Init();
  if (!attached_) {
    plat::SetForegroundWindow(handle_);
    plat::ShowWindow(handle_, plat::SW_SHOW);
  }
  plat::UpdateWindow(handle_);
  // Needs the context made by Init, because it sets the GL viewport.
  ApplyMode();
  // Comes after ApplyMode, since capturing can move the cursor to the window's centre, which
  // depends on its final place and size.
  if (Registry.Inp) Registry.Inp->MCapture(true);
  return true;
}

// The flag and handle must be set before Create, which picks its branch by them.
bool TWnd::Attach(TWindowHandle window) {
  if (created_) return false;
  attached_ = true;
  handle_ = window;
  return Create(nullptr, false);
}

TWindowHandle TWnd::Handle() { return handle_; }

void TWnd::SetCaption(const char* text) { plat::SetWindowText(handle_, text); }

// Starts from 0, so the width reads 0 when there is no window to ask.
int32_t TWnd::Width() {
  int32_t w = 0, h = 0;
  plat::GetClientRect(handle_, w, h);
  return w;
}

int32_t TWnd::Height() {
  int32_t w = 0, h = 0;
  plat::GetClientRect(handle_, w, h);
  return h;
}

bool TWnd::SetMode(bool fullScreen, int32_t width, int32_t height, int32_t bpp,
                   int32_t frequency) {
  if (attached_) return false;
  if (!fullScreen) {
    // As in Win32, a null mode returns the display to the desktop's own settings.
    plat::ChangeDisplaySettings(nullptr, plat::CDS_FULLSCREEN);
    windowed_ = true;
  } else {
    plat::DisplayMode mode{};
    // Fills the whole structure from a listed mode first; the four values set below then replace
    // theirs, and the field bits name exactly those four.
    plat::EnumDisplaySettings(0, mode);
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = bpp;
    mode.frequency = frequency;
    mode.fields = plat::DM_BITSPERPEL | plat::DM_PELSWIDTH | plat::DM_PELSHEIGHT |
                  plat::DM_DISPLAYFREQUENCY;
    // The mode is tested before it is set. If the test fails with a rate above 0, the function
    // calls itself with rate 0: a failed 800x600x32x75 is tried again as 800x600x32x0. The rate
    // check also ends the recursion, as a call with 0 cannot repeat itself.
    if (plat::ChangeDisplaySettings(&mode, plat::CDS_TEST | plat::CDS_FULLSCREEN) ==
        plat::DISP_CHANGE_SUCCESSFUL) {
      plat::ChangeDisplaySettings(&mode, plat::CDS_FULLSCREEN);
      windowed_ = false;
    } else if (frequency > 0 && SetMode(true, width, height, bpp, 0)) {
      // The driver's default rate serves; the rate asked for stays stored.
      windowed_ = false;
    } else {
      Log("Can't set video mode: " + ModeText(width, height, bpp, frequency));
      // Falls back to a window of the requested size but keeps the stored depth and rate. The
      // caller still gets false, although the size has changed.
      SetMode(false, width, height, bpp_, frequency_);
      windowed_ = true;
      ApplyMode();
      return false;
    }
  }
  bpp_ = bpp;
  frequency_ = frequency;
  width_ = width;
  height_ = height;
  ApplyMode();
  return true;
}

void TWnd::ApplyMode() {
  // Before Create there is neither a window nor a context to fit: the mode
  // stays stored, and Create applies it.
  if (!created_) return;
  if (!attached_) {
    uint32_t style = windowed_ ? plat::WS_CAPTION : 0;
    plat::SetWindowStyle(handle_, style | plat::WS_VISIBLE);
    int32_t left = 0, top = 0, right = width_, bottom = height_;
    // Grows the rectangle by the frame so that the client area, not the outer window, is width_ by
    // height_. Left and top can become negative, so the outer size is the difference: -3 to 643
    // gives 646.
    plat::AdjustWindowRect(handle_, left, top, right, bottom, style);
    plat::MoveWindow(handle_, 0, 0, right - left, bottom - top);
    plat::ShowWindow(handle_, plat::SW_SHOW);
  }
  // Done for adopted windows too, from the stored mode and not from the host's size.
  glViewport(0, 0, width_, height_);
}

void TWnd::Minimize(bool minimize) {
  if (attached_) return;
  plat::ShowWindow(handle_, minimize ? plat::SW_SHOWMINIMIZED : plat::SW_SHOWNORMAL);
}

bool TWnd::Active() { return active_; }

void TWnd::HandleMessage(uint32_t msg, uint32_t wParam, int32_t lParam) {
  TInp* inp = Registry.Inp;
  switch (msg) {
    case WM_ACTIVATEAPP:
      // Keys are released on both changes, because a key let go while another program has the
      // focus sends no key-up here.
      if (inp) inp->Reset();
      if (LoWord(wParam) == 1) {
        active_ = true;
        if (!windowed_) {
          Minimize(false);
          SetMode(true, width_, height_, bpp_, frequency_);
        }
        if (Registry.Eng && Registry.Eng->IsActiveOnly()) Registry.Eng->ResetTimer();
      } else {
        active_ = false;
        if (!windowed_) {
          Minimize(true);
          // SetMode leaves windowed_ true; unless it is set back, the next activation would not
          // return to full screen.
          SetMode(false, width_, height_, bpp_, frequency_);
          windowed_ = false;  // full screen stays the chosen presentation
        }
      }
      // Called last, when active_ and the mode already have their new values.
      if (Registry.Eng) Registry.Eng->ActiveChanged();
      break;
    case WM_DISPLAYCHANGE: {
      std::string line = IntToStr(static_cast<int32_t>(LoWord(static_cast<uint32_t>(lParam)))) +
                         "x" + IntToStr(static_cast<int32_t>(HiWord(static_cast<uint32_t>(lParam)))) +
                         "x" + IntToStr(static_cast<int32_t>(wParam));
      plat::DisplayMode current{};
      if (plat::EnumDisplaySettings(plat::ENUM_CURRENT_SETTINGS, current))
        line += "x" + IntToStr(current.frequency);
      Log(line);
      break;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (inp) inp->SetKey(static_cast<int32_t>(wParam), msg == WM_KEYDOWN);
      break;
    case WM_SYSKEYDOWN:
      if (wParam == VK_RETURN) {
        // Passing windowed_ as the full screen argument makes this a toggle: a windowed program
        // goes full screen and the reverse.
        SetMode(windowed_, width_, height_, bpp_, frequency_);
      } else if (wParam == VK_SPACE) {
        if (inp) inp->MCapture(!inp->Captured());
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (inp) inp->SetKey(KEY_MOUSE_LEFT, msg == WM_LBUTTONDOWN);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (inp) inp->SetKey(KEY_MOUSE_RIGHT, msg == WM_RBUTTONDOWN);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      if (inp) inp->SetKey(KEY_MOUSE_MIDDLE, msg == WM_MBUTTONDOWN);
      break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP: {
      // Only the two X buttons have key indices (261, 262).
      uint32_t button = HiWord(wParam);
      if (inp && (button == XBUTTON1 || button == XBUTTON2))
        inp->SetKey(260 + static_cast<int32_t>(button), msg == WM_XBUTTONDOWN);
      break;
    }
    case WM_MOUSEWHEEL:
      // The 16-bit cast restores the sign: 0xFF88 is -120 and gives -1 notch, where the unsigned
      // 65416 would give 545.
      if (inp) inp->SetWheel(static_cast<int16_t>(HiWord(wParam)) / WHEEL_DELTA);
      break;
    default:
      break;
  }
}

int32_t TWnd::WndProc(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam) {
  bool musicNotice = msg == MM_MCINOTIFY && wParam == MCI_NOTIFY_SUCCESSFUL;
  if (musicNotice && Registry.Snd) Registry.Snd->MusicNotify(static_cast<uint16_t>(lParam));
  TWnd* wnd = Registry.Wnd;
  bool adopted = wnd && wnd->attached_;
  if (!adopted) {
    if (msg == WM_DESTROY) {
      // Returns before the chain and the program's procedure, so neither sees WM_DESTROY for the
      // engine's own window.
      QuitFlag = true;
      plat::PostQuitMessage(0);
      return 0;
    }
    if (wnd) wnd->HandleMessage(msg, wParam, lParam);
  }
  // Read again: the handling above may run a long way (mode switches).
  wnd = Registry.Wnd;
  // Falls back to the default procedure when the window object is gone or has no previous one.
  auto prev = wnd && wnd->prevProc_ ? wnd->prevProc_ : plat::DefWindowProc;
  int32_t result = prev(window, msg, wParam, lParam);
  // Runs after the chain, whose result is already stored, so the program's procedure cannot change
  // the answer. For a music notice it also runs between MusicNotify and MusicNoticeHandled.
  if (Registry.Eng) Registry.Eng->CallMessageProc(msg, wParam, static_cast<int32_t>(lParam));
  if (musicNotice && Registry.Snd) Registry.Snd->MusicNoticeHandled();
  return result;
}
