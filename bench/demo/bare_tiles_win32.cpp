// The reference for the demo's frame rate on Windows: a bare Win32 + WGL
// program that opens a window with the demo's 640x480 client area, the
// engine's pixel format (32-bit colour, 24-bit depth, 8-bit stencil, double
// buffered) and swap interval 0, and draws the same 80 x 60 textured quads
// with the same generator and render state as the demo, and nothing else.
// bare_tiles.cpp is its Linux counterpart.
//
// With BRIMEL_BARE_SAME_WORK=1 it also does, one step after the other before
// its first frame, the rest of what the engine does at start-up: opens the
// default audio output (WASAPI, shared mode), probes the joysticks through the
// multimedia joystick services, and makes the default font through GDI (the
// 256 glyphs of "FixedSys" at 11 pixels, Cyrillic code page, into one
// luminance-alpha atlas, and 256 display lists).
//
// Usage: bench_demo_bare <pattern.bmp> <seconds>
// Prints one frame count per second, as the demo logs them. Escape or the
// close box end it early.
#include <windows.h>

#include <GL/gl.h>
#include <mmsystem.h>
// clang-format off: the interface headers need the GUID machinery first.
#include <initguid.h>
#include <mmdeviceapi.h>
#include <audioclient.h>
// clang-format on

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/demo/bare_gl.h"
#include "bench/support/bare_font_gl.h"

namespace {

bool running = true;

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_KEYDOWN && wParam == VK_ESCAPE) || msg == WM_CLOSE) {
    running = false;
    return 0;
  }
  return DefWindowProcA(window, msg, wParam, lParam);
}

// The picture through the system's own BMP loader, as top-down BGRA rows;
// pixels of a picture without alpha are opaque, as the engine loads them.
bool LoadBgra(const char* path, std::vector<uint8_t>& pixels, int& width, int& height) {
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bitmap) return false;
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  width = info.bmWidth;
  height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = width;
  request.bmiHeader.biHeight = -height;  // top row first
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  HDC screen = GetDC(nullptr);
  int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &request,
                       DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (info.bmBitsPixel < 32)
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
  DeleteObject(bitmap);
  return rows == height;
}

// The default output, opened and started as a game's sound would be; kept
// open (and silent) to the end.
void OpenAudio() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IMMDeviceEnumerator* enumerator = nullptr;
  IMMDevice* device = nullptr;
  IAudioClient* client = nullptr;
  WAVEFORMATEX* mix = nullptr;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                              reinterpret_cast<void**>(&enumerator))) ||
      FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device)) ||
      FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client))) ||
      FAILED(client->GetMixFormat(&mix)))
    return;
  if (SUCCEEDED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, 400000, 0, mix, nullptr))) client->Start();
  CoTaskMemFree(mix);
}

void ProbeJoysticks() {
  const UINT n = joyGetNumDevs();
  for (UINT id = 0; id < n; ++id) {
    JOYCAPSA caps{};
    if (joyGetDevCapsA(id, &caps, sizeof caps) != JOYERR_NOERROR) continue;
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    joyGetPosEx(id, &info);
  }
}

void MakeFont() {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "FixedSys");
  HGDIOBJ old = SelectObject(dc, font);
  std::vector<uint8_t> la(512 * 512 * 2, 0);
  std::vector<uint8_t> glyph;
  int advance[256];
  const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (int c = 0; c < 256; ++c) {
    GLYPHMETRICS m{};
    const DWORD bytes = GetGlyphOutlineA(dc, static_cast<UINT>(c), GGO_GRAY8_BITMAP, &m, 0, nullptr, &identity);
    advance[c] = m.gmCellIncX;
    if (bytes == GDI_ERROR || bytes == 0) continue;
    glyph.resize(bytes);
    GetGlyphOutlineA(dc, static_cast<UINT>(c), GGO_GRAY8_BITMAP, &m, bytes, glyph.data(), &identity);
    const UINT pitch = (m.gmBlackBoxX + 3) & ~3u;
    for (UINT r = 0; r < m.gmBlackBoxY; ++r)
      for (UINT k = 0; k < m.gmBlackBoxX; ++k) {
        const int x = (c % 16) * 32 + m.gmptGlyphOrigin.x + static_cast<int>(k);
        const int y = 511 - ((c / 16) * 32 + 10 - m.gmptGlyphOrigin.y + static_cast<int>(r));
        if (x < 0 || x >= 512 || y < 0 || y >= 512) continue;
        la[(static_cast<size_t>(y) * 512 + x) * 2] = 255;
        la[(static_cast<size_t>(y) * 512 + x) * 2 + 1] = static_cast<uint8_t>(glyph[r * pitch + k] * 255 / 64);
      }
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  bench::UploadBareFont(la.data(), advance);
  glBindTexture(GL_TEXTURE_2D, 0);
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& rate) {
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(rate.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <pattern.bmp> <seconds>\n", argv[0]);
    return 2;
  }
  int seconds = std::atoi(argv[2]);
  HINSTANCE instance = GetModuleHandleA(nullptr);

  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = "bare";
  RegisterClassExA(&windowClass);
  // The engine's windowed style.
  const DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                      WS_MINIMIZEBOX;
  RECT frame{0, 0, 640, 480};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND window = CreateWindowExA(0, "bare", "bare", style, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  HDC dc = window ? GetDC(window) : nullptr;

  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 24;
  pfd.cStencilBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  int format = dc ? ChoosePixelFormat(dc, &pfd) : 0;
  HGLRC context = format && SetPixelFormat(dc, format, &pfd) ? wglCreateContext(dc) : nullptr;
  if (!context || !wglMakeCurrent(dc, context)) {
    std::fprintf(stderr, "no GL window (error %lu)\n", GetLastError());
    return 1;
  }
  using SwapIntervalProc = BOOL(WINAPI*)(int);
  auto swapInterval =
      reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
  if (swapInterval) swapInterval(0);
  ShowWindow(window, SW_SHOW);

  const char* sameWork = std::getenv("BRIMEL_BARE_SAME_WORK");
  if (sameWork && std::strcmp(sameWork, "1") == 0) {
    OpenAudio();
    ProbeJoysticks();
    MakeFont();
  }
  bare::SetUpState();

  std::vector<uint8_t> bgra;
  int width = 0, height = 0;
  if (!LoadBgra(argv[1], bgra, width, height)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  bare::UsePattern(width, height, bgra.data());
  bare::Tiles tiles;

  LARGE_INTEGER rate, start;
  QueryPerformanceFrequency(&rate);
  QueryPerformanceCounter(&start);
  LARGE_INTEGER now = start;
  double next = 1;
  int frames = 0;
  while (running && Seconds(start, now, rate) < seconds) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    tiles.Draw();
    glFlush();
    SwapBuffers(dc);
    ++frames;
    QueryPerformanceCounter(&now);
    if (Seconds(start, now, rate) >= next) {
      std::printf("%d\n", frames);
      std::fflush(stdout);
      frames = 0;
      next += 1;
    }
  }
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context);
  ReleaseDC(window, dc);
  DestroyWindow(window);
  return 0;
}
