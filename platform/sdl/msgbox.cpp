/*
 * Shows a message box through SDL from Windows-style flags, which are read as separate four-bit
 * fields: the lowest picks the buttons, the next the icon and the third the default button. The
 * result is the id of the button pressed, or 0 when there is no answer.
 */
#include "platform/msgbox.h"

#include <SDL.h>

#include <vector>

#include "platform/window.h"

namespace plat {

namespace {

struct Button {
  int32_t id;
  // Points at a string literal, so it stays valid when copied into SDL's button data.
  const char* text;
};

// An unknown button set falls back to OK alone, so the list is never empty and index 0 always
// exists.
std::vector<Button> ButtonsFor(uint32_t flags) {
  switch (flags & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

// SDL has no question kind, so a question shows as information.
uint32_t SdlIconFlags(uint32_t flags) {
  switch (flags & 0xF0) {
    case MB_ICONHAND: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
  }
}

}  // namespace

int32_t MessageBox(TWindowHandle owner, const char* caption, const char* text, uint32_t flags) {
  std::vector<Button> buttons = ButtonsFor(flags);
  // Zero-based index of the button Return presses: 0x100 gives 1, which is No in a Yes/No box; an
  // index past the last button becomes 0.
  size_t def = (flags >> 8) & 0x0F;
  if (def >= buttons.size()) def = 0;
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    uint32_t bflags = 0;
    if (i == def) bflags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Escape answers like Windows does: Cancel where there is one, else the
    // only button.
    if (buttons[i].id == IDCANCEL || (buttons.size() == 1) ||
        (buttons[i].id == IDNO && buttons.size() == 2))
      bflags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back({bflags, buttons[i].id, buttons[i].text});
  }
  SDL_MessageBoxData box{};
  box.flags = SdlIconFlags(flags);
  // A stale owner (its window already destroyed) must not reach SDL.
  box.window = IsWindow(owner) ? static_cast<SDL_Window*>(owner) : nullptr;
  box.title = caption;
  box.message = text;
  box.numbuttons = static_cast<int>(data.size());
  // Taken once the vector is complete, since a later push_back could move its storage.
  box.buttons = data.data();
  int pressed = 0;
  // SDL reports -1 when the box is closed without a button being chosen.
  if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) return 0;
  return pressed;
}

}  // namespace plat
