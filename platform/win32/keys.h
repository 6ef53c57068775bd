// Keyboard translation: the key messages of Windows as the engine reads them.
#ifndef BRIMEL_PLATFORM_WIN32_KEYS_H
#define BRIMEL_PLATFORM_WIN32_KEYS_H

#include <cstdint>

namespace plat {

// The virtual-key code a key message carries to the engine: the keys that
// type characters are read by their place on the keyboard, as on a US
// keyboard, so the code does not depend on the layout the user has chosen
// (the characters themselves still come from that layout). Every other key
// keeps the code Windows gave it. `lParam` is the key message's own.
uint32_t UsKeyCode(uint32_t vk, uint32_t lParam);

}  // namespace plat

#endif
