// The input messages of the main window's procedure in the tests: a
// procedure that keeps them, and keys typed through xdotool with the
// messages they give, the same on Linux and on Windows.
#ifndef BRIMEL_TESTS_SUPPORT_INPUT_MESSAGES_H
#define BRIMEL_TESTS_SUPPORT_INPUT_MESSAGES_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "brimel.h"

namespace testing_support {

struct Seen {
  uint32_t msg, wParam;
  int32_t lParam;
};
// What RecordInput kept, oldest first.
inline std::vector<Seen> seen;

// A message procedure (PROC_MESSAGE) that keeps every message in `seen` but
// the moves and the window's own notices (WM_MOUSEMOVE, WM_ACTIVATEAPP,
// WM_SIZE, WM_MOVE).
inline void RecordInput(uint32_t msg, uint32_t wParam, int32_t lParam) {
  if (msg == WM_MOUSEMOVE || msg == WM_ACTIVATEAPP || msg == WM_SIZE || msg == WM_MOVE) return;
  seen.push_back({msg, wParam, lParam});
}

struct KeyCase {
  std::string args;                                     // xdotool's arguments
  std::vector<std::pair<uint32_t, uint32_t>> messages;  // id, wParam
};

inline std::vector<KeyCase> XdotoolKeyCases() {
  return {
      {"key Escape", {{WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}, {WM_KEYUP, VK_ESCAPE}}},
      {"key a", {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}}},
      {"key shift+a",
       {{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'}, {WM_KEYUP, VK_SHIFT}, {WM_KEYUP, 'A'}}},
      {"key ctrl+c",
       {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'C'}, {WM_CHAR, 3}, {WM_KEYUP, VK_CONTROL}, {WM_KEYUP, 'C'}}},
      {"key alt+x",
       // xdotool lets go of the modifier first; Alt's release still ends the
       // system key sequence.
       {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'}, {WM_SYSCHAR, 'x'}, {WM_SYSKEYUP, VK_MENU},
        {WM_KEYUP, 'X'}}},
      {"key F10", {{WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}}},
      {"key Left", {{WM_KEYDOWN, VK_LEFT}, {WM_KEYUP, VK_LEFT}}},
      {"key KP_Add", {{WM_KEYDOWN, VK_ADD}, {WM_CHAR, '+'}, {WM_KEYUP, VK_ADD}}},
  };
}

}  // namespace testing_support

#endif  // BRIMEL_TESTS_SUPPORT_INPUT_MESSAGES_H
