// The message queue of the main thread and the translation of SDL events into
// window messages.
#include "platform/messages.h"

#include "platform/cp1251.h"
#include "platform/message_queue.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/window_internal.h"

namespace plat {

namespace {

constexpr uint32_t WM_MOUSEMOVE_ID = WM_MOUSEMOVE;
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;

uint32_t MouseKeyState() {
  uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
  SDL_Keymod mod = SDL_GetModState();
  uint32_t mk = 0;
  if (buttons & SDL_BUTTON_LMASK) mk |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) mk |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) mk |= MK_MBUTTON;
  if (buttons & SDL_BUTTON_X1MASK) mk |= MK_XBUTTON1;
  if (buttons & SDL_BUTTON_X2MASK) mk |= MK_XBUTTON2;
  if (mod & KMOD_SHIFT) mk |= MK_SHIFT;
  if (mod & KMOD_CTRL) mk |= MK_CONTROL;
  return mk;
}

void Enqueue(TWindowHandle window, uint32_t id, uint32_t wParam, int32_t lParam) {
  queue::Push(window, id, wParam, lParam);
}

// Whether the text of the last key press was typed with Alt held (SDL sends
// the text right after the key; the modifier may be gone by the time it is
// read here).
bool textIsSystem = false;

void TranslateKey(const SDL_KeyboardEvent& e) {
  detail::WindowRec* rec = detail::FindById(e.windowID);
  if (!rec) return;
  bool down = e.type == SDL_KEYDOWN;
  uint16_t mod = e.keysym.mod;
  KeyInfo key = LookupKey(e.keysym.scancode, e.keysym.sym, (mod & KMOD_NUM) != 0);
  if (key.vk == 0) return;
  bool alt = (mod & KMOD_ALT) != 0;
  bool ctrl = (mod & KMOD_CTRL) != 0;
  bool isAlt = key.vk == VK_LMENU || key.vk == VK_RMENU;
  // Alt held (without Ctrl, which makes it AltGr) and F10 are system keys;
  // releasing Alt itself ends a system key sequence too.
  bool sys = (alt && !ctrl) || key.vk == VK_F10 || (!down && isAlt && !ctrl);
  uint32_t lParam = 1u | (key.scan << 16) | (key.extended ? 1u << 24 : 0u);
  if (sys && alt) lParam |= 1u << 29;
  if (!down) lParam |= (1u << 30) | (1u << 31);
  else if (e.repeat) lParam |= 1u << 30;
  uint32_t id = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  if (down) textIsSystem = alt && !ctrl;
  Enqueue(rec->sdl, id, MessageKeyCode(key.vk), static_cast<int32_t>(lParam));
  if (!down || sys) return;
  // Characters that SDL's text input leaves out: the control characters a
  // keyboard types.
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
  if (ch) Enqueue(rec->sdl, WM_CHAR, ch, static_cast<int32_t>(lParam));
}

void TranslateText(const SDL_TextInputEvent& e) {
  detail::WindowRec* rec = detail::FindById(e.windowID);
  if (!rec) return;
  uint32_t id = textIsSystem ? WM_SYSCHAR : WM_CHAR;
  textIsSystem = false;
  for (char c : Utf8ToCp1251(e.text)) Enqueue(rec->sdl, id, static_cast<uint8_t>(c), 1);
}

