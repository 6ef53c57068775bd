// Small helpers shared by the test suites.
#ifndef BRIMEL_TESTS_SUPPORT_TESTING_H
#define BRIMEL_TESTS_SUPPORT_TESTING_H

#include <string>
#include <vector>

namespace testing_support {

// Whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Lines of a log file split at CR LF (the CR LF itself removed).
std::vector<std::string> ReadLines(const std::string& path);
// The same lines with the "[-----12] " time stamp removed where present.
std::vector<std::string> ReadLogMessages(const std::string& path);

// A fresh temporary folder that becomes the working directory for the life
// of the object; the former working directory comes back afterwards and the
// folder is removed.
class ScopedWorkDir {
 public:
  ScopedWorkDir();
  ~ScopedWorkDir();
  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Folder of the test fixtures in the source tree (tests/fixtures).
std::string FixturePath(const std::string& name);

}  // namespace testing_support

#endif
