#include "platform/gif.h"

#include "platform/picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace plat {

namespace {

// A cursor over the stream; every read says whether the bytes were there.
class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : p_(bytes), n_(size) {}
  bool Byte(uint8_t& v) {
    if (i_ >= n_) return false;
    v = p_[i_++];
    return true;
  }
  bool U16(uint16_t& v) {
    if (n_ - i_ < 2) return false;
    v = static_cast<uint16_t>(p_[i_] | p_[i_ + 1] << 8);
    i_ += 2;
    return true;
  }
  bool Take(size_t count, const uint8_t*& at) {
    if (n_ - i_ < count) return false;
    at = p_ + i_;
    i_ += count;
    return true;
  }
  size_t Left() const { return n_ - i_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t i_ = 0;
};

bool ReadColours(Reader& r, uint8_t packed, GifImage& image) {
  const size_t count = size_t{2} << (packed & 7);
  const uint8_t* table = nullptr;
  if (!r.Take(count * 3, table)) return false;
  std::memset(image.colours, 0, sizeof image.colours);
  std::memcpy(image.colours, table, count * 3);
  return true;
}

// Collects a chain of data sub-blocks (a length byte, then that many bytes;
// a zero length ends the chain). A chain cut off by the end of the stream
// keeps what is there: whether it was enough shows when it is decoded.
void ReadSubBlocks(Reader& r, std::vector<uint8_t>* out) {
  uint8_t length = 0;
  while (r.Byte(length) && length != 0) {
    const uint8_t* at = nullptr;
    const size_t have = length < r.Left() ? length : r.Left();
    r.Take(have, at);
    if (out) out->insert(out->end(), at, at + have);
  }
}

// LZW decoding of the image data into exactly `pixels` indices. Every string
// in the table is a known entry plus one byte, so the decoder keeps the
// entry it extends, its last byte, its first byte and its length, and writes
// a string back to front straight into the output.
class Lzw {
 public:
  bool Decode(const std::vector<uint8_t>& data, int minSize, size_t pixels, MallocBytes& out) {
    if (minSize < 1 || minSize > 8) return false;
    const int clear = 1 << minSize, end = clear + 1;
    for (int c = 0; c < clear; ++c) {
      last_[c] = first_[c] = static_cast<uint8_t>(c);
      length_[c] = 1;
      prefix_[c] = 0;
    }
    // The k-th code after a clear stands for at most k indices, so n codes
    // make at most n (n + 1) / 2. The output grows with what the data really
    // yields, starting from a guess at a common compression ratio, so a
    // header that claims a huge picture costs nothing until the data backs
    // it.
    const size_t codes = data.size() * 8 / static_cast<size_t>(minSize + 1);
    most_ = codes < (size_t{1} << 20) ? std::min(pixels, codes * (codes + 1) / 2) : pixels;
    out_ = nullptr;
    capacity_ = count_ = 0;
    if (!Reserve(std::min(most_, std::max(data.size() * 8, size_t{1} << 16)))) return false;
    int size = minSize + 1, next = clear + 2, prev = -1;
    uint32_t acc = 0;
    int bits = 0;
    size_t at = 0;
    bool ok = true;
    while (ok && count_ < pixels) {
      while (bits < size && at < data.size()) {
        acc |= static_cast<uint32_t>(data[at++]) << bits;
        bits += 8;
      }
      if (bits < size) break;  // the data ends before the last pixel
      const int code = static_cast<int>(acc & ((1u << size) - 1));
      acc >>= size;
      bits -= size;
      if (code == clear) {
        size = minSize + 1;
        next = clear + 2;
        prev = -1;
        continue;
      }
      if (code == end) break;
      if (prev < 0) {
        if (code > clear) break;  // only a single index may follow a clear
        ok = Emit(code, pixels);
        prev = code;
        continue;
      }
      if (code > next) break;
      if (next < kCodes) {
        // The new entry is the previous string plus the first index of this
        // one; for the code not yet in the table that is the previous
        // string's own first index.
        prefix_[next] = static_cast<uint16_t>(prev);
        last_[next] = code < next ? first_[code] : first_[prev];
        first_[next] = first_[prev];
        length_[next] = static_cast<uint16_t>(length_[prev] + 1);
        ++next;
        if (next == 1 << size && size < 12) ++size;
      }
      ok = Emit(code, pixels);
      prev = code;
    }
    if (count_ < pixels) {
      std::free(out_);
      return false;
    }
    out.reset(out_);
    return true;
  }

