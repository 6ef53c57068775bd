// A whole engine with its main window and rendering context, for the texture
// manager's GL tests. Handles are taken and released as the entry unit does.
#ifndef BRIMEL_TESTS_TEX_GL_ENGINE_H
#define BRIMEL_TESTS_TEX_GL_ENGINE_H

#include <string>
#include <vector>

#include "brimel.h"
#include "support/testing.h"

#include "support/engine.h"

// The working folder comes first, so the engine starts inside it.
struct GlWorkDir {
  testing_support::ScopedWorkDir dir_;
};

class GlEngine : private GlWorkDir, public testing_support::EngineHandles {
 public:
  GlEngine();

  // Creates the main window and its context; false when that failed.
  bool Open();
  // Releases every handle in the entry unit's order (idempotent).
  void Shutdown() { Release(); }
  // Log lines without their time stamps.
  std::vector<std::string> Log() const;
  // Log lines of the texture manager only, without the tag.
  std::vector<std::string> TexLog() const;

 private:
  std::string logPath_;
};

#endif
