// The picture loader over the Windows Imaging Component. The checks every
// picture goes through first, and our own readers for GIF and BMP, are those
// of the other backends (picture_check.h, bmp.h); JPEG and PNG go to WIC's
// decoder of their format, named by its container format, so no other
// decoder the system has installed (TIFF, icons, camera formats, ...) ever
// sees our input.
#include "platform/picture.h"

#include "platform/bmp.h"
#include "platform/gif.h"
#include "platform/picture_check.h"
#include "platform/win32/win32.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat {

struct Picture {
  int32_t width = 0, height = 0;
  MallocBytes pixels;  // blue, green, red, 255; rows packed, top first; null for a GIF
  GifImage gif;        // colour-map indices, rendered straight out
};

namespace {

// Releases a COM interface on the way out.
template <class T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  T** operator&() { return &p; }
};

// COM for the calling thread, for the length of one load. A thread that
// already joined an apartment of the other kind keeps it: WIC works in
// either, and only a successful call is balanced.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool Usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT hr_;
};

// A picture of width x height pixels, its block not yet written; null when
// memory runs out (a refusal, not an exception, as for the GIF reader).
std::unique_ptr<Picture> NewPixels(int64_t width, int64_t height) {
  auto picture = std::make_unique<Picture>();
  picture->width = static_cast<int32_t>(width);
  picture->height = static_cast<int32_t>(height);
  picture->pixels.reset(
      static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)));
  if (!picture->pixels) return nullptr;
  return picture;
}

Picture* BitFieldsPicture(const uint8_t* bytes, const BmpInfo& bmp) {
  auto picture = NewPixels(bmp.width, bmp.height < 0 ? -bmp.height : bmp.height);
  if (!picture) return nullptr;
  BmpRenderBitFields(bytes, bmp, picture->pixels.get(), static_cast<size_t>(bmp.width) * 4);
  return picture.release();
}

// Frame 0 of a BMP, JPEG or PNG, decoded by WIC's own decoder of that
// container format and converted to 32-bit blue, green, red, alpha (not
// premultiplied: the colour under a transparent pixel stays what the file
// stores).
Picture* LibraryPicture(const uint8_t* bytes, size_t size, const GUID& container) {
  ComScope com;
  if (!com.Usable()) return nullptr;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
    return nullptr;
  ComPtr<IWICStream> stream;
  // The stream only reads the block, whatever its signature says.
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), static_cast<DWORD>(size))))
    return nullptr;
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoder(container, nullptr, &decoder)) ||
      FAILED(decoder->Initialize(stream.p, WICDecodeMetadataCacheOnDemand)))
    return nullptr;
  ComPtr<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;
  if (FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) ||
      !PictureSizeAllowed(width, height))
    return nullptr;
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return nullptr;
  auto picture = NewPixels(width, height);
  if (!picture) return nullptr;
  // Within the cap, the block is at most 256 MiB: its size fits the UINT.
  const UINT stride = width * 4;
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, picture->pixels.get())))
    return nullptr;
  // Only alpha goes: the colour under it stays, also where a pixel is fully
  // transparent (a cut-out's edge filters towards that colour).
  uint8_t* p = picture->pixels.get();
  const size_t n = static_cast<size_t>(stride) * height;
  for (size_t i = 3; i < n; i += 4) p[i] = 255;
  return picture.release();
}

Picture* Decode(const void* mem, size_t size) {
  if (!mem || size == 0 || size > 0x7FFFFFFF) return nullptr;
  const uint8_t* bytes = static_cast<const uint8_t*>(mem);
  BmpInfo bmp;
  switch (CheckPicture(bytes, size, bmp)) {
    case PictureForm::kRefused:
      return nullptr;
    case PictureForm::kBmpBitFields:
      return BitFieldsPicture(bytes, bmp);
    case PictureForm::kGif: {
      auto picture = std::make_unique<Picture>();
      if (!GifDecode(bytes, size, picture->gif)) return nullptr;
      picture->width = picture->gif.width;
      picture->height = picture->gif.height;
      return picture.release();
    }
    case PictureForm::kBmp: {
      // Ours rather than WIC's: a BMP is the usual first texture, and WIC's
      // first use costs tens of milliseconds of start-up (COM, its codecs).
      auto picture = NewPixels(bmp.width, bmp.height < 0 ? -bmp.height : bmp.height);
      if (!picture || !BmpRenderStored(bytes, size, bmp, picture->pixels.get())) return nullptr;
      return picture.release();
    }
    case PictureForm::kJpeg:
      return LibraryPicture(bytes, size, GUID_ContainerFormatJpeg);
    case PictureForm::kPng:
      return LibraryPicture(bytes, size, GUID_ContainerFormatPng);
  }
  return nullptr;
}

}  // namespace

Picture* PictureLoadFile(const char* fileName) {
  if (!fileName) return nullptr;
  // Read the whole file first: the checks need the bytes.
  HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  MallocBytes bytes;
  DWORD got = 0;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= 0x7FFFFFFF) {
    bytes.reset(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size.QuadPart))));
    if (bytes && !ReadFile(file, bytes.get(), static_cast<DWORD>(size.QuadPart), &got, nullptr))
      got = 0;
  }
  CloseHandle(file);
  if (!bytes || got != static_cast<DWORD>(size.QuadPart)) return nullptr;
  return Decode(bytes.get(), got);
}

Picture* PictureLoadMemory(const void* mem, int32_t size) {
  if (size <= 0) return nullptr;
  return Decode(mem, static_cast<size_t>(size));
}

void PictureFree(Picture* picture) { delete picture; }

int32_t PictureWidth(const Picture& picture) { return picture.width; }
int32_t PictureHeight(const Picture& picture) { return picture.height; }

void PictureRender(const Picture& picture, void* dst) {
  if (!picture.pixels) {
    GifRenderBgra(picture.gif, static_cast<uint8_t*>(dst));
    return;
  }
  std::memcpy(dst, picture.pixels.get(),
              static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
}

}  // namespace plat
