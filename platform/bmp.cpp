#include "platform/bmp.h"

#include "platform/picture.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat {

namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[1]) << 8 | p[0];
}
uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[1]) << 8 | p[0]; }

constexpr uint32_t kRgbRows = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// Bytes from one row of stored pixels to the next: rows are padded to 4.
uint64_t Stride(const BmpInfo& info) {
  return ((static_cast<uint64_t>(info.width) * info.bits + 31) / 32) * 4;
}

// Tells whether the declared size is within the cap and, for pixels stored
// as they are, whether the data from the pixel offset on holds the rows (the
// last one need not be padded): the library allocates and clears the whole
// picture before it reads a row. Run-length data has no such bound: the cap
// alone applies.
bool SizeAllowed(const BmpInfo& info, size_t n) {
  const int64_t height = info.height < 0 ? -info.height : info.height;
  if (!PictureSizeAllowed(info.width, height)) return false;
  if (info.compression == kRle8 || info.compression == kRle4) return true;
  const uint64_t rowBytes = (static_cast<uint64_t>(info.width) * info.bits + 7) / 8;
  const uint64_t rows = Stride(info) * static_cast<uint64_t>(height - 1) + rowBytes;
  return info.pixelOffset <= n && rows <= n - info.pixelOffset;
}

// True when the masks can be read as channels: each one run of bits (or
// empty) inside a pixel of `bits` bits, none sharing a bit with another, and
// not all empty.
bool MasksUsable(const uint32_t (&masks)[3], uint32_t bits) {
  const uint32_t outside = bits >= 32 ? 0 : ~((uint32_t{1} << bits) - 1);
  for (uint32_t m : masks) {
    if (m & outside) return false;
    const uint32_t run = m ? m >> std::countr_zero(m) : 0;
    if (run & (run + 1)) return false;  // a gap
  }
  const uint32_t r = masks[0], g = masks[1], b = masks[2];
  return (r | g | b) != 0 && (r & g) == 0 && (r & b) == 0 && (g & b) == 0;
}

// One channel of a bit-field pixel, scaled from the width of its mask to 8
// bits (rounded, so a full field is 255), through a table for all but the
// widest fields.
class Channel {
 public:
  explicit Channel(uint32_t mask)
      : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), max_(mask >> shift_) {
    if (max_ <= 0xFFFF) {
      table_.resize(max_ + 1);
      for (uint32_t v = 0; v <= max_; ++v) table_[v] = Scale(v);
    }
  }
  uint8_t operator()(uint32_t pixel) const {
    const uint32_t v = (pixel & mask_) >> shift_;
    return table_.empty() ? Scale(v) : table_[v];
  }

 private:
  uint8_t Scale(uint32_t v) const {
    if (max_ == 0) return 0;
    return static_cast<uint8_t>((uint64_t{v} * 255 + max_ / 2) / max_);
  }
  uint32_t mask_;
  int shift_;
  uint32_t max_;
  std::vector<uint8_t> table_;
};

}  // namespace

