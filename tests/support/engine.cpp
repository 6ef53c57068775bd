/*
 * Takes an engine and its interfaces as raw handles and gives each back once. A failed OpenWindow
 * goes through the same Release, which nulls the members, so the destructor's later call finds
 * nothing left.
 */
#include "support/engine.h"

#include "platform/window.h"
#include "support/testing.h"

namespace testing_support {

namespace {

template <class I>
void ReleaseHandle(I*& handle) {
  if (handle) handle->Release();
  handle = nullptr;
}

}  // namespace

EngineHandles::EngineHandles(const char* logFileName) : logFile_(logFileName ? logFileName : "") {
  eng = GetEngine(logFileName);
  log = eng->Log();
  wnd = eng->Wnd();
  ogl = eng->OGL();
  inp = eng->Inp();
  vbo = eng->VBO();
  tex = eng->Tex();
  vfp = eng->VFP();
  vec = eng->Vec();
  snd = eng->Snd();
}

// The log goes last, after the engine itself.
void EngineHandles::Release() {
  ReleaseHandle(snd);
  ReleaseHandle(vec);
  ReleaseHandle(vfp);
  ReleaseHandle(tex);
  ReleaseHandle(vbo);
  ReleaseHandle(inp);
  ReleaseHandle(ogl);
  ReleaseHandle(wnd);
  ReleaseHandle(eng);
  ReleaseHandle(log);
}

std::string EngineHandles::OpenWindow(const char* caption, bool onTop) {
  if (wnd->Create(caption, onTop)) return {};
  // Read before Release, whose own platform calls could replace the error.
  std::string why = std::string("the window did not open: ") + plat::LastError() + "\n";
  Release();
  return why + "the engine's log:\n" + ReadFile(logFile_);
}

}  // namespace testing_support
