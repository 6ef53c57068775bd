// The page side of a window: its canvas element. Main thread only.
#ifndef BRIMEL_PLATFORM_WEB_CANVAS_H
#define BRIMEL_PLATFORM_WEB_CANVAS_H

#include <cstdint>
#include <string>

namespace plat::web {

// A canvas for a new window of that client size: the page's own
// <canvas id="canvas"> for the first window while no other holds it, else a
// new canvas added to the page. Returns its selector.
std::string CanvasCreate(int32_t width, int32_t height);
// Gives the page's own canvas back (hidden), or removes one made here.
void CanvasRemove(const std::string& selector);
void CanvasShow(const std::string& selector, bool visible);
void CanvasResize(const std::string& selector, int32_t width, int32_t height);
// Top-left corner of the canvas in the page's viewport (the backend's screen).
void CanvasOrigin(const std::string& selector, int32_t& x, int32_t& y);
void CanvasFocus(const std::string& selector);
void CanvasCursor(const std::string& selector, bool visible);
// The page's title, from UTF-8 text.
void SetTitle(const std::string& utf8);
// The size of the browser's viewport: the backend's screen.
void ScreenSize(int32_t& width, int32_t& height);
// Asks the browser to show the canvas full screen (done at the next input
// event where a gesture is needed), or to leave full screen.
void RequestFullscreen(const std::string& selector, bool on);

}  // namespace plat::web

#endif
