// Message boxes in the browser: the page's own modal dialogs. A box with
// one button is an alert, one with two a confirmation (OK or Yes is the
// first button); Abort/Retry/Ignore and Yes/No/Cancel ask twice.
#include "platform/msgbox.h"

#include <emscripten.h>

#include <string>

#include "platform/cp1251.h"

namespace {

EM_JS(int, brimel_alert, (const char* text), {
  if (typeof alert !== "function") return 0;
  alert(UTF8ToString(text));
  return 1;
});

EM_JS(int, brimel_confirm, (const char* text), {
  if (typeof confirm !== "function") return -1;
  return confirm(UTF8ToString(text)) ? 1 : 0;
});

}  // namespace

namespace plat {

int32_t MessageBox(TWindowHandle, const char* caption, const char* text, uint32_t flags) {
  std::string shown = Cp1251ToUtf8(caption ? caption : "");
  if (!shown.empty()) shown += "\n\n";
  shown += Cp1251ToUtf8(text ? text : "");
  const char* s = shown.c_str();
  switch (flags & 0x0F) {
    case MB_OKCANCEL: {
      int r = brimel_confirm(s);
      return r < 0 ? 0 : r ? IDOK : IDCANCEL;
    }
    case MB_YESNO: {
      int r = brimel_confirm(s);
      return r < 0 ? 0 : r ? IDYES : IDNO;
    }
    case MB_RETRYCANCEL: {
      int r = brimel_confirm(s);
      return r < 0 ? 0 : r ? IDRETRY : IDCANCEL;
    }
    case MB_YESNOCANCEL: {
      int r = brimel_confirm(s);
      if (r < 0) return 0;
      if (r) return IDYES;
      return brimel_confirm("No? (Cancel: cancel)") ? IDNO : IDCANCEL;
    }
    case MB_ABORTRETRYIGNORE: {
      int r = brimel_confirm(s);
      if (r < 0) return 0;
      if (r) return IDABORT;
      return brimel_confirm("Retry? (Cancel: ignore)") ? IDRETRY : IDIGNORE;
    }
    default:
      return brimel_alert(s) ? IDOK : 0;
  }
}

}  // namespace plat
