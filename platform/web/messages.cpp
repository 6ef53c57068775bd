// The message queue of the main thread, and the page's input events turned
// into window messages. Events arrive while the main thread has given the
// browser its turn (platform/web/web.h), each through a callback that queues
// its messages; the pump then dispatches them.
#include "platform/messages.h"

#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/cp1251.h"
#include "platform/message_queue.h"
#include "platform/web/canvas.h"
#include "platform/web/keys.h"
#include "platform/web/web.h"
#include "platform/web/window_internal.h"

namespace plat {

namespace {

// A wheel notch is 100 pixels of scrolling in Chromium and Firefox, 3 lines,
// or a page.
constexpr double kPixelsPerNotch = 100.0;

void Enqueue(TWindowHandle window, uint32_t id, uint32_t wParam, int32_t lParam) {
  queue::Push(window, id, wParam, lParam);
}

detail::WindowRec* FromUserData(void* userData) {
  return detail::Find(static_cast<TWindowHandle>(userData));
}

uint32_t MouseKeyState(const EmscriptenMouseEvent& e) {
  uint32_t mk = 0;
  if (e.buttons & 1) mk |= MK_LBUTTON;
  if (e.buttons & 2) mk |= MK_RBUTTON;
  if (e.buttons & 4) mk |= MK_MBUTTON;
  if (e.buttons & 8) mk |= MK_XBUTTON1;
  if (e.buttons & 16) mk |= MK_XBUTTON2;
  if (e.shiftKey) mk |= MK_SHIFT;
  if (e.ctrlKey) mk |= MK_CONTROL;
  return mk;
}

// The code point of a key's text when it is one character, else 0.
uint32_t SingleCodePoint(const char* s) {
  const auto* u = reinterpret_cast<const uint8_t*>(s);
  uint32_t cp = 0;
  size_t len = 0;
  if (u[0] < 0x80) cp = u[0], len = 1;
  else if ((u[0] & 0xE0) == 0xC0) cp = u[0] & 0x1F, len = 2;
  else if ((u[0] & 0xF0) == 0xE0) cp = u[0] & 0x0F, len = 3;
  else if ((u[0] & 0xF8) == 0xF0) cp = u[0] & 0x07, len = 4;
  else return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((u[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (u[i] & 0x3F);
  }
  return u[len] == 0 ? cp : 0;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* userData) {
  detail::WindowRec* rec = FromUserData(userData);
  if (!rec) return EM_FALSE;
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  KeyInfo key = LookupKey(e->code, e->key);
  if (key.vk == 0) return EM_FALSE;
  const bool alt = e->altKey, ctrl = e->ctrlKey;
  const bool isAlt = key.vk == VK_LMENU || key.vk == VK_RMENU;
  // Alt held (without Ctrl, which makes it AltGr) and F10 are system keys;
  // releasing Alt itself ends a system key sequence too.
  const bool sys = (alt && !ctrl) || key.vk == VK_F10 || (!down && isAlt && !ctrl);
  uint32_t lParam = 1u | (key.scan << 16) | (key.extended ? 1u << 24 : 0u);
  if (sys && alt) lParam |= 1u << 29;
  if (!down) lParam |= (1u << 30) | (1u << 31);
  else if (e->repeat) lParam |= 1u << 30;
  const uint32_t id = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  TWindowHandle window = rec;
  Enqueue(window, id, MessageKeyCode(key.vk), static_cast<int32_t>(lParam));
  if (down) {
    // The character the key typed, as a keyboard types it on Windows:
    // the control characters included.
    uint32_t ch = 0;
    switch (key.vk) {
      case VK_ESCAPE: ch = 27; break;
      case VK_BACK: ch = 8; break;
      case VK_TAB: ch = 9; break;
      case VK_RETURN: ch = 13; break;
      default:
        if (ctrl && !alt && key.vk >= 'A' && key.vk <= 'Z') ch = key.vk - 'A' + 1;
        break;
    }
    if (ch != 0) {
      if (!sys) Enqueue(window, WM_CHAR, ch, static_cast<int32_t>(lParam));
    } else if (uint32_t cp = SingleCodePoint(e->key); cp >= 0x20 && (!ctrl || alt)) {
      uint8_t c = UnicodeToCp1251(cp);
      if (c != 0) Enqueue(window, alt && !ctrl ? WM_SYSCHAR : WM_CHAR, c, static_cast<int32_t>(lParam));
    }
  }
  // The page keeps the keys that only the browser can serve (reload, tools).
  return key.vk != VK_F5 && key.vk != VK_F12;
}

// The window a button went down in gets its release, wherever it happens.
detail::WindowRec* captured = nullptr;

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* userData) {
  detail::WindowRec* rec = userData ? FromUserData(userData) : detail::Find(captured);
  if (!rec) return EM_FALSE;
  int32_t x = static_cast<int32_t>(e->targetX), y = static_cast<int32_t>(e->targetY);
  if (!userData) {
    int32_t ox = 0, oy = 0;
    GetClientOrigin(rec, ox, oy);
    x = static_cast<int32_t>(e->clientX) - ox;
    y = static_cast<int32_t>(e->clientY) - oy;
  }
  const int32_t pos = MakeLong(x, y);
  const uint32_t mk = MouseKeyState(*e);
  TWindowHandle window = rec;
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    if (userData || captured) Enqueue(window, WM_MOUSEMOVE, mk, pos);
    return EM_FALSE;
  }
  const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
  if (down) {
    captured = rec;
  } else if (userData) {
    return EM_FALSE;  // releases come through the page, below
  } else if (e->buttons == 0) {
    captured = nullptr;
  }
  switch (e->button) {
    case 0: Enqueue(window, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, mk, pos); break;
    case 1: Enqueue(window, down ? WM_MBUTTONDOWN : WM_MBUTTONUP, mk, pos); break;
    case 2: Enqueue(window, down ? WM_RBUTTONDOWN : WM_RBUTTONUP, mk, pos); break;
    case 3: Enqueue(window, down ? WM_XBUTTONDOWN : WM_XBUTTONUP, mk | (XBUTTON1 << 16), pos); break;
    case 4: Enqueue(window, down ? WM_XBUTTONDOWN : WM_XBUTTONUP, mk | (XBUTTON2 << 16), pos); break;
    default: break;
  }
  if (down) web::CanvasFocus(rec->canvas);
  return EM_TRUE;
}

double wheelRest = 0;

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* userData) {
  detail::WindowRec* rec = FromUserData(userData);
  if (!rec) return EM_FALSE;
  double perNotch = e->deltaMode == DOM_DELTA_PIXEL  ? kPixelsPerNotch
                    : e->deltaMode == DOM_DELTA_LINE ? 3.0
                                                     : 1.0;
  wheelRest += -e->deltaY / perNotch;
  const int32_t notches = static_cast<int32_t>(std::trunc(wheelRest));
  if (notches == 0) return EM_TRUE;
  wheelRest -= notches;
  const int32_t delta = notches * WHEEL_DELTA;
  const uint32_t wParam =
      MouseKeyState(e->mouse) | (static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16);
  // The wheel message gives the cursor in screen coordinates.
  Enqueue(rec, WM_MOUSEWHEEL, wParam,
          MakeLong(static_cast<int32_t>(e->mouse.clientX), static_cast<int32_t>(e->mouse.clientY)));
  return EM_TRUE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* userData) {
  if (detail::WindowRec* rec = FromUserData(userData))
    detail::FocusChanged(rec, type == EMSCRIPTEN_EVENT_FOCUS);
  return EM_FALSE;
}

// Screen coordinates of the last pointer position the page saw.
int32_t cursorX = 0, cursorY = 0;

EM_BOOL OnPageMouse(int type, const EmscriptenMouseEvent* e, void*) {
  cursorX = static_cast<int32_t>(e->clientX);
  cursorY = static_cast<int32_t>(e->clientY);
  return OnMouse(type, e, nullptr);
}

void Dispatch(const queue::Message& m) {
  detail::WindowRec* rec = detail::Find(m.window);
  if (!rec) return;  // WM_QUIT and messages for windows already gone
  WndProc proc = rec->proc;
  proc(m.window, m.id, m.wParam, m.lParam);  // may destroy the window: rec is not used after
}

bool pageListening = false;

}  // namespace

