// The picture loader in the browser: PNG through libpng, JPEG through
// libjpeg-turbo (both linked into the module), and BMP and GIF through our
// own readers. The headers are checked first (platform/picture_check.h), as
// on the other systems.
#include "platform/picture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "platform/bmp.h"
#include "platform/gif.h"
#include "platform/picture_check.h"

namespace plat {

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bgra;  // width x height, top row first; empty for a GIF
  GifImage gif;               // colour-map indices, rendered straight out
};

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

std::unique_ptr<Picture> NewPicture(int64_t width, int64_t height) {
  auto picture = std::make_unique<Picture>();
  picture->width = static_cast<int32_t>(width);
  picture->height = static_cast<int32_t>(height);
  picture->bgra.assign(static_cast<size_t>(width * height) * 4, 0);
  for (size_t i = 3; i < picture->bgra.size(); i += 4) picture->bgra[i] = 255;
  return picture;
}

// ---- BMP: pixels stored as they are, and run-length data -------------------

struct Palette {
  std::vector<uint8_t> bgr;  // three bytes an entry
  size_t count = 0;
};

Palette ReadPalette(const uint8_t* bytes, size_t size, const BmpInfo& bmp) {
  Palette pal;
  if (bmp.bits > 8) return pal;
  const size_t entry = bmp.infoSize == 12 ? 3 : 4;
  size_t count = size_t{1} << bmp.bits;
  if (bmp.infoSize >= 40) {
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

void PutIndex(Picture& pic, const Palette& pal, int64_t x, int64_t row, uint32_t index) {
  if (x < 0 || x >= pic.width || row < 0 || row >= pic.height || index >= pal.count) return;
  uint8_t* d = &pic.bgra[(static_cast<size_t>(row) * pic.width + static_cast<size_t>(x)) * 4];
  std::memcpy(d, &pal.bgr[index * 3], 3);
}

std::unique_ptr<Picture> DecodeBmp(const uint8_t* bytes, size_t size, const BmpInfo& bmp) {
  const int64_t height = bmp.height < 0 ? -bmp.height : bmp.height;
  auto pic = NewPicture(bmp.width, height);
  const Palette pal = ReadPalette(bytes, size, bmp);
  // Row r of the data lands on picture row `Dest(r)`.
  auto Dest = [&](int64_t r) { return bmp.height < 0 ? r : height - 1 - r; };
  const uint8_t* data = bytes + bmp.pixelOffset;
  const size_t avail = size - bmp.pixelOffset;
  if (bmp.compression == 1 || bmp.compression == 2) {
    const bool four = bmp.compression == 2;
    int64_t x = 0, r = 0;
    for (size_t i = 0; i + 1 < avail && r < height;) {
      const uint8_t n = data[i], v = data[i + 1];
      i += 2;
      if (n > 0) {  // a run: one index, or two alternating nibbles
        for (int k = 0; k < n; ++k, ++x)
          PutIndex(*pic, pal, x, Dest(r), four ? (k % 2 ? v & 0x0F : v >> 4) : v);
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
          PutIndex(*pic, pal, x, Dest(r), four ? (k % 2 ? b & 0x0F : b >> 4) : b);
        }
        i += (bytesUsed + 1) & ~size_t{1};
      }
    }
    return pic;
  }
  const size_t stride = ((static_cast<size_t>(bmp.width) * bmp.bits + 31) / 32) * 4;
  for (int64_t r = 0; r < height; ++r) {
    const uint8_t* row = data + static_cast<size_t>(r) * stride;
    uint8_t* out = &pic->bgra[static_cast<size_t>(Dest(r)) * pic->width * 4];
    for (int64_t x = 0; x < bmp.width; ++x, out += 4) {
      const size_t bit = static_cast<size_t>(x) * bmp.bits;
      if (row + bit / 8 + (bmp.bits + 7) / 8 > data + avail) break;  // the last row's padding may be missing
      const uint8_t* p = row + bit / 8;
      switch (bmp.bits) {
        case 1: case 2: case 4: case 8: {
          const uint32_t shift = 8 - bmp.bits - bit % 8;
          PutIndex(*pic, pal, x, Dest(r), (p[0] >> shift) & ((1u << bmp.bits) - 1));
          break;
        }
        case 16: {  // 5-5-5
          const uint32_t v = p[0] | p[1] << 8;
          out[0] = static_cast<uint8_t>(((v & 0x1F) * 255 + 15) / 31);
          out[1] = static_cast<uint8_t>((((v >> 5) & 0x1F) * 255 + 15) / 31);
          out[2] = static_cast<uint8_t>((((v >> 10) & 0x1F) * 255 + 15) / 31);
          break;
        }
        case 24: case 32: std::memcpy(out, p, 3); break;
        default: return nullptr;
      }
    }
  }
  return pic;
}

// ---- PNG ---------------------------------------------------------------------

struct PngSource {
  const uint8_t* bytes;
  size_t size;
  size_t at;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->at) png_error(png, "data ends early");
  std::memcpy(out, src->bytes + src->at, n);
  src->at += n;
}

