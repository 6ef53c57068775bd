#include "platform/picture.h"

#include "platform/gif.h"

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

// Walks the marker segments of a JPEG stream and tells whether its
// end-of-image marker is there. Inside entropy-coded data a 0xFF byte is
// followed only by 0x00 (stuffing) or a restart marker, so the first other
// marker after a scan is a real one. Segments are skipped by their lengths,
// so the end marker of an embedded thumbnail is not mistaken for ours. Only a
// stream that stops early fails; stray bytes between segments are skipped as
// the decoder skips them.
bool JpegComplete(const uint8_t* p, size_t n) {
  size_t i = 2;  // after the start-of-image marker
  while (i + 1 < n) {
    if (p[i] != 0xFF) {  // stray bytes before a marker: the decoder skips them too
      ++i;
      continue;
    }
    uint8_t m = p[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    i += 2;
    if (m == 0xD9) return true;                                    // end of image
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;           // no length
    if (i + 1 >= n) return false;
    size_t len = static_cast<size_t>(p[i] << 8 | p[i + 1]);
    if (len < 2) return false;
    i += len;
    if (m != 0xDA) continue;
    // Start of scan: skip the entropy-coded data up to the next marker.
    while (i + 1 < n) {
      if (p[i] == 0xFF && p[i + 1] != 0x00 && !(p[i + 1] >= 0xD0 && p[i + 1] <= 0xD7)) break;
      ++i;
    }
  }
  return false;
}

// Walks the chunks of a PNG stream and tells whether each lies inside the
// block and the end chunk is there. The library's reader does not stop at
// the end of its input: a chunk that runs past it is read again from the
// stale buffer, forever.
bool PngComplete(const uint8_t* p, size_t n) {
  size_t i = 8;  // after the signature
  while (i + 12 <= n) {
    const size_t len = static_cast<size_t>(p[i]) << 24 | static_cast<size_t>(p[i + 1]) << 16 |
                       static_cast<size_t>(p[i + 2]) << 8 | p[i + 3];
    if (len > n - i - 12) return false;
    if (std::memcmp(p + i + 4, "IEND", 4) == 0) return true;
    i += 12 + len;
  }
  return false;
}

// Colour-map indices to blue, green, red, 255; the transparent index to
// black: it names no colour of its own (encoders leave any value in its
// table entry), so it shows as the picture drawn on a cleared bitmap.
void RenderGif(const GifImage& gif, uint8_t* out) {
  uint8_t bgra[256][4];
  for (int i = 0; i < 256; ++i) {
    const bool clear = i == gif.transparent;
    bgra[i][0] = clear ? 0 : gif.colours[i][2];
    bgra[i][1] = clear ? 0 : gif.colours[i][1];
    bgra[i][2] = clear ? 0 : gif.colours[i][0];
    bgra[i][3] = 255;
  }
  const uint8_t* index = gif.indices.get();
  const size_t pixels = static_cast<size_t>(gif.width) * static_cast<size_t>(gif.height);
  for (size_t i = 0; i < pixels; ++i, out += 4) std::memcpy(out, bgra[index[i]], 4);
}

Picture* Decode(const void* mem, size_t size) {
  if (!mem || size == 0) return nullptr;
  const uint8_t* bytes = static_cast<const uint8_t*>(mem);
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF &&
      !JpegComplete(bytes, size))
    return nullptr;
  if (size >= 4 && std::memcmp(bytes, "\x89PNG", 4) == 0 && !PngComplete(bytes, size))
    return nullptr;
  // GIF goes through our own reader: the library's writes through freed
  // memory when the LZW data of a larger image is damaged.
  if (IsGif(bytes, size)) {
    auto picture = std::make_unique<Picture>();
    if (!GifDecode(bytes, size, picture->gif)) return nullptr;
    return picture.release();
  }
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
  SDL_Surface* bgra = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGRA32, 0);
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
    RenderGif(picture.gif, static_cast<uint8_t*>(dst));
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
