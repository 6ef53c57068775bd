#include "graphics/g_tga.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "core/sys_main.h"
#include "platform/picture.h"

namespace {

constexpr int32_t kHeaderSize = 18;

// A malloc'd block that is freed unless handed over with Release().
class Block {
 public:
  explicit Block(int64_t bytes) {
    p_ = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes > 0 ? bytes : 1)));
    if (!p_) throw std::bad_alloc();
  }
  ~Block() { std::free(p_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  uint8_t* Get() const { return p_; }
  uint8_t* Release() {
    uint8_t* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  uint8_t* p_;
};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads exactly count bytes; false when the stream gives fewer.
bool ReadExact(TStream& s, void* buffer, int64_t count) {
  while (count > 0) {
    int32_t chunk = count > std::numeric_limits<int32_t>::max()
                        ? std::numeric_limits<int32_t>::max()
                        : static_cast<int32_t>(count);
    int32_t got = s.Read(buffer, chunk);
    if (got <= 0) return false;
    buffer = static_cast<uint8_t*>(buffer) + got;
    count -= got;
  }
  return true;
}

// Swaps pixel c with pixel width - 1 - c in every row; the middle pixel of an
// odd row stays.
void FlipHorizontal(uint8_t* data, int32_t width, int32_t height, int32_t pixelBytes) {
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* row = data + static_cast<size_t>(r) * width * pixelBytes;
    for (int32_t c = 0; c < width / 2; ++c) {
      uint8_t* a = row + static_cast<size_t>(c) * pixelBytes;
      uint8_t* b = row + static_cast<size_t>(width - 1 - c) * pixelBytes;
      for (int32_t k = 0; k < pixelBytes; ++k) {
        uint8_t t = a[k];
        a[k] = b[k];
        b[k] = t;
      }
    }
  }
}

}  // namespace

bool ReadTGA(TStream& stream, int32_t& width, int32_t& height, int32_t& bpp, void*& data) {
  if (!stream.Valid()) return false;
  const int64_t size = stream.Size();
  uint8_t h[kHeaderSize];
  if (size < kHeaderSize || stream.Read(h, kHeaderSize) != kHeaderSize) return false;

  const int32_t idLength = h[0];
  const int32_t mapType = h[1];
  const int32_t imageType = h[2];
  const int32_t mapLength = Le16(h + 5);
  const int32_t mapEntryBits = h[7];
  const int32_t w = Le16(h + 12);
  const int32_t ht = Le16(h + 14);
  const int32_t depth = h[16];
  const uint8_t descriptor = h[17];

  if (imageType < 1 || imageType > 3) return false;  // run-length types too
  // The cap also keeps every byte count below within 32 bits.
  if (!plat::PictureSizeAllowed(w, ht)) return false;

  int32_t storedBytes;  // per pixel in the file
  switch (depth) {
    case 8: storedBytes = 1; break;
    case 15:  // 5-5-5 in two bytes, read as 16
    case 16: storedBytes = 2; break;
    case 24: storedBytes = 3; break;
    case 32: storedBytes = 4; break;
    default: return false;
  }
  const bool colourMapped = imageType == 1 && depth == 8;

  int64_t pos = kHeaderSize + idLength;
  const int64_t mapBytes = imageType == 1 ? static_cast<int64_t>(mapLength) * 3 : 0;
  Block map(mapBytes);
  if (imageType == 1) {
    if (mapType != 1 || mapEntryBits != 24) return false;
    if (pos + mapBytes > size) return false;
    stream.SetPos(static_cast<int32_t>(pos));
    if (!ReadExact(stream, map.Get(), mapBytes)) return false;
    pos += mapBytes;
  } else if (mapType == 1) {
    // A true-colour or grey image may carry a colour map it does not use;
    // its pixels start after it.
    pos += static_cast<int64_t>(mapLength) * ((mapEntryBits + 7) / 8);
  }

  const int64_t pixels = static_cast<int64_t>(w) * ht;
  const int32_t outBpp = depth == 32 ? 32 : 24;
  const int64_t pixelBytes = pixels * storedBytes;
  if (pos > size || size - pos < pixelBytes) return false;
  stream.SetPos(static_cast<int32_t>(pos));

  const bool rightToLeft = (descriptor & 0x10) != 0;
  const bool bottomUp = (descriptor & 0x20) == 0;  // the TGA default

  if (storedBytes >= 3) {
    // The rest of the stream becomes the pixel block as stored. Rows are read
    // straight into their final places, so a bottom-up image costs no
    // separate flip.
    const int64_t rest = size - pos;
    Block out(rest);
    const int64_t rowBytes = static_cast<int64_t>(w) * storedBytes;
    if (bottomUp) {
      for (int32_t r = ht - 1; r >= 0; --r)
        if (!ReadExact(stream, out.Get() + r * rowBytes, rowBytes)) return false;
      if (!ReadExact(stream, out.Get() + pixelBytes, rest - pixelBytes)) return false;
    } else if (!ReadExact(stream, out.Get(), rest)) {
      return false;
    }
    if (rightToLeft) FlipHorizontal(out.Get(), w, ht, storedBytes);
    width = w;
    height = ht;
    bpp = outBpp;
    data = out.Release();
    return true;
  }

  // 8 and 16 bits become 24-bit pixels, one stored row at a time.
  Block out(pixels * 3);
  Block row(static_cast<int64_t>(w) * storedBytes);
  for (int32_t r = 0; r < ht; ++r) {
    if (!ReadExact(stream, row.Get(), static_cast<int64_t>(w) * storedBytes)) return false;
    const int32_t outRow = bottomUp ? ht - 1 - r : r;
    uint8_t* dst = out.Get() + static_cast<int64_t>(outRow) * w * 3;
    const uint8_t* src = row.Get();
    for (int32_t c = 0; c < w; ++c) {
      uint8_t* p = dst + 3 * (rightToLeft ? w - 1 - c : c);
      if (storedBytes == 2) {
        const uint32_t v = Le16(src + 2 * c);
        p[0] = static_cast<uint8_t>((v & 0x1F) << 3);
        p[1] = static_cast<uint8_t>(((v >> 5) & 0x1F) << 3);
        p[2] = static_cast<uint8_t>(((v >> 10) & 0x1F) << 3);
      } else if (colourMapped) {
        const int32_t index = src[c];
        if (index >= mapLength) return false;  // beyond the colour map
        std::memcpy(p, map.Get() + 3 * index, 3);
      } else {
        p[0] = p[1] = p[2] = src[c];
      }
    }
  }
  width = w;
  height = ht;
  bpp = 24;
  data = out.Release();
  return true;
}

bool LoadTGA(const char* fileName, int32_t& width, int32_t& height, int32_t& bpp, void*& data) {
  if (!fileName) return false;
  TFileStream stream(fileName);
  return ReadTGA(stream, width, height, bpp, data);
}

bool LoadTGAFromMemory(const void* mem, int32_t size, int32_t& width, int32_t& height,
                       int32_t& bpp, void*& data) {
  TMemoryStream stream(mem, size);
  return ReadTGA(stream, width, height, bpp, data);
}