void PngQuiet(png_structp, png_const_charp) {}

// The stored samples as they are, 16-bit ones cut to their high byte:
// no gamma is applied, as the other systems' loaders apply none. libpng
// leaves by the jump on any error; the picture is held by the caller.
bool ReadPng(png_structp png, png_infop info, std::unique_ptr<Picture>& out,
             std::vector<png_bytep>& rows) {
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!PictureSizeAllowed(width, height)) return false;
  png_set_expand(png);  // palettes, grey below 8 bits, a transparent colour
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) return false;
  out = NewPicture(width, height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = &out->bgra[static_cast<size_t>(y) * width * 4];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

std::unique_ptr<Picture> DecodePng(const uint8_t* bytes, size_t size) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngQuiet);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  PngSource source{bytes, size, 0};
  png_set_read_fn(png, &source, PngRead);
  std::unique_ptr<Picture> out;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  const bool ok = ReadPng(png, info, out, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) out.reset();
  return out;
}

// ---- JPEG --------------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr, int) {}
void JpegNoMessage(j_common_ptr) {}

// libjpeg leaves by the jump on any error; the picture being filled is held
// by the caller's frame (in memory, as its address is taken), which frees it.
bool ReadJpeg(const uint8_t* bytes, size_t size, jpeg_decompress_struct& info,
              std::unique_ptr<Picture>& out) {
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  info.out_color_space = JCS_EXT_BGRA;
  if (!PictureSizeAllowed(info.image_width, info.image_height)) return false;
  jpeg_start_decompress(&info);
  out = NewPicture(info.output_width, info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &out->bgra[static_cast<size_t>(info.output_scanline) * out->width * 4];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

std::unique_ptr<Picture> DecodeJpeg(const uint8_t* bytes, size_t size) {
  jpeg_decompress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegQuiet;
  err.mgr.output_message = JpegNoMessage;
  std::unique_ptr<Picture> out;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&info);
    out.reset();
    return nullptr;
  }
  jpeg_create_decompress(&info);
  const bool ok = ReadJpeg(bytes, size, info, out);
  jpeg_destroy_decompress(&info);
  if (!ok) out.reset();
  return out;
}

Picture* Decode(const void* mem, size_t size) {
  if (!mem || size == 0) return nullptr;
  const uint8_t* bytes = static_cast<const uint8_t*>(mem);
  BmpInfo bmp;
  std::unique_ptr<Picture> picture;
  switch (CheckPicture(bytes, size, bmp)) {
    case PictureForm::kRefused:
      return nullptr;
    case PictureForm::kBmpBitFields:
      picture = NewPicture(bmp.width, bmp.height < 0 ? -bmp.height : bmp.height);
      BmpRenderBitFields(bytes, bmp, picture->bgra.data(), static_cast<size_t>(picture->width) * 4);
      break;
    case PictureForm::kGif:
      picture = std::make_unique<Picture>();
      if (!GifDecode(bytes, size, picture->gif)) return nullptr;
      picture->width = picture->gif.width;
      picture->height = picture->gif.height;
      break;
    case PictureForm::kBmp: picture = DecodeBmp(bytes, size, bmp); break;
    case PictureForm::kJpeg: picture = DecodeJpeg(bytes, size); break;
    case PictureForm::kPng: picture = DecodePng(bytes, size); break;
  }
  if (!picture || picture->width <= 0 || picture->height <= 0) return nullptr;
  return picture.release();
}

}  // namespace

Picture* PictureLoadFile(const char* fileName) {
  if (!fileName) return nullptr;
  std::FILE* f = std::fopen(fileName, "rb");
  if (!f) return nullptr;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > 0x7FFFFFFF) {
      bytes.clear();
      break;
    }
  }
  std::fclose(f);
  return Decode(bytes.data(), bytes.size());
}

Picture* PictureLoadMemory(const void* mem, int32_t size) {
  if (size <= 0) return nullptr;
  return Decode(mem, static_cast<size_t>(size));
}

void PictureFree(Picture* picture) { delete picture; }

int32_t PictureWidth(const Picture& picture) { return picture.width; }
int32_t PictureHeight(const Picture& picture) { return picture.height; }

void PictureRender(const Picture& picture, void* dst) {
  if (picture.bgra.empty()) {
    GifRenderBgra(picture.gif, static_cast<uint8_t*>(dst));
    return;
  }
  uint8_t* out = static_cast<uint8_t*>(dst);
  std::memcpy(out, picture.bgra.data(), picture.bgra.size());
  // Only alpha goes: the colour under it stays.
  for (size_t x = 3; x < picture.bgra.size(); x += 4) out[x] = 255;
}

}  // namespace plat
