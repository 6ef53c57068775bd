// Text in the Windows-1251 code page, the engine's 8-bit character set, and
// its conversions to and from Unicode.
#ifndef BRIMEL_PLATFORM_CP1251_H
#define BRIMEL_PLATFORM_CP1251_H

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Unicode code point of a byte; 0 for 0x98, the one byte without a character.
uint32_t Cp1251ToUnicode(uint8_t code);
// Windows-1251 byte for a Unicode code point; '?' for code points the code
// page lacks.
uint8_t UnicodeToCp1251(uint32_t codePoint);
// UTF-8 text as Windows-1251 bytes (malformed sequences become '?').
std::string Utf8ToCp1251(std::string_view utf8);
// Windows-1251 bytes as UTF-8 (0x98 becomes U+FFFD).
std::string Cp1251ToUtf8(std::string_view text);
// Appends a code point below 0x10000 as UTF-8.
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace plat

#endif
