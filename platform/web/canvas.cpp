/*
 * Reaches the page's canvas elements through small JavaScript bodies, wrapped in C++ functions
 * that turn strings and references into the pointers those bodies take. CanvasCreate claims or
 * adds a canvas, still hidden, and returns the CSS selector that the other canvas calls need. The
 * selector is looked up again on each call, so no element is held on the C++ side. What is shared
 * lives in the page: the brimelWindow mark on a canvas in use, and a serial counter on Module.
 */
#include "platform/web/canvas.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace {

// The id of the canvas the window gets: 0 for the page's own "canvas".
EM_JS(int, brimel_canvas_create, (int width, int height), {
  let canvas = document.getElementById("canvas");
  let serial = 0;
  if (!canvas || canvas.dataset.brimelWindow) {
    // Counting starts at 1, which leaves 0 free to mean the page's own canvas. The counter only
    // grows, so the id of a removed canvas is not handed out again.
    Module.brimelCanvasSerial = (Module.brimelCanvasSerial || 0) + 1;
    serial = Module.brimelCanvasSerial;
    canvas = document.createElement("canvas");
    canvas.id = "brimel-window-" + serial;
    (document.getElementById("brimel-windows") || document.body).appendChild(canvas);
  }
  canvas.dataset.brimelWindow = "1";
  // Keys go to the element with the focus: a canvas takes it only with a tab index.
  canvas.tabIndex = 0;
  canvas.style.display = "none";
  canvas.style.outline = "none";
  canvas.width = width;
  canvas.height = height;
  canvas.style.width = width + "px";
  canvas.style.height = height + "px";
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  return serial;
});

EM_JS(void, brimel_canvas_remove, (const char* selector), {
  const canvas = document.querySelector(UTF8ToString(selector));
  if (!canvas) return;
  if (canvas.id === "canvas") {
    // Clearing the mark is what lets a later brimel_canvas_create claim this element again; hiding
    // it alone would not.
    delete canvas.dataset.brimelWindow;
    canvas.style.display = "none";
  } else {
    canvas.remove();
  }
});

EM_JS(void, brimel_canvas_show, (const char* selector, int visible), {
  const canvas = document.querySelector(UTF8ToString(selector));
  if (canvas) canvas.style.display = visible ? "block" : "none";
});

// Assigning a canvas's width or height wipes its drawing, even when the value is the same, so each
// is set only when it differs.
EM_JS(void, brimel_canvas_resize, (const char* selector, int width, int height), {
  const canvas = document.querySelector(UTF8ToString(selector));
  if (!canvas) return;
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  canvas.style.width = width + "px";
  canvas.style.height = height + "px";
});

// xy is a byte address, and HEAP32 is indexed in 4-byte ints: address 4096 is index 1024. A canvas
// that is not found gives 0, 0.
EM_JS(void, brimel_canvas_origin, (const char* selector, int* xy), {
  const canvas = document.querySelector(UTF8ToString(selector));
  const r = canvas ? canvas.getBoundingClientRect() : { left: 0, top: 0 };
  HEAP32[xy >> 2] = Math.round(r.left);
  HEAP32[(xy >> 2) + 1] = Math.round(r.top);
});

// Without preventScroll, focusing could scroll the page and so shift the canvas's origin.
EM_JS(void, brimel_canvas_focus, (const char* selector), {
  const canvas = document.querySelector(UTF8ToString(selector));
  if (canvas) canvas.focus({ preventScroll: true });
});

EM_JS(void, brimel_canvas_cursor, (const char* selector, int visible), {
  const canvas = document.querySelector(UTF8ToString(selector));
  if (canvas) canvas.style.cursor = visible ? "" : "none";
});

EM_JS(void, brimel_set_title, (const char* text), { document.title = UTF8ToString(text); });

EM_JS(void, brimel_screen_size, (int* wh), {
  HEAP32[wh >> 2] = window.innerWidth;
  HEAP32[(wh >> 2) + 1] = window.innerHeight;
});

}  // namespace

namespace plat::web {

std::string CanvasCreate(int32_t width, int32_t height) {
  int serial = brimel_canvas_create(width, height);
  // Serial 0 gives "#canvas"; serial 2 gives "#brimel-window-2", matching the id set in
  // brimel_canvas_create.
  return serial == 0 ? std::string("#canvas") : "#brimel-window-" + std::to_string(serial);
}

void CanvasRemove(const std::string& selector) { brimel_canvas_remove(selector.c_str()); }

void CanvasShow(const std::string& selector, bool visible) {
  brimel_canvas_show(selector.c_str(), visible ? 1 : 0);
}

void CanvasResize(const std::string& selector, int32_t width, int32_t height) {
  brimel_canvas_resize(selector.c_str(), width, height);
}

void CanvasOrigin(const std::string& selector, int32_t& x, int32_t& y) {
  int xy[2] = {};
  brimel_canvas_origin(selector.c_str(), xy);
  x = xy[0];
  y = xy[1];
}

void CanvasFocus(const std::string& selector) { brimel_canvas_focus(selector.c_str()); }

void CanvasCursor(const std::string& selector, bool visible) {
  brimel_canvas_cursor(selector.c_str(), visible ? 1 : 0);
}

void SetTitle(const std::string& utf8) { brimel_set_title(utf8.c_str()); }

void ScreenSize(int32_t& width, int32_t& height) {
  int wh[2] = {};
  brimel_screen_size(wh);
  width = wh[0];
  height = wh[1];
}

void RequestFullscreen(const std::string& selector, bool on) {
  if (on) {
    EmscriptenFullscreenStrategy strategy{};
    strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_DEFAULT;
    // Leaves the canvas's pixel resolution as it is; only the displayed size changes.
    strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
    strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
    emscripten_request_fullscreen_strategy(selector.c_str(), 1, &strategy);
  } else {
    // Takes no selector: it ends full screen for whichever element has it.
    emscripten_exit_fullscreen();
  }
}

}  // namespace plat::web
