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

std::unique_ptr<Picture> NewPicture(int64_t width, int64_t height) {
  auto picture = std::make_unique<Picture>();
  picture->width = static_cast<int32_t>(width);
  picture->height = static_cast<int32_t>(height);
  picture->bgra.assign(static_cast<size_t>(width * height) * 4, 0);
  for (size_t i = 3; i < picture->bgra.size(); i += 4) picture->bgra[i] = 255;
  return picture;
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
    case PictureForm::kBmp:
      picture = NewPicture(bmp.width, bmp.height < 0 ? -bmp.height : bmp.height);
      if (!BmpRenderStored(bytes, size, bmp, picture->bgra.data())) return nullptr;
      break;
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
