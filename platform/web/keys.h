// Keyboard translation in the browser: a key event's physical key (its DOM
// `code`) to a US-layout virtual-key code and the PC scan code, as the other
// systems give them.
#ifndef BRIMEL_PLATFORM_WEB_KEYS_H
#define BRIMEL_PLATFORM_WEB_KEYS_H

#include <cstdint>

namespace plat {

struct KeyInfo {
  uint32_t vk;    // virtual-key code with left/right modifiers told apart; 0 = unmapped
  uint32_t scan;  // set-1 scan code as a PC keyboard sends it
  bool extended;  // the key sends an E0 prefix (right Ctrl/Alt, arrows, keypad Enter, ...)
};

// `code` is the event's physical key ("KeyA", "ArrowLeft", "Numpad4"),
// `key` what it typed ("a", "ArrowLeft", "4"): a keypad digit key that typed
// no digit is the navigation key, as Windows reports it with Num Lock off.
KeyInfo LookupKey(const char* code, const char* key);

// The code a key message carries: left and right Shift, Ctrl and Alt become
// VK_SHIFT, VK_CONTROL and VK_MENU.
uint32_t MessageKeyCode(uint32_t vk);

}  // namespace plat

#endif