void TranslateButton(const SDL_MouseButtonEvent& e) {
  detail::WindowRec* rec = detail::FindById(e.windowID);
  if (!rec) return;
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  uint32_t mk = MouseKeyState();
  int32_t pos = MakeLong(e.x, e.y);
  switch (e.button) {
    case SDL_BUTTON_LEFT: Enqueue(rec->sdl, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, mk, pos); break;
    case SDL_BUTTON_RIGHT: Enqueue(rec->sdl, down ? WM_RBUTTONDOWN : WM_RBUTTONUP, mk, pos); break;
    case SDL_BUTTON_MIDDLE: Enqueue(rec->sdl, down ? WM_MBUTTONDOWN : WM_MBUTTONUP, mk, pos); break;
    case SDL_BUTTON_X1:
      Enqueue(rec->sdl, down ? WM_XBUTTONDOWN : WM_XBUTTONUP, mk | (XBUTTON1 << 16), pos);
      break;
    case SDL_BUTTON_X2:
      Enqueue(rec->sdl, down ? WM_XBUTTONDOWN : WM_XBUTTONUP, mk | (XBUTTON2 << 16), pos);
      break;
    default: break;
  }
}

void TranslateWheel(const SDL_MouseWheelEvent& e) {
  detail::WindowRec* rec = detail::FindById(e.windowID);
  if (!rec) return;
  int32_t notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
  if (notches == 0) return;
  int32_t delta = notches * WHEEL_DELTA;
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  uint32_t wParam = MouseKeyState() | (static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16);
  Enqueue(rec->sdl, WM_MOUSEWHEEL, wParam, MakeLong(gx, gy));
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
  detail::WindowRec* rec = detail::FindById(e.windowID);
  if (!rec) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: Enqueue(rec->sdl, WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: detail::FocusChanged(rec, true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: detail::FocusChanged(rec, false); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (!rec->fullscreen) {
        rec->w = e.data1;
        rec->h = e.data2;
      }
      Enqueue(rec->sdl, WM_SIZE, SIZE_RESTORED, MakeLong(e.data1, e.data2));
      break;
    case SDL_WINDOWEVENT_MINIMIZED: Enqueue(rec->sdl, WM_SIZE, SIZE_MINIMIZED, 0); break;
    case SDL_WINDOWEVENT_MOVED:
      if (!rec->fullscreen) {
        rec->x = e.data1;
        rec->y = e.data2;
      }
      Enqueue(rec->sdl, WM_MOVE, 0, MakeLong(e.data1, e.data2));
      break;
    default: break;
  }
}

void TranslateEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(e.key); break;
    case SDL_TEXTINPUT: TranslateText(e.text); break;
    case SDL_MOUSEMOTION: {
      detail::WindowRec* rec = detail::FindById(e.motion.windowID);
      if (rec) Enqueue(rec->sdl, WM_MOUSEMOVE_ID, MouseKeyState(), MakeLong(e.motion.x, e.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(e.button); break;
    case SDL_MOUSEWHEEL: TranslateWheel(e.wheel); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
    default: break;  // the wake-up event and everything the engine has no message for
  }
}

void TranslatePendingEvents() {
  if (!detail::VideoReady()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) TranslateEvent(e);
}

void Dispatch(const queue::Message& m) {
  detail::WindowRec* rec = detail::Find(m.window);
  if (!rec) return;  // WM_QUIT and messages for windows already gone
  WndProc proc = rec->proc;
  proc(m.window, m.id, m.wParam, m.lParam);  // may destroy the window: rec is not used after
}

}  // namespace

void PostMessage(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam) {
  Enqueue(window, msg, wParam, lParam);
  // A main thread blocked in WaitMessage sleeps inside SDL: wake it.
  if (detail::VideoReady() && !detail::OnMainThread()) {
    SDL_Event wake{};
    wake.type = detail::WakeEventType();
    SDL_PushEvent(&wake);
  }
}

void PumpMessages() {
  TranslatePendingEvents();
  queue::Message m;
  while (queue::Take(m)) Dispatch(m);
}

void WaitMessage() {
  if (!queue::Empty()) return;
  if (detail::VideoReady()) {
    // Messages posted from other threads push a wake-up event (PostMessage).
    SDL_Event e;
    if (SDL_WaitEvent(&e)) TranslateEvent(e);
    return;
  }
  while (queue::Empty()) queue::WaitFor(std::chrono::milliseconds(1000));
}

}  // namespace plat
