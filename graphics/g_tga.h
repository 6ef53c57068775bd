// g_tga: the engine's own reader for uncompressed TGA images (types 1, 2, 3).
#ifndef BRIMEL_GRAPHICS_G_TGA_H
#define BRIMEL_GRAPHICS_G_TGA_H

#include <cstdint>

class TStream;

// Each decoder hands back a decoded image: Width x Height pixels, BPP 24
// (blue, green, red) or 32 (blue, green, red, alpha), rows packed and top row
// first. Data comes from malloc and belongs to the caller (free it) after a
// true result; after false it is not to be used. For 24- and 32-bit images
// the block is the whole rest of the stream, so bytes past
// Width x Height x BPP/8 may follow the pixels.
//
// Anything the reader cannot take (wrong type, depth or colour map, a header,
// colour map or pixel data cut short, a colour index beyond the map, an empty
// image or one beyond the picture cap of platform/picture.h: 16384 pixels on
// a side, 64 Mi in all) gives false. A failed allocation throws std::bad_alloc.
bool ReadTGA(TStream& stream, int32_t& width, int32_t& height, int32_t& bpp, void*& data);
bool LoadTGA(const char* fileName, int32_t& width, int32_t& height, int32_t& bpp, void*& data);
// Reads the caller's block in place, without copying it first.
bool LoadTGAFromMemory(const void* mem, int32_t size, int32_t& width, int32_t& height,
                       int32_t& bpp, void*& data);

#endif  // BRIMEL_GRAPHICS_G_TGA_H
