#include "gl_engine.h"

namespace {

template <class I>
void ReleaseHandle(I*& handle) {
  if (handle) handle->Release();
  handle = nullptr;
}

}  // namespace

GlEngine::GlEngine() {
  logPath_ = dir_.Path() + "/log.txt";
  eng = GetEngine("log.txt");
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

// The context set-up makes the default font, whose atlas lives in the texture
// table; it is freed here so that every test starts from an empty table.
bool GlEngine::Open() {
  if (!wnd->Create("Brimel textures", false)) return false;
  ogl->FontFree(0);
  return true;
}

void GlEngine::Shutdown() {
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

std::vector<std::string> GlEngine::Log() const {
  return testing_support::ReadLogMessages(logPath_);
}

std::vector<std::string> GlEngine::TexLog() const {
  std::vector<std::string> out;
  for (const std::string& line : Log())
    if (line.rfind("Texture : ", 0) == 0 && line.find("\t*Font_") == std::string::npos)
      out.push_back(line.substr(10));
  return out;
}
