#include "platform/picture.h"

#include "platform/bmp.h"
#include "platform/gif.h"
#include "platform/picture_check.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <vector>

namespace plat {

struct Picture {
  SDL_Surface* surface = nullptr;  // SDL_PIXELFORMAT_BGRA32; null for a GIF
  GifImage gif;                    // colour-map indices, rendered straight out
};

namespace {

SDL_Surface* NewBgraSurface(int width, int height) {
  return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_BGRA32);
}

// A grey PNG with a transparent grey level (a tRNS chunk) comes back from the
// library as two bytes a pixel, grey then alpha, in a surface it labels
// 16-bit RGB (libpng turns the transparent level into an alpha channel, and
// the library has no format of two 8-bit channels). Its bytes are read here
// as what they hold; converting the surface by its label would mix the grey
// and alpha bytes into a colour.
SDL_Surface* GreyAlphaToBgra(SDL_Surface* s) {
  SDL_Surface* out = NewBgraSurface(s->w, s->h);
  if (!out) return nullptr;
  for (int y = 0; y < s->h; ++y) {
    const uint8_t* src = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    uint8_t* dst = static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch;
    for (int x = 0; x < s->w; ++x, src += 2, dst += 4) {
      dst[0] = dst[1] = dst[2] = src[0];
      dst[3] = src[1];
    }
  }
  return out;
}

Picture* BitFieldsPicture(const uint8_t* bytes, const BmpInfo& bmp) {
  auto picture = std::make_unique<Picture>();
  picture->surface = NewBgraSurface(static_cast<int>(bmp.width),
                                    static_cast<int>(bmp.height < 0 ? -bmp.height : bmp.height));
  if (!picture->surface) return nullptr;
  BmpRenderBitFields(bytes, bmp, static_cast<uint8_t*>(picture->surface->pixels),
                     static_cast<size_t>(picture->surface->pitch));
  return picture.release();
}

Picture* Decode(const void* mem, size_t size) {
  if (!mem || size == 0) return nullptr;
  const uint8_t* bytes = static_cast<const uint8_t*>(mem);
  // The formats the library reads are checked first, by the same signatures
  // it tells them apart by, before it sees them.
  BmpInfo bmp;
  const PictureForm form = CheckPicture(bytes, size, bmp);
  switch (form) {
    case PictureForm::kRefused:
      return nullptr;
    case PictureForm::kBmpBitFields:
      return BitFieldsPicture(bytes, bmp);
    case PictureForm::kGif: {
      // GIF goes through our own reader: the library's writes through freed
      // memory when the LZW data of a larger image is damaged.
      auto picture = std::make_unique<Picture>();
      if (!GifDecode(bytes, size, picture->gif)) return nullptr;
      return picture.release();
    }
    case PictureForm::kBmp:
    case PictureForm::kJpeg:
    case PictureForm::kPng:
      break;
  }
  const bool png = form == PictureForm::kPng;
  SDL_RWops* rw = SDL_RWFromConstMem(mem, static_cast<int>(size));
  if (!rw) return nullptr;
  // Only the formats textures are made from go to the library. Its readers
  // for the rest (GIMP, SVG, PNM, PCX, ...) are picked by content too, and
  // some fault or exhaust memory on a few dozen crafted bytes.
  SDL_Surface* (*load)(SDL_RWops*) = IMG_isBMP(rw)   ? IMG_LoadBMP_RW
                                     : IMG_isJPG(rw) ? IMG_LoadJPG_RW
                                     : IMG_isPNG(rw) ? IMG_LoadPNG_RW
                                                     : nullptr;
  SDL_Surface* loaded = load ? load(rw) : nullptr;
  SDL_RWclose(rw);
  if (!loaded) return nullptr;
  // The header chunk (checked above) says colour type 0, grey; its surface
  // holds grey and alpha bytes when it has two bytes a pixel and no palette.
  const bool greyAlpha = png && bytes[25] == 0 && loaded->format->BytesPerPixel == 2 &&
                         !loaded->format->palette;
  SDL_Surface* bgra = greyAlpha ? GreyAlphaToBgra(loaded)
                                : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGRA32, 0);
  SDL_FreeSurface(loaded);
  if (!bgra) return nullptr;
  if (bgra->w <= 0 || bgra->h <= 0) {
    SDL_FreeSurface(bgra);
    return nullptr;
  }
  auto picture = new Picture;
  picture->surface = bgra;
  return picture;
}

}  // namespace

Picture* PictureLoadFile(const char* fileName) {
  if (!fileName) return nullptr;
  // Read the whole file first: the JPEG completeness check needs the bytes.
  SDL_RWops* rw = SDL_RWFromFile(fileName, "rb");
  if (!rw) return nullptr;
  std::vector<uint8_t> bytes;
  Sint64 size = SDL_RWsize(rw);
  if (size > 0 && size <= 0x7FFFFFFF) {
    bytes.resize(static_cast<size_t>(size));
    if (SDL_RWread(rw, bytes.data(), 1, bytes.size()) != bytes.size()) bytes.clear();
  }
  SDL_RWclose(rw);
  return Decode(bytes.data(), bytes.size());
}

Picture* PictureLoadMemory(const void* mem, int32_t size) {
  if (size <= 0) return nullptr;
  return Decode(mem, static_cast<size_t>(size));
}

void PictureFree(Picture* picture) {
  if (!picture) return;
  SDL_FreeSurface(picture->surface);
  delete picture;
}

int32_t PictureWidth(const Picture& picture) {
  return picture.surface ? picture.surface->w : picture.gif.width;
}
int32_t PictureHeight(const Picture& picture) {
  return picture.surface ? picture.surface->h : picture.gif.height;
}

void PictureRender(const Picture& picture, void* dst) {
  if (!picture.surface) {
    GifRenderBgra(picture.gif, static_cast<uint8_t*>(dst));
    return;
  }
  SDL_Surface* s = picture.surface;
  const size_t rowBytes = static_cast<size_t>(s->w) * 4;
  uint8_t* out = static_cast<uint8_t*>(dst);
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const uint8_t* src = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    std::memcpy(out, src, rowBytes);
    // Only alpha goes: the colour under it stays, also where a pixel is
    // fully transparent (a cut-out's edge filters towards that colour).
    for (size_t x = 3; x < rowBytes; x += 4) out[x] = 255;
    out += rowBytes;
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

}  // namespace plat
