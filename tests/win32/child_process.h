// Runs a helper program of the Windows tests in a process of its own and
// collects what it prints.
#ifndef BRIMEL_TESTS_WIN32_CHILD_PROCESS_H
#define BRIMEL_TESTS_WIN32_CHILD_PROCESS_H

#include <string>

namespace child_process {

// The folder of the running test program (the build folder of the tests and
// their helpers), with a trailing backslash.
std::string ProgramFolder();

struct Output {
  bool exited = false;  // started and ended with exit code 0
  std::string text;     // its standard output
};

// Runs `exe` with `arguments` in `workDir` (the current folder when empty)
// and waits for its end.
Output Run(const std::string& exe, const std::string& arguments, const std::string& workDir = {});

}  // namespace child_process

#endif  // BRIMEL_TESTS_WIN32_CHILD_PROCESS_H