BmpDecoder BmpRead(const uint8_t* p, size_t n, BmpInfo& info) {
  if (n < 26) return BmpDecoder::kNone;
  info = BmpInfo{};
  info.pixelOffset = Le32(p + 10);
  info.infoSize = Le32(p + 14);
  // Only the header sizes of a known version: 12 (OS/2 1.x), 40, 52, 56, 108
  // and 124 (Windows) and 64 (OS/2 2.x). OS/2 2.x may cut its header short
  // anywhere from 16 bytes on, which the library misreads as a Windows one
  // (or refuses), and no version has any other size.
  const uint32_t version = info.infoSize;
  if (version != 12 && version != 40 && version != 52 && version != 56 && version != 64 &&
      version != 108 && version != 124)
    return BmpDecoder::kNone;
  if (info.infoSize == 12) {  // the oldest header: 16-bit sizes, never compressed
    info.width = Le16(p + 18);
    info.height = Le16(p + 20);
    info.bits = Le16(p + 24);
  } else {
    if (n < 34) return BmpDecoder::kNone;
    info.width = static_cast<int32_t>(Le32(p + 18));
    info.height = static_cast<int32_t>(Le32(p + 22));
    info.bits = Le16(p + 28);
    info.compression = Le32(p + 30);
  }
  if (!SizeAllowed(info, n)) return BmpDecoder::kNone;
  // Pixels stored as they are, whatever the header (the library refuses the
  // depths it has no reading for).
  if (info.compression == kRgbRows) return BmpDecoder::kLibrary;
  // Run-length data, in its one depth each. Rows cannot be stored top first
  // (the library would decode them upside down).
  if (info.compression == kRle8 || info.compression == kRle4) {
    const uint32_t depth = info.compression == kRle8 ? 8 : 4;
    return info.bits == depth && info.height > 0 ? BmpDecoder::kLibrary : BmpDecoder::kNone;
  }
  // Any other compression is refused rather than handed to the library,
  // which reads the data of a value it does not know as plain pixels: OS/2's
  // Huffman code (3 in its 64-byte header, where Windows has bit fields) and
  // 24-bit run-length data (4), Windows' embedded JPEG (4) and PNG (5), and
  // the rest. Bit fields are ours, in a Windows header: the masks follow a
  // 40-byte header, and are the later headers' own fields at the same place.
  const bool os2 = info.infoSize == 64;
  if (os2 || (info.compression != kBitFields && info.compression != kAlphaBitFields))
    return BmpDecoder::kNone;
  if (info.bits != 16 && info.bits != 24 && info.bits != 32) return BmpDecoder::kNone;
  if (n < 66) return BmpDecoder::kNone;
  for (int c = 0; c < 3; ++c) info.masks[c] = Le32(p + 54 + 4 * c);
  return MasksUsable(info.masks, info.bits) ? BmpDecoder::kBitFields : BmpDecoder::kNone;
}

void BmpRenderBitFields(const uint8_t* p, const BmpInfo& info, uint8_t* out, size_t pitch) {
  const Channel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]);
  const size_t width = static_cast<size_t>(info.width);
  const size_t height = static_cast<size_t>(std::abs(info.height));
  const size_t bytes = info.bits / 8, stride = static_cast<size_t>(Stride(info));
  for (size_t y = 0; y < height; ++y) {
    // Rows are stored bottom first unless the height is negative.
    const size_t row = info.height < 0 ? y : height - 1 - y;
    const uint8_t* src = p + info.pixelOffset + row * stride;
    uint8_t* dst = out + y * pitch;
    for (size_t x = 0; x < width; ++x, src += bytes, dst += 4) {
      uint32_t pixel = 0;
      for (size_t b = 0; b < bytes; ++b) pixel |= static_cast<uint32_t>(src[b]) << (8 * b);
      dst[0] = blue(pixel);
      dst[1] = green(pixel);
      dst[2] = red(pixel);
      dst[3] = 255;
    }
  }
}

namespace {

struct Palette {
  std::vector<uint8_t> bgr;  // three bytes an entry
  size_t count = 0;
};

Palette ReadPalette(const uint8_t* bytes, size_t size, const BmpInfo& bmp) {
  Palette pal;
  if (bmp.bits > 8) return pal;
  const size_t entry = bmp.infoSize == 12 ? 3 : 4;
  size_t count = size_t{1} << bmp.bits;
  if (bmp.infoSize >= 40 && size >= 50) {
    const uint32_t used = Le32(bytes + 46);
    if (used > 0 && used < count) count = used;
  }
  const size_t start = 14 + bmp.infoSize;
  for (size_t i = 0; i < count && start + (i + 1) * entry <= size; ++i) {
    const uint8_t* e = bytes + start + i * entry;
    pal.bgr.insert(pal.bgr.end(), e, e + 3);
    ++pal.count;
  }
  return pal;
}

// The pixels being written: width x height, top row first, packed rows.
struct Canvas {
  uint8_t* bgra;
  int64_t width, height;

