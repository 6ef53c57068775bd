/*
 * Decodes pictures with the platform's loader and copies them into malloc'd 32-bit pixel blocks.
 * The file and memory loaders each hold the platform's object in a PicturePtr, which frees it on
 * failure as well as success, and let PictureToPixels make the block the caller receives.
 */
#include "graphics/g_bjg.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "platform/picture.h"

namespace {

struct PictureDeleter {
  void operator()(plat::Picture* p) const { plat::PictureFree(p); }
};
using PicturePtr = std::unique_ptr<plat::Picture, PictureDeleter>;

}  // namespace

void PictureToPixels(const plat::Picture& picture, int32_t& width, int32_t& height, int32_t& bpp,
                     void*& data) {
  const int32_t w = plat::PictureWidth(picture);
  const int32_t h = plat::PictureHeight(picture);
  void* block = std::malloc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  if (!block) throw std::bad_alloc();
  plat::PictureRender(picture, block);
  // The outputs are assigned last, so a failed allocation leaves the caller's variables as they
  // were.
  width = w;
  height = h;
  bpp = 32;
  data = block;
}

bool LoadBJG(const char* fileName, int32_t& width, int32_t& height, int32_t& bpp, void*& data) {
  // Turns the std::bad_alloc of PictureToPixels into false.
  try {
    PicturePtr picture(plat::PictureLoadFile(fileName));
    if (!picture) return false;
    PictureToPixels(*picture, width, height, bpp, data);
    return true;
  } catch (...) {
    return false;
  }
}

bool LoadBJGFromMemory(const void* mem, int32_t size, int32_t& width, int32_t& height,
                       int32_t& bpp, void*& data) {
  PicturePtr picture(plat::PictureLoadMemory(mem, size));
  if (!picture) return false;
  PictureToPixels(*picture, width, height, bpp, data);
  return true;
}
