/*
 * Turns a browser key event into the numbers a Windows key message needs. LookupKey has Emscripten
 * turn the event's `code` into a physical key code, finds that in a fixed table, and splits it
 * into scan code and extended flag. The event's `key` text matters only on the keypad, where it
 * tells digits from navigation. The result keeps left and right modifiers apart; MessageKeyCode
 * merges them afterwards, so a caller that cares about the side must look before calling it.
 * Nothing here keeps state between events.
 */
#include "platform/web/keys.h"

#include <emscripten/dom_pk_codes.h>
#include <emscripten/html5.h>

#include <cstring>

#include "brimel.h"

namespace plat {

namespace {

// The browser names physical keys by their PC scan codes already
// (emscripten_compute_dom_pk_code: 0xE0xx for the extended ones); this table
// gives each the key a US keyboard has there.
struct Row {
  // The full code, prefix included: the left arrow (0xE04B) and keypad 4 (0x4B) differ only in
  // that prefix.
  uint32_t pk;
  uint32_t vk;
};

// Searched from the top by `pk`, which no two rows share. Several keys may share a `vk`: both
// Enter keys give VK_RETURN and are told apart by the extended flag. Letters and digits use their
// uppercase ASCII code as the virtual key.
constexpr Row kRows[] = {
    {DOM_PK_ESCAPE, VK_ESCAPE}, {DOM_PK_1, '1'}, {DOM_PK_2, '2'}, {DOM_PK_3, '3'},
    {DOM_PK_4, '4'}, {DOM_PK_5, '5'}, {DOM_PK_6, '6'}, {DOM_PK_7, '7'}, {DOM_PK_8, '8'},
    {DOM_PK_9, '9'}, {DOM_PK_0, '0'}, {DOM_PK_MINUS, VK_OEM_MINUS}, {DOM_PK_EQUAL, VK_OEM_PLUS},
    {DOM_PK_BACKSPACE, VK_BACK}, {DOM_PK_TAB, VK_TAB}, {DOM_PK_Q, 'Q'}, {DOM_PK_W, 'W'},
    {DOM_PK_E, 'E'}, {DOM_PK_R, 'R'}, {DOM_PK_T, 'T'}, {DOM_PK_Y, 'Y'}, {DOM_PK_U, 'U'},
    {DOM_PK_I, 'I'}, {DOM_PK_O, 'O'}, {DOM_PK_P, 'P'}, {DOM_PK_BRACKET_LEFT, VK_OEM_4},
    {DOM_PK_BRACKET_RIGHT, VK_OEM_6}, {DOM_PK_ENTER, VK_RETURN}, {DOM_PK_CONTROL_LEFT, VK_LCONTROL},
    {DOM_PK_A, 'A'}, {DOM_PK_S, 'S'}, {DOM_PK_D, 'D'}, {DOM_PK_F, 'F'}, {DOM_PK_G, 'G'},
    {DOM_PK_H, 'H'}, {DOM_PK_J, 'J'}, {DOM_PK_K, 'K'}, {DOM_PK_L, 'L'},
    {DOM_PK_SEMICOLON, VK_OEM_1}, {DOM_PK_QUOTE, VK_OEM_7}, {DOM_PK_BACKQUOTE, VK_OEM_3},
    {DOM_PK_SHIFT_LEFT, VK_LSHIFT}, {DOM_PK_BACKSLASH, VK_OEM_5}, {DOM_PK_Z, 'Z'},
    {DOM_PK_X, 'X'}, {DOM_PK_C, 'C'}, {DOM_PK_V, 'V'}, {DOM_PK_B, 'B'}, {DOM_PK_N, 'N'},
    {DOM_PK_M, 'M'}, {DOM_PK_COMMA, VK_OEM_COMMA}, {DOM_PK_PERIOD, VK_OEM_PERIOD},
    {DOM_PK_SLASH, VK_OEM_2}, {DOM_PK_SHIFT_RIGHT, VK_RSHIFT},
    {DOM_PK_NUMPAD_MULTIPLY, VK_MULTIPLY}, {DOM_PK_ALT_LEFT, VK_LMENU}, {DOM_PK_SPACE, VK_SPACE},
    {DOM_PK_CAPS_LOCK, VK_CAPITAL}, {DOM_PK_F1, VK_F1}, {DOM_PK_F2, VK_F2}, {DOM_PK_F3, VK_F3},
    {DOM_PK_F4, VK_F4}, {DOM_PK_F5, VK_F5}, {DOM_PK_F6, VK_F6}, {DOM_PK_F7, VK_F7},
    {DOM_PK_F8, VK_F8}, {DOM_PK_F9, VK_F9}, {DOM_PK_F10, VK_F10}, {DOM_PK_PAUSE, VK_PAUSE},
    {DOM_PK_SCROLL_LOCK, VK_SCROLL}, {DOM_PK_NUMPAD_7, VK_NUMPAD7}, {DOM_PK_NUMPAD_8, VK_NUMPAD8},
    {DOM_PK_NUMPAD_9, VK_NUMPAD9}, {DOM_PK_NUMPAD_SUBTRACT, VK_SUBTRACT},
    {DOM_PK_NUMPAD_4, VK_NUMPAD4}, {DOM_PK_NUMPAD_5, VK_NUMPAD5}, {DOM_PK_NUMPAD_6, VK_NUMPAD6},
    {DOM_PK_NUMPAD_ADD, VK_ADD}, {DOM_PK_NUMPAD_1, VK_NUMPAD1}, {DOM_PK_NUMPAD_2, VK_NUMPAD2},
    {DOM_PK_NUMPAD_3, VK_NUMPAD3}, {DOM_PK_NUMPAD_0, VK_NUMPAD0},
    {DOM_PK_NUMPAD_DECIMAL, VK_DECIMAL}, {DOM_PK_INTL_BACKSLASH, VK_OEM_102},
    {DOM_PK_F11, VK_F11}, {DOM_PK_F12, VK_F12}, {DOM_PK_F13, VK_F13}, {DOM_PK_F14, VK_F14},
    {DOM_PK_F15, VK_F15}, {DOM_PK_F16, VK_F16}, {DOM_PK_F17, VK_F17}, {DOM_PK_F18, VK_F18},
    {DOM_PK_F19, VK_F19}, {DOM_PK_F20, VK_F20}, {DOM_PK_F21, VK_F21}, {DOM_PK_F22, VK_F22},
    {DOM_PK_F23, VK_F23}, {DOM_PK_F24, VK_F24}, {DOM_PK_NUMPAD_ENTER, VK_RETURN},
    {DOM_PK_CONTROL_RIGHT, VK_RCONTROL}, {DOM_PK_NUMPAD_DIVIDE, VK_DIVIDE},
    {DOM_PK_PRINT_SCREEN, VK_SNAPSHOT}, {DOM_PK_ALT_RIGHT, VK_RMENU}, {DOM_PK_NUM_LOCK, VK_NUMLOCK},
    {DOM_PK_HOME, VK_HOME}, {DOM_PK_ARROW_UP, VK_UP}, {DOM_PK_PAGE_UP, VK_PRIOR},
    {DOM_PK_ARROW_LEFT, VK_LEFT}, {DOM_PK_ARROW_RIGHT, VK_RIGHT}, {DOM_PK_END, VK_END},
    {DOM_PK_ARROW_DOWN, VK_DOWN}, {DOM_PK_PAGE_DOWN, VK_NEXT}, {DOM_PK_INSERT, VK_INSERT},
    {DOM_PK_DELETE, VK_DELETE}, {DOM_PK_META_LEFT, VK_LWIN}, {DOM_PK_META_RIGHT, VK_RWIN},
    {DOM_PK_CONTEXT_MENU, VK_APPS}, {DOM_PK_HELP, VK_HELP},
    {DOM_PK_AUDIO_VOLUME_MUTE, VK_VOLUME_MUTE}, {DOM_PK_AUDIO_VOLUME_DOWN, VK_VOLUME_DOWN},
    {DOM_PK_AUDIO_VOLUME_UP, VK_VOLUME_UP}, {DOM_PK_MEDIA_TRACK_NEXT, VK_MEDIA_NEXT_TRACK},
    {DOM_PK_MEDIA_TRACK_PREVIOUS, VK_MEDIA_PREV_TRACK}, {DOM_PK_MEDIA_STOP, VK_MEDIA_STOP},
    {DOM_PK_MEDIA_PLAY_PAUSE, VK_MEDIA_PLAY_PAUSE},
};

// Returns 0 for a key without a navigation meaning, such as keypad Enter or any key off the
// keypad, and the caller then keeps the table's code.
uint32_t KeypadNavigation(uint32_t pk) {
  switch (pk) {
    case DOM_PK_NUMPAD_0: return VK_INSERT;
    case DOM_PK_NUMPAD_1: return VK_END;
    case DOM_PK_NUMPAD_2: return VK_DOWN;
    case DOM_PK_NUMPAD_3: return VK_NEXT;
    case DOM_PK_NUMPAD_4: return VK_LEFT;
    // The middle key points nowhere; Windows reports it as VK_CLEAR.
    case DOM_PK_NUMPAD_5: return VK_CLEAR;
    case DOM_PK_NUMPAD_6: return VK_RIGHT;
    case DOM_PK_NUMPAD_7: return VK_HOME;
    case DOM_PK_NUMPAD_8: return VK_UP;
    case DOM_PK_NUMPAD_9: return VK_PRIOR;
    case DOM_PK_NUMPAD_DECIMAL: return VK_DELETE;
    default: return 0;
  }
}

}  // namespace

// ArrowLeft, for example, is 0xE04B and gives VK_LEFT, scan 0x4B, extended. Numpad4 that typed
// "ArrowLeft" gives VK_LEFT and scan 0x4B too, but not extended, so the two stay distinguishable.
KeyInfo LookupKey(const char* code, const char* key) {
  const uint32_t pk = static_cast<uint32_t>(emscripten_compute_dom_pk_code(code));
  for (const Row& r : kRows) {
    if (r.pk != pk) continue;
    KeyInfo info{r.vk, pk & 0xFF, (pk & 0xE000) == 0xE000};
    // Windows gives Num Lock the extended flag and Pause none, the other way
    // round from their codes' prefixes.
    if (pk == DOM_PK_NUM_LOCK || pk == DOM_PK_PAUSE) info.extended = pk == DOM_PK_NUM_LOCK;
    // Exactly one byte of text, such as "4" or ".". Named keys like "Home" are longer, and a null
    // or empty `key` also counts as no text.
    const bool typedText = key && key[0] != 0 && key[1] == 0;
    if (!typedText) {
      if (uint32_t nav = KeypadNavigation(pk)) info.vk = nav;
    }
    return info;
  }
  // A code the table lacks ends here. OnKey takes the zero `vk` as a sign to queue nothing and
  // leave the event to the browser.
  return {0, 0, false};
}

// The side is not lost to the receiver: OnKey also puts the scan code and extended flag in lParam.
// Right Ctrl and Alt show by the flag, right Shift by its scan code.
uint32_t MessageKeyCode(uint32_t vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}

}  // namespace plat
