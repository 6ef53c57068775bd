#include "platform/win32/keys.h"

#include "brimel.h"

namespace plat {

namespace {

// Set-1 scan codes 0x00-0x56 of the typing keys (without the E0 prefix) and
// their codes on a US keyboard; 0 where the key types nothing or its code
// does not depend on the layout.
constexpr uint8_t kUsByScan[0x57] = {
    // 0x00-0x0F: Escape, 1 ... 0, -, =, Backspace, Tab
    0, 0, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', VK_OEM_MINUS, VK_OEM_PLUS, 0, 0,
    // 0x10-0x1F: Q ... P, [, ], Enter, Ctrl, A, S
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', VK_OEM_4, VK_OEM_6, 0, 0, 'A', 'S',
    // 0x20-0x2F: D ... L, ;, ', `, Shift, \, Z, X, C, V
    'D', 'F', 'G', 'H', 'J', 'K', 'L', VK_OEM_1, VK_OEM_7, VK_OEM_3, 0, VK_OEM_5, 'Z', 'X', 'C',
    'V',
    // 0x30-0x3F: B, N, M, ",", ., /, Shift, keypad *, Alt, Space, Caps Lock, F1-F5
    'B', 'N', 'M', VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x40-0x4F: F6-F10, Num Lock, Scroll Lock, the keypad
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x50-0x56: the keypad, then the extra key of 102-key keyboards
    0, 0, 0, 0, 0, 0, VK_OEM_102,
};

}  // namespace

uint32_t UsKeyCode(uint32_t vk, uint32_t lParam) {
  uint32_t scan = (lParam >> 16) & 0xFFu;
  bool extended = (lParam >> 24) & 1u;
  if (extended || scan >= sizeof kUsByScan) return vk;
  uint32_t us = kUsByScan[scan];
  return us ? us : vk;
}

}  // namespace plat
