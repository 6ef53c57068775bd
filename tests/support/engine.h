// The ten handles of a whole engine, taken and released as the entry unit
// does, for tests that run a program's shape without linking the entry unit
// (so the engine starts in the test's own working folder).
#ifndef BRIMEL_TESTS_SUPPORT_ENGINE_H
#define BRIMEL_TESTS_SUPPORT_ENGINE_H

#include <string>

#include "brimel.h"

namespace testing_support {

struct EngineHandles {
  // GetEngine(logFileName), then the getters in the entry unit's order.
  explicit EngineHandles(const char* logFileName = "log.txt");
  ~EngineHandles() { Release(); }
  EngineHandles(const EngineHandles&) = delete;
  EngineHandles& operator=(const EngineHandles&) = delete;

  // Releases every handle in the entry unit's order, so the objects are
  // destroyed in that order; a second call does nothing.
  void Release();

  // Opens the main window (IWnd::Create). When it does not open, the engine
  // is released, so that its log can be read on every system, and the
  // result says why: the platform's last error and the whole log. Empty
  // when the window opened.
  std::string OpenWindow(const char* caption, bool onTop = false);

  IEng* eng = nullptr;
  ILog* log = nullptr;
  IWnd* wnd = nullptr;
  IOGL* ogl = nullptr;
  IInp* inp = nullptr;
  IVBO* vbo = nullptr;
  ITex* tex = nullptr;
  IVFP* vfp = nullptr;
  IVec* vec = nullptr;
  ISnd* snd = nullptr;

 private:
  std::string logFile_;
};

}  // namespace testing_support

#endif