  void PutIndex(const Palette& pal, int64_t x, int64_t row, uint32_t index) const {
    if (x < 0 || x >= width || row < 0 || row >= height || index >= pal.count) return;
    std::memcpy(bgra + (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4,
                &pal.bgr[index * 3], 3);
  }
};

}  // namespace

bool BmpRenderStored(const uint8_t* bytes, size_t size, const BmpInfo& bmp, uint8_t* out) {
  const int64_t height = bmp.height < 0 ? -bmp.height : bmp.height;
  // Run-length data may start past the end of a file cut short (stored rows
  // were checked against it by BmpRead).
  if (bmp.pixelOffset > size) return false;
  const Canvas pic{out, bmp.width, height};
  for (size_t i = 0; i < static_cast<size_t>(bmp.width * height); ++i) {
    out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = 0;
    out[4 * i + 3] = 255;
  }
  const Palette pal = ReadPalette(bytes, size, bmp);
  // Row r of the data lands on picture row `Dest(r)`.
  auto Dest = [&](int64_t r) { return bmp.height < 0 ? r : height - 1 - r; };
  const uint8_t* data = bytes + bmp.pixelOffset;
  const size_t avail = size - bmp.pixelOffset;
  if (bmp.compression == kRle8 || bmp.compression == kRle4) {
    const bool four = bmp.compression == kRle4;
    int64_t x = 0, r = 0;
    for (size_t i = 0; i + 1 < avail && r < height;) {
      const uint8_t n = data[i], v = data[i + 1];
      i += 2;
      if (n > 0) {  // a run: one index, or two alternating nibbles
        for (int k = 0; k < n; ++k, ++x) pic.PutIndex(pal, x, Dest(r), four ? (k % 2 ? v & 0x0F : v >> 4) : v);
      } else if (v == 0) {
        x = 0, ++r;
      } else if (v == 1) {
        break;
      } else if (v == 2) {
        if (i + 1 >= avail) break;
        x += data[i], r += data[i + 1];
        i += 2;
      } else {  // v literal indices, padded to a whole word
        const size_t bytesUsed = four ? (v + 1) / 2 : v;
        if (i + bytesUsed > avail) break;
        for (int k = 0; k < v; ++k, ++x) {
          uint8_t b = data[i + (four ? k / 2 : k)];
          pic.PutIndex(pal, x, Dest(r), four ? (k % 2 ? b & 0x0F : b >> 4) : b);
        }
        i += (bytesUsed + 1) & ~size_t{1};
      }
    }
    return true;
  }
  const size_t stride = static_cast<size_t>(Stride(bmp));
  for (int64_t r = 0; r < height; ++r) {
    const uint8_t* row = data + static_cast<size_t>(r) * stride;
    uint8_t* dst = out + static_cast<size_t>(Dest(r)) * static_cast<size_t>(bmp.width) * 4;
    for (int64_t x = 0; x < bmp.width; ++x, dst += 4) {
      const size_t bit = static_cast<size_t>(x) * bmp.bits;
      if (row + bit / 8 + (bmp.bits + 7) / 8 > data + avail) break;  // the last row's padding may be missing
      const uint8_t* p = row + bit / 8;
      switch (bmp.bits) {
        case 1: case 2: case 4: case 8: {
          const uint32_t shift = 8 - bmp.bits - bit % 8;
          pic.PutIndex(pal, x, Dest(r), (p[0] >> shift) & ((1u << bmp.bits) - 1));
          break;
        }
        case 16: {  // 5-5-5
          const uint32_t v = p[0] | p[1] << 8;
          dst[0] = static_cast<uint8_t>(((v & 0x1F) * 255 + 15) / 31);
          dst[1] = static_cast<uint8_t>((((v >> 5) & 0x1F) * 255 + 15) / 31);
          dst[2] = static_cast<uint8_t>((((v >> 10) & 0x1F) * 255 + 15) / 31);
          break;
        }
        case 24: case 32: std::memcpy(dst, p, 3); break;
        default: return false;
      }
    }
  }
  return true;
}

}  // namespace plat
