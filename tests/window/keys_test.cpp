// The US key table and the Windows-1251 text conversions.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "brimel.h"
#include "platform/cp1251.h"
#include "platform/sdl/keys.h"

namespace {

// Checks the key lookup and the text conversions by calling them directly, with no window or event
// loop. A table pins chosen keys to their code and extended flag, then a sweep over scancode
// ranges looks for missing and doubled codes. The folding of left and right modifiers and the
// Windows-1251 conversions are tested on their own, and the tests share no variables.
struct KeyCase {
  // The physical position; when known it outranks sym, so SDL_SCANCODE_A with SDLK_q still expects
  // 'A'.
  SDL_Scancode sc;
  // Decides only when sc is SDL_SCANCODE_UNKNOWN: SDLK_m then gives 'M'.
  SDL_Keycode sym;
  // Matters on the keypad: KP_7 is VK_NUMPAD7 with it on and VK_HOME with it off.
  bool numLock;
  // The expected virtual key code; 0 means the key has none.
  uint32_t vk;
  // Separates keys that share a code: keypad Enter has it set and Return does not, though both are
  // VK_RETURN. Likewise Insert has it and KP_0 without Num Lock does not.
  bool extended;
};

TEST(WindowKeyTable, PhysicalKeysReadAsOnAUsKeyboard) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_A, SDLK_a, false, 'A', false},
      // The key under A on a French keyboard sends 'q': still VK 'A'.
      {SDL_SCANCODE_A, SDLK_q, false, 'A', false},
      {SDL_SCANCODE_Z, SDLK_z, false, 'Z', false},
      {SDL_SCANCODE_0, SDLK_0, false, '0', false},
      {SDL_SCANCODE_9, SDLK_9, false, '9', false},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, VK_ESCAPE, false},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, false, VK_RETURN, false},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, VK_RETURN, true},
      {SDL_SCANCODE_F1, SDLK_F1, false, VK_F1, false},
      {SDL_SCANCODE_F10, SDLK_F10, false, VK_F10, false},
      {SDL_SCANCODE_F12, SDLK_F12, false, VK_F12, false},
      {SDL_SCANCODE_F13, SDLK_F13, false, VK_F13, false},
      {SDL_SCANCODE_F24, SDLK_F24, false, VK_F24, false},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, false, VK_LEFT, true},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, false, VK_DOWN, true},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, false, VK_INSERT, true},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, false, VK_NEXT, true},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, true, VK_NUMPAD7, false},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, false, VK_HOME, false},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, false, VK_INSERT, false},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, VK_DECIMAL, false},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, false, VK_DIVIDE, true},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, false, VK_MULTIPLY, false},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, VK_LSHIFT, false},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false, VK_RSHIFT, false},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, VK_RCONTROL, true},
      {SDL_SCANCODE_RALT, SDLK_RALT, false, VK_RMENU, true},
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, false, VK_OEM_1, false},
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, false, VK_OEM_PLUS, false},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, false, VK_OEM_3, false},
      {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, false, VK_OEM_4, false},
      {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, false, VK_OEM_5, false},
      {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, false, VK_OEM_7, false},
      {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, false, VK_OEM_102, false},
      // No physical position: the symbol decides.
      {SDL_SCANCODE_UNKNOWN, SDLK_m, false, 'M', false},
      {SDL_SCANCODE_UNKNOWN, SDLK_SLASH, false, VK_OEM_2, false},
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, false, 0, false},
  };
  for (const KeyCase& c : cases) {
    plat::KeyInfo k = plat::LookupKey(c.sc, c.sym, c.numLock);
    // Num Lock is not printed, so the two KP_7 rows carry the same label; the expected code tells
    // them apart.
    EXPECT_EQ(k.vk, c.vk) << SDL_GetScancodeName(c.sc) << " / " << SDL_GetKeyName(c.sym);
    EXPECT_EQ(k.extended, c.extended) << SDL_GetScancodeName(c.sc);
  }
}

