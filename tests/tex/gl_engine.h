// A whole engine with its main window and rendering context, for the texture
// manager's GL tests. Handles are taken and released as the entry unit does.
#ifndef BRIMEL_TESTS_TEX_GL_ENGINE_H
#define BRIMEL_TESTS_TEX_GL_ENGINE_H

#include <string>
#include <vector>

#include "brimel.h"
#include "support/testing.h"

class GlEngine {
 public:
  GlEngine();
  ~GlEngine() { Shutdown(); }
  GlEngine(const GlEngine&) = delete;
  GlEngine& operator=(const GlEngine&) = delete;

  // Creates the main window and its context; false when that failed.
  bool Open();
  // Releases every handle in the entry unit's order (idempotent).
  void Shutdown();
  // Log lines without their time stamps.
  std::vector<std::string> Log() const;
  // Log lines of the texture manager only, without the tag.
  std::vector<std::string> TexLog() const;

  IEng* eng = nullptr;
  ILog* log = nullptr;
  IWnd* wnd = nullptr;
  IOGL* ogl = nullptr;
  IInp* inp = nullptr;
  IVBO* vbo = nullptr;
  ITex* tex = nullptr;
  IVFP* vfp = nullptr;
  ISnd* snd = nullptr;
  IVec* vec = nullptr;

 private:
  testing_support::ScopedWorkDir dir_;
  std::string logPath_;
};

#endif
