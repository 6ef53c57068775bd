// Picture loader: decodes BMP, JPEG, GIF and PNG, told apart by content,
// through the system's image library (GIF through our own reader). Other
// formats are refused.
#ifndef BRIMEL_PLATFORM_PICTURE_H
#define BRIMEL_PLATFORM_PICTURE_H

#include <cstdint>

namespace plat {

// A decoded picture. Opaque.
struct Picture;

// Null when the file is missing or unreadable or holds no picture the library
// decodes completely. A JPEG whose data stops before its end-of-image marker
// counts as undecodable: the library would fill the missing rows with grey
// and report success. A PNG whose chunks run past its end is refused too: the
// library would never return from it.
Picture* PictureLoadFile(const char* fileName);
// The same for a caller's block; the block is not kept.
Picture* PictureLoadMemory(const void* mem, int32_t size);
void PictureFree(Picture* picture);

// The picture's own size in pixels.
int32_t PictureWidth(const Picture& picture);
int32_t PictureHeight(const Picture& picture);

// Writes width x height pixels to dst (4 bytes each, rows packed, top row
// first) in the order blue, green, red, 255. Alpha is dropped, not applied:
// a pixel keeps the colour its file stores, however transparent. A GIF's
// transparent index comes out black: it names no colour of its own (its
// table entry is a placeholder), so it shows as on a cleared bitmap.
void PictureRender(const Picture& picture, void* dst);

}  // namespace plat

#endif  // BRIMEL_PLATFORM_PICTURE_H
