// The window system: windows with a procedure chain, numbered messages and a
// default procedure, over SDL video on Linux and Win32 on Windows. A window
// handle is the SDL_Window* or the HWND; every call checks it against the
// live windows first, so a stale handle is harmless (the call fails or does
// nothing).
//
// Messages are (window, id, wParam, lParam) with the WM_* numbers of
// include/brimel.h. The queue (platform/messages.h) carries input, focus and
// close requests to the window's procedure; procedures pass what they do not
// handle on to the previous one, ending in DefWindowProc.
#ifndef BRIMEL_PLATFORM_WINDOW_H
#define BRIMEL_PLATFORM_WINDOW_H

#include <cstdint>

#include "brimel.h"

namespace plat {

using WndProc = int32_t (*)(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam);

// Window styles (the subset the engine uses, with their Windows values).
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_CAPTION = 0x00C00000u;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008u;

// ShowWindow commands.
constexpr int32_t SW_HIDE = 0;
constexpr int32_t SW_SHOWNORMAL = 1;
constexpr int32_t SW_SHOWMINIMIZED = 2;
constexpr int32_t SW_SHOW = 5;

// Starts the video service on a real display. Without SDL_VIDEODRIVER set
// only the X11 and Wayland drivers are tried, so a missing display fails here
// instead of landing silently on an invisible off-screen driver; on Windows
// it fails where no window can be made (Wine without an X server).
// Idempotent.
bool InitWindowSystem();
// Name of the video driver in use, or "" before InitWindowSystem succeeded.
const char* VideoDriver();
// Closes the video service once no window and no GL context remain; the
// close is deferred until the last of them goes.
void ReleaseWindowSystem();

// Creates a hidden OpenGL-capable window (shown by ShowWindow or a style with
// WS_VISIBLE). `pixelFormat` is a format index of platform/glcontext.h, 0 for
// the standard format; on X11 the format is fixed when the window is made.
// Null on failure (reason in LastError()).
TWindowHandle CreateWindow(uint32_t exStyle, const char* caption, uint32_t style, int32_t x,
                           int32_t y, int32_t width, int32_t height, WndProc proc,
                           int32_t pixelFormat);
// Sends WM_DESTROY to the window's procedure, then destroys it and drops its
// queued messages. A window adopted from a host is only forgotten: its owner
// destroys it.
bool DestroyWindow(TWindowHandle window);
bool IsWindow(TWindowHandle window);

// Replaces the window's procedure and returns the former one. A window the
// window system did not create (a host's: an SDL window made with
// SDL_WINDOW_OPENGL, or a window of this process on Windows, whose own
// procedure then gets what the chain passes on) is adopted here; its former
// procedure is one that leaves the host's window alone (a close request does
// not destroy it). Null when the handle is not a usable window.
WndProc SetWindowProc(TWindowHandle window, WndProc proc);

// The default procedure: WM_CLOSE destroys the window, Alt+F4 asks to close.
int32_t DefWindowProc(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam);
// Calls a window's procedure at once (no queue).
int32_t SendMessage(TWindowHandle window, uint32_t msg, uint32_t wParam, int32_t lParam);
// Queues WM_QUIT (no window) with the exit code in wParam.
void PostQuitMessage(int32_t exitCode);

// Caption in Windows-1251 (converted for the window system).
bool SetWindowText(TWindowHandle window, const char* text);
bool GetClientRect(TWindowHandle window, int32_t& width, int32_t& height);
// Top-left corner of the client area on the screen.
bool GetClientOrigin(TWindowHandle window, int32_t& x, int32_t& y);
// Replaces the style (WS_CAPTION for a titled, bordered window; WS_VISIBLE to
// show it); returns the former style, 0 on failure.
uint32_t SetWindowStyle(TWindowHandle window, uint32_t style);
uint32_t GetWindowStyle(TWindowHandle window);
// Grows a client rectangle to the outer rectangle of a window of that style
// (the decoration sizes the window manager gives `window`; none under a bare
// X server).
void AdjustWindowRect(TWindowHandle window, int32_t& left, int32_t& top, int32_t& right,
                      int32_t& bottom, uint32_t style);
// Places the outer rectangle. A borderless visible window that covers the
// screen while a full-screen display mode is in force becomes the full-screen
// window of that mode.
bool MoveWindow(TWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);
bool ShowWindow(TWindowHandle window, int32_t command);
bool SetForegroundWindow(TWindowHandle window);
// Nothing to paint ahead of time: windows are drawn by their GL context.
void UpdateWindow(TWindowHandle window);
// The full-screen window of the current display mode, if any.
bool IsFullscreen(TWindowHandle window);

// Text of the last failure of the window system or the system beneath it.
const char* LastError();

}  // namespace plat

#endif