namespace detail {

bool LastCursor(int32_t& x, int32_t& y) {
  x = cursorX;
  y = cursorY;
  return pageListening;
}

void SetLastCursor(int32_t x, int32_t y) {
  cursorX = x;
  cursorY = y;
}

void ListenTo(WindowRec* rec) {
  const char* c = rec->canvas.c_str();
  void* data = rec;
  emscripten_set_keydown_callback(c, data, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(c, data, EM_FALSE, OnKey);
  emscripten_set_mousedown_callback(c, data, EM_FALSE, OnMouse);
  emscripten_set_mousemove_callback(c, data, EM_FALSE, OnMouse);
  emscripten_set_wheel_callback(c, data, EM_FALSE, OnWheel);
  emscripten_set_focus_callback(c, data, EM_FALSE, OnFocus);
  emscripten_set_blur_callback(c, data, EM_FALSE, OnFocus);
  if (!pageListening) {
    // Releases and moves outside the canvas, for the window that holds the
    // button; and the pointer's place for GetCursorPos.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnPageMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnPageMouse);
    pageListening = true;
  }
}

void StopListening(WindowRec* rec) {
  const char* c = rec->canvas.c_str();
  emscripten_set_keydown_callback(c, nullptr, EM_FALSE, nullptr);
  emscripten_set_keyup_callback(c, nullptr, EM_FALSE, nullptr);
  emscripten_set_mousedown_callback(c, nullptr, EM_FALSE, nullptr);
  emscripten_set_mousemove_callback(c, nullptr, EM_FALSE, nullptr);
  emscripten_set_wheel_callback(c, nullptr, EM_FALSE, nullptr);
  emscripten_set_focus_callback(c, nullptr, EM_FALSE, nullptr);
  emscripten_set_blur_callback(c, nullptr, EM_FALSE, nullptr);
  if (captured == rec) captured = nullptr;
}

}  // namespace detail

void PostMessage(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam) {
  Enqueue(window, msg, wParam, lParam);
}

void PumpMessages() {
  // Input arrives only while the browser has its turn: a loop that shows no
  // frame (which would yield) still lets it in here.
  if (!web::YieldedSinceLastPump()) web::Yield();
  queue::Message m;
  while (queue::Take(m)) Dispatch(m);
}

// Input arrives only while the browser has its turn: the wait is in turns
// of 10 ms.
void WaitMessage() {
  while (queue::Empty()) web::Sleep(10);
}

}  // namespace plat
