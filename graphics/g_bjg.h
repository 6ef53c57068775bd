// g_bjg: BMP, JPEG, GIF and the other formats of the platform's picture
// loader, as decoded images (see g_tga.h): always BPP 32, rows top first,
// bytes blue, green, red, 255.
#ifndef BRIMEL_GRAPHICS_G_BJG_H
#define BRIMEL_GRAPHICS_G_BJG_H

#include <cstdint>

namespace plat {
struct Picture;
}

// False when the file is missing or holds no picture the loader decodes
// completely, or one beyond its size cap (platform/picture.h). Never throws.
bool LoadBJG(const char* fileName, int32_t& width, int32_t& height, int32_t& bpp, void*& data);
// False when the block holds no such picture. A failed allocation throws
// std::bad_alloc.
bool LoadBJGFromMemory(const void* mem, int32_t size, int32_t& width, int32_t& height,
                       int32_t& bpp, void*& data);
// Renders a loaded picture into a new malloc'd block of 32-bit pixels.
void PictureToPixels(const plat::Picture& picture, int32_t& width, int32_t& height, int32_t& bpp,
                     void*& data);

#endif  // BRIMEL_GRAPHICS_G_BJG_H