 private:
  static constexpr int kCodes = 4096;

  // Makes room for `need` indices; false when the data cannot hold that
  // many or the memory is not there.
  bool Reserve(size_t need) {
    if (need <= capacity_) return true;
    if (need > most_) return false;
    const size_t grown = std::max(need, std::min(most_, capacity_ * 2));
    void* block = std::realloc(out_, grown);
    if (!block) return false;
    out_ = static_cast<uint8_t*>(block);
    capacity_ = grown;
    return true;
  }

  // Appends the string of `code`, cut at `pixels` indices in all.
  bool Emit(int code, size_t pixels) {
    size_t length = length_[code];
    if (length > pixels - count_) {  // the image's last string: its tail is not needed
      for (size_t drop = length - (pixels - count_); drop > 0; --drop) code = prefix_[code];
      length = pixels - count_;
    }
    if (!Reserve(count_ + length)) return false;
    uint8_t* const start = out_ + count_;
    for (uint8_t* p = start + length; p != start; code = prefix_[code]) *--p = last_[code];
    count_ += length;
    return true;
  }

  uint16_t prefix_[kCodes];
  uint16_t length_[kCodes];
  uint8_t last_[kCodes];
  uint8_t first_[kCodes];
  uint8_t* out_ = nullptr;
  size_t capacity_ = 0, count_ = 0, most_ = 0;
};

// Rows of an interlaced image arrive in four passes: every eighth row from
// row 0, every eighth from row 4, every fourth from row 2, every second from
// row 1.
bool Deinterlace(MallocBytes& indices, int32_t width, int32_t height) {
  const size_t w = static_cast<size_t>(width);
  MallocBytes out(static_cast<uint8_t*>(std::malloc(w * static_cast<size_t>(height))));
  if (!out) return false;
  const uint8_t* in = indices.get();
  for (int32_t start : {0, 4, 2, 1}) {
    const int32_t step = start == 0 ? 8 : start * 2;
    for (int32_t y = start; y < height; y += step, in += w)
      std::memcpy(out.get() + static_cast<size_t>(y) * w, in, w);
  }
  indices = std::move(out);
  return true;
}

}  // namespace

bool IsGif(const uint8_t* bytes, size_t size) {
  return size >= 6 &&
         (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0);
}

bool GifDecode(const uint8_t* bytes, size_t size, GifImage& image) {
  if (!bytes || !IsGif(bytes, size)) return false;
  Reader r(bytes + 6, size - 6);
  uint16_t screenW = 0, screenH = 0;
  uint8_t packed = 0, background = 0, aspect = 0;
  if (!r.U16(screenW) || !r.U16(screenH) || !r.Byte(packed) || !r.Byte(background) ||
      !r.Byte(aspect))
    return false;
  bool haveColours = false;
  if (packed & 0x80) {
    if (!ReadColours(r, packed, image)) return false;
    haveColours = true;
  }
  image.transparent = -1;
  for (uint8_t introducer = 0; r.Byte(introducer);) {
    if (introducer == 0x3B) return false;  // the trailer, and no image before it
    if (introducer == 0x21) {
      uint8_t label = 0;
      if (!r.Byte(label)) return false;
      std::vector<uint8_t> body;
      ReadSubBlocks(r, label == 0xF9 ? &body : nullptr);
      // Graphic control: flags, delay (2 bytes), transparent index. The
      // last one before the image counts.
      if (label == 0xF9 && body.size() >= 4) image.transparent = body[0] & 1 ? body[3] : -1;
      continue;
    }
    if (introducer != 0x2C) continue;  // a stray byte between blocks: skipped
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint8_t flags = 0, minSize = 0;
    if (!r.U16(left) || !r.U16(top) || !r.U16(width) || !r.U16(height) || !r.Byte(flags))
      return false;
    if (flags & 0x80) {
      if (!ReadColours(r, flags, image)) return false;
      haveColours = true;
    }
    if (!haveColours || !PictureSizeAllowed(width, height) || !r.Byte(minSize)) return false;
    std::vector<uint8_t> data;
    data.reserve(r.Left());  // the image data is most of what is left
    ReadSubBlocks(r, &data);
    const size_t pixels = size_t{width} * height;
    Lzw lzw;
    if (!lzw.Decode(data, minSize, pixels, image.indices)) return false;
    if ((flags & 0x40) && !Deinterlace(image.indices, width, height)) return false;
    image.width = width;
    image.height = height;
    return true;
  }
  return false;
}

}  // namespace plat
