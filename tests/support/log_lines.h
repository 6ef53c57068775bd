// Checks on the lines of a log, as ReadLogMessages gives them.
#ifndef BRIMEL_TESTS_SUPPORT_LOG_LINES_H
#define BRIMEL_TESTS_SUPPORT_LOG_LINES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

// How often `line` stands in the log, whole.
inline size_t Count(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<size_t>(std::count(log.begin(), log.end(), line));
}

inline bool Has(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// The lines of `want` appear in the log in this order (others may lie
// between). A wanted line ending in '*' matches any line it begins.
inline void ExpectInOrder(const std::vector<std::string>& log, const std::vector<std::string>& want) {
  auto at = log.begin();
  for (const std::string& w : want) {
    bool prefix = !w.empty() && w.back() == '*';
    std::string text = prefix ? w.substr(0, w.size() - 1) : w;
    at = std::find_if(at, log.end(), [&](const std::string& line) {
      return prefix ? line.rfind(text, 0) == 0 : line == text;
    });
    ASSERT_NE(at, log.end()) << "missing, or out of order: \"" << w << "\"";
    ++at;
  }
}

}  // namespace testing_support

#endif  // BRIMEL_TESTS_SUPPORT_LOG_LINES_H