TEST(WindowKeyTable, EveryKeyOfAFullKeyboardHasACodeAndNoTwoShareOne) {
  // Letters, digits, F1-F24, editing and arrow keys, keypad, modifiers, OEM.
  std::vector<SDL_Scancode> keys;
  // SDL numbers scancodes after the USB usage table, so this range runs unbroken through letters,
  // digits, F1 to F12, the editing and arrow keys and the keypad. F13 to F24 and the modifiers lie
  // further on and need their own loops.
  for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_KP_PERIOD; ++sc) keys.push_back(SDL_Scancode(sc));
  for (int sc = SDL_SCANCODE_F13; sc <= SDL_SCANCODE_F24; ++sc) keys.push_back(SDL_Scancode(sc));
  for (int sc = SDL_SCANCODE_LCTRL; sc <= SDL_SCANCODE_RGUI; ++sc) keys.push_back(SDL_Scancode(sc));
  std::map<uint32_t, SDL_Scancode> seen;
  for (SDL_Scancode sc : keys) {
    // With no symbol given, the scancode alone must yield the code. Num Lock has to be on: with it
    // off, KP_7 would give VK_HOME and clash with the Home key.
    plat::KeyInfo k = plat::LookupKey(sc, SDLK_UNKNOWN, true);
    EXPECT_NE(k.vk, 0u) << SDL_GetScancodeName(sc);
    EXPECT_LT(k.vk, 256u);
    // The keypad Enter and the non-US hash key repeat codes on purpose.
    if (sc == SDL_SCANCODE_KP_ENTER || sc == SDL_SCANCODE_NONUSHASH) continue;
    // emplace leaves an existing entry in place, so on a clash fresh is false and it->second names
    // the key that took the code first.
    auto [it, fresh] = seen.emplace(k.vk, sc);
    EXPECT_TRUE(fresh) << SDL_GetScancodeName(sc) << " repeats the code of "
                       << SDL_GetScancodeName(it->second);
  }
}

TEST(WindowKeyTable, MessagesCarryTheGenericModifierCodes) {
  // Left and right codes fold into one, so a message's key code alone no longer tells the side.
  EXPECT_EQ(plat::MessageKeyCode(VK_LSHIFT), VK_SHIFT);
  EXPECT_EQ(plat::MessageKeyCode(VK_RSHIFT), VK_SHIFT);
  EXPECT_EQ(plat::MessageKeyCode(VK_LCONTROL), VK_CONTROL);
  EXPECT_EQ(plat::MessageKeyCode(VK_RCONTROL), VK_CONTROL);
  EXPECT_EQ(plat::MessageKeyCode(VK_LMENU), VK_MENU);
  EXPECT_EQ(plat::MessageKeyCode(VK_RMENU), VK_MENU);
  // A code without a left and right pair passes through unchanged.
  EXPECT_EQ(plat::MessageKeyCode('A'), static_cast<uint32_t>('A'));
}

TEST(WindowCp1251, TextConvertsBothWays) {
  struct Case {
    const char* utf8;
    std::string cp1251;
  };
  // Input that can't be converted gives one '?' per character or broken piece, not per byte: the
  // four-byte case yields a single '?'. The literal "a\xFF" "b" is split because a hex escape
  // would otherwise take the b as another digit.
  const Case cases[] = {
      {"Hello, 1!", "Hello, 1!"},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xCF\xF0\xE8\xE2\xE5\xF2"},  // Привет
      {"\xD0\x81\xD1\x91\xE2\x84\x96\xE2\x82\xAC", "\xA8\xB8\xB9\x88"},  // Ёё№€
      {"\xD0\x82\xD1\x8F", "\x80\xFF"},                                   // Ђя
      {"\xE6\x97\xA5", "?"},        // a code point the code page lacks
      {"a\xFF" "b", "a?b"},         // not UTF-8 at all
      {"\xD0", "?"},                // cut inside a sequence
      {"\xF0\x9F\x98\x80", "?"},    // four bytes
  };
  for (const Case& c : cases) EXPECT_EQ(plat::Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
  // Every byte but the undefined 0x98 survives the round trip.
  for (int b = 1; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    if (b == 0x98) {
      // These three bytes are U+FFFD, the replacement character. The original byte can't be
      // recovered from it, so the trip back is skipped.
      EXPECT_EQ(plat::Cp1251ToUtf8(one), "\xEF\xBF\xBD");
      continue;
    }
    // 0xFF, for example, becomes the two bytes D1 8F and must return as the single byte 0xFF.
    EXPECT_EQ(plat::Utf8ToCp1251(plat::Cp1251ToUtf8(one)), one) << b;
  }
}

}  // namespace
