// Byte builders for the picture tests: BMP headers and whole PNG files,
// written field by field so each test states exactly what its file holds.
#ifndef BRIMEL_TESTS_TEX_PICTURE_BYTES_H
#define BRIMEL_TESTS_TEX_PICTURE_BYTES_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace picture_bytes {

inline void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// A BMP file and info header of `infoSize` bytes (40 up to the 124 of the
// latest version; 64 is OS/2's), the pixel data right after them. Height < 0
// stores the rows top first.
inline std::string BmpHeader(uint32_t infoSize, int32_t w, int32_t h, int bits,
                             uint32_t compression, size_t pixelBytes) {
  std::string s(14 + infoSize + pixelBytes, '\0');
  s[0] = 'B', s[1] = 'M';
  Put32(s, 2, static_cast<uint32_t>(s.size()));
  Put32(s, 10, 14 + infoSize);
  Put32(s, 14, infoSize);
  Put32(s, 18, static_cast<uint32_t>(w));
  Put32(s, 22, static_cast<uint32_t>(h));
  Put16(s, 26, 1);
  Put16(s, 28, static_cast<uint32_t>(bits));
  Put32(s, 30, compression);
  return s;
}

inline std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xFF),
          static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)};
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
inline std::string PngChunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char b : body) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return Be32(static_cast<uint32_t>(data.size())) + body + Be32(~crc);
}

// `raw` as a zlib stream of stored (uncompressed) deflate blocks: a valid
// stream that needs no compressor.
inline std::string StoredZlib(const std::string& raw) {
  std::string out("\x78\x01", 2);
  size_t at = 0;
  do {
    const size_t len = std::min<size_t>(raw.size() - at, 65535);
    out += static_cast<char>(at + len == raw.size() ? 1 : 0);  // the last block?
    out += static_cast<char>(len & 0xFF);
    out += static_cast<char>(len >> 8);
    out += static_cast<char>(~len & 0xFF);
    out += static_cast<char>((~len >> 8) & 0xFF);
    out.append(raw, at, len);
    at += len;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;  // Adler-32
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return out + Be32(b << 16 | a);
}

// A whole PNG of w x h pixels: `rows` holds each row's filter byte and
// packed samples; `chunks` (PLTE, tRNS) go between the header and the data.
inline std::string PngFile(uint32_t w, uint32_t h, int depth, int colourType,
                           const std::string& rows, const std::string& chunks = {}) {
  std::string header = Be32(w) + Be32(h);
  header += static_cast<char>(depth);
  header += static_cast<char>(colourType);
  header += std::string(3, '\0');  // deflate, adaptive filters, not interlaced
  return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + chunks +
         PngChunk("IDAT", StoredZlib(rows)) + PngChunk("IEND", "");
}

}  // namespace picture_bytes

#endif  // BRIMEL_TESTS_TEX_PICTURE_BYTES_H
