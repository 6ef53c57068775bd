// The procedures of the whole test programs on the entry unit: a few frames
// of the main loop, in which one procedure may fail on every call.
//   failing  the procedure that fails: update, render, message or active
//   kind     how it fails: throw (an exception), access (a write through a
//            null pointer) or divide (an integer division by zero)
// The loop ends once kFrames frames and updates have run; when the
// activation procedure fails, once the window was activated as well (or
// 5 s went by).
#ifndef BRIMEL_TESTS_SUPPORT_FAILING_PROGRAM_H
#define BRIMEL_TESTS_SUPPORT_FAILING_PROGRAM_H

#include <cstdint>
#include <stdexcept>
#include <string>

#include "brimel.h"

namespace failing_program {

constexpr int kFrames = 5;
inline int frames = 0;
inline int updates = 0;
inline int32_t start = 0;
inline std::string failing;
inline std::string kind = "throw";

// Faults on purpose: the undefined-behaviour checks stay out of the way.
__attribute__((no_sanitize("undefined"))) inline void Fail() {
  if (kind == "access") {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
  } else if (kind == "divide") {
    volatile int one = 1;
    volatile int zero = 0;
    volatile int result = one / zero;
    (void)result;
  }
  throw std::runtime_error("procedure failed");
}

inline bool Done() {
  if (frames < kFrames || updates < kFrames) return false;
  if (failing == "active" && gWnd->Handle() && !gWnd->Active()) return gEng->GetTime() - start > 5000;
  return true;
}

inline void OnUpdate() {
  ++updates;
  if (failing == "update") Fail();
  if (failing == "render" && Done()) gEng->Quit();
}

inline void OnRender() {
  ++frames;
  if (failing == "render") Fail();
  gOGL->Clear(true, true, false);
  if (Done()) gEng->Quit();
}

inline void OnMessage(uint32_t, uint32_t, int32_t) {
  if (failing == "message") Fail();
}

inline void OnActive(bool) {
  if (failing == "active") Fail();
}

// Sets the four procedures and runs the main loop (at 100 updates a second)
// until it ends.
inline void RunLoop() {
  gEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&OnUpdate));
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&OnRender));
  gEng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&OnMessage));
  gEng->SetProc(PROC_ACTIVE, reinterpret_cast<void*>(&OnActive));
  start = gEng->GetTime();
  gEng->MainLoop(100);
}

// A shader pair that draws red, in the engine's file format.
constexpr char kRedShader[] =
    "[VP]\r\nvoid main() { gl_Position = ftransform(); }\r\n"
    "[FP]\r\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\r\n";

}  // namespace failing_program

#endif  // BRIMEL_TESTS_SUPPORT_FAILING_PROGRAM_H
