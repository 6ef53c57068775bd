#include "platform/picture.h"

#include "platform/bmp.h"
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
// end-of-image marker is there; width and height get the size its frame
// header declares (left alone when it has none). Inside entropy-coded data a
// 0xFF byte is followed only by 0x00 (stuffing) or a restart marker, so the
// first other marker after a scan is a real one. Segments are skipped by
// their lengths, so the end marker of an embedded thumbnail is not mistaken
// for ours. Only a stream that stops early fails; stray bytes between
// segments are skipped as the decoder skips them.
bool JpegComplete(const uint8_t* p, size_t n, int64_t& width, int64_t& height) {
  bool framed = false;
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
    // Frame headers are 0xC0-0xCF but for 0xC4, 0xC8 and 0xCC; the decoder
    // takes the first: precision, then height and width.
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame && !framed && len >= 7 && i + 7 <= n) {
      height = p[i + 3] << 8 | p[i + 4];
      width = p[i + 5] << 8 | p[i + 6];
      framed = true;
    }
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

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
// Walks the chunks of a PNG stream and tells whether each lies inside the
// block and the end chunk is there; imageBytes gets the length of the image
// data chunks together. The library's reader does not stop at the end of
// its input: a chunk that runs past it is read again from the stale buffer,
// forever.
bool PngComplete(const uint8_t* p, size_t n, uint64_t& imageBytes) {
  size_t i = 8;  // after the signature
  while (i + 12 <= n) {
    const size_t len = Be32(p + i);
    if (len > n - i - 12) return false;
    if (std::memcmp(p + i + 4, "IEND", 4) == 0) return true;
    if (std::memcmp(p + i + 4, "IDAT", 4) == 0) imageBytes += len;
    i += 12 + len;
  }
  return false;
}

// Tells whether the size in a complete PNG's header chunk is within the cap
// and its image data could inflate to the pixels. Deflate yields at most 1032
// bytes per byte (a 258-byte match in two bits), and the inflated data holds
// at least the packed pixels (plus a filter byte per row, more when
// interlaced), so a picture beyond that bound is refused before the library
// allocates it. zlib's tightest output (a picture of zeros) reaches about
// 1010 to 1.
bool PngSizeAllowed(const uint8_t* p, size_t n, uint64_t imageBytes) {
  // The header chunk comes first: width, height, bit depth, colour type.
  if (n < 33 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  const int64_t width = Be32(p + 16), height = Be32(p + 20);
  if (!PictureSizeAllowed(width, height)) return false;
  const uint64_t depth = p[24];
  const uint8_t colourType = p[25];
  const uint64_t channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  const uint64_t packed = static_cast<uint64_t>(width * height) * channels * depth / 8;
  return packed <= imageBytes * 1032;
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
  // The formats the library reads are checked here, by the same signatures
  // it tells them apart by, before it sees them.
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    int64_t width = 0, height = 0;
    if (!JpegComplete(bytes, size, width, height) || !PictureSizeAllowed(width, height))
      return nullptr;
  }
  const bool png = size >= 4 && std::memcmp(bytes, "\x89PNG", 4) == 0;
  if (png) {
    uint64_t imageBytes = 0;
    if (!PngComplete(bytes, size, imageBytes) || !PngSizeAllowed(bytes, size, imageBytes))
      return nullptr;
  }
  if (size >= 2 && std::memcmp(bytes, "BM", 2) == 0) {
    BmpInfo bmp;
    switch (BmpRead(bytes, size, bmp)) {
      case BmpDecoder::kNone:
        return nullptr;
      case BmpDecoder::kBitFields:
        return BitFieldsPicture(bytes, bmp);
      case BmpDecoder::kLibrary:
        break;
    }
  }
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
