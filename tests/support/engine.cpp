#include "support/engine.h"

namespace testing_support {

namespace {

template <class I>
void ReleaseHandle(I*& handle) {
  if (handle) handle->Release();
  handle = nullptr;
}

}  // namespace

EngineHandles::EngineHandles(const char* logFileName) {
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

}  // namespace testing_support
