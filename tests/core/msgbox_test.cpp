// ILog.MsgBox on a virtual display: a box with the buttons the flags ask for,
// answered from the keyboard (Return picks the default button, Escape the
// cancelling one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "core/log.h"

namespace {

// Waits for the top-level window titled `caption` and sends it one key. The
// box names itself in UTF-8 only, which xdotool's name search does not read,
// so the window is found in the window tree.
void PressWhenShown(const std::string& caption, const std::string& key) {
  std::string command =
      "for i in $(seq 200); do "
      "id=$(xwininfo -root -tree 2>/dev/null | grep -F '\"" + caption + "\":' | awk '{print $1}' | head -n1); "
      "if [ -n \"$id\" ]; then xdotool key --window \"$id\" " + key + "; exit 0; fi; "
      "sleep 0.05; done; exit 1";
  (void)std::system(command.c_str());
}

}  // namespace

TEST(CoreMsgBox, ReturnsTheIdOfTheButtonPressed) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  const struct {
    uint32_t flags;
    const char* key;
    int32_t id;
  } cases[] = {
      {MB_OK, "Return", IDOK},
      {MB_OK | MB_ICONERROR, "Escape", IDOK},
      {MB_OKCANCEL, "Escape", IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, "Return", IDYES},
      {MB_YESNO | MB_DEFBUTTON2, "Return", IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONWARNING, "Return", IDCANCEL},
      {MB_RETRYCANCEL, "Return", IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, "Return", IDRETRY},
  };
  TLog* log = new TLog;
  log->AddRef();
  int n = 0;
  for (const auto& c : cases) {
    std::string caption = "Brimel box " + std::to_string(++n);
    std::thread presser(PressWhenShown, caption, c.key);
    int32_t id = log->MsgBox(caption.c_str(), "Question text", c.flags);
    presser.join();
    EXPECT_EQ(id, c.id) << caption << " flags " << c.flags << " key " << c.key;
  }
  log->Release();
}
