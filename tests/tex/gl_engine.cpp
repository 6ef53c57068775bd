#include "gl_engine.h"

GlEngine::GlEngine() : logPath_(dir_.Path() + "/log.txt") {}

// The context set-up makes the default font, whose atlas lives in the texture
// table; it is freed here so that every test starts from an empty table.
bool GlEngine::Open() {
  if (!wnd->Create("Brimel textures", false)) return false;
  ogl->FontFree(0);
  return true;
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
