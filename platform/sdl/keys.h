// Keyboard translation: physical keys to US-layout virtual-key codes, and
// text to and from the Windows-1251 code page.
#ifndef BRIMEL_PLATFORM_KEYS_H
#define BRIMEL_PLATFORM_KEYS_H

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct KeyInfo {
  uint32_t vk;    // virtual-key code with left/right modifiers told apart; 0 = unmapped
  uint32_t scan;  // set-1 scan code as a PC keyboard sends it
  bool extended;  // the key sends an E0 prefix (right Ctrl/Alt, arrows, keypad Enter, ...)
};

// The key at an SDL scancode, read as on a US keyboard, so the code does not
// depend on the layout the user has chosen. `sdlKeycode` is consulted only for
// scancodes outside the table (keys synthesised without a physical position).
// With Num Lock off the keypad digits are the navigation keys, as on Windows.
KeyInfo LookupKey(int32_t sdlScancode, int32_t sdlKeycode, bool numLock);

// The code a key message carries: left and right Shift, Ctrl and Alt become
// VK_SHIFT, VK_CONTROL and VK_MENU.
uint32_t MessageKeyCode(uint32_t vk);

}  // namespace plat

#endif
