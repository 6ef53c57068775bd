// A fresh engine per test (each test runs in a process of its own), with its
// log in a temporary working directory.
#ifndef BRIMEL_TESTS_WINDOW_ENGINE_FIXTURE_H
#define BRIMEL_TESTS_WINDOW_ENGINE_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brimel.h"
#include "support/pump.h"
#include "support/testing.h"

using testing_support::PumpUntil;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = GetEngine("log.txt");
    wnd = eng->Wnd();
    ogl = eng->OGL();
    inp = eng->Inp();
  }

  std::vector<std::string> Log() const {
    return testing_support::ReadLogMessages(dir.Path() + "/log.txt");
  }
  bool Logged(const std::string& line) const {
    auto lines = Log();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  long Count(const std::string& line) const {
    auto lines = Log();
    return std::count(lines.begin(), lines.end(), line);
  }
  // Index of the first line equal to `line`, -1 when absent.
  long IndexOf(const std::string& line) const {
    auto lines = Log();
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
  }

  testing_support::ScopedWorkDir dir;
  IEng* eng = nullptr;
  IWnd* wnd = nullptr;
  IOGL* ogl = nullptr;
  IInp* inp = nullptr;
};

#endif
