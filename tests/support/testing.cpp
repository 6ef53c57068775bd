/*
 * Gives tests exact file bytes, log lines and a private working folder. ReadLogMessages builds on
 * ReadLines, which builds on ReadFile, so an unreadable log comes out as an empty list, not an
 * error.
 */
#include "support/testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testing_support {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::string text = ReadFile(path);
  std::vector<std::string> lines;
  size_t start = 0;
  // A final CR LF adds no empty line, blank lines between others are kept, and an unfinished last
  // line still counts.
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> ReadLogMessages(const std::string& path) {
  std::vector<std::string> lines = ReadLines(path);
  for (std::string& line : lines) {
    // "[-----12] " is 10 characters: "] " is found at 8, and erasing 8 + 2 leaves the message.
    if (line.size() >= 10 && line[0] == '[') {
      size_t close = line.find("] ");
      if (close != std::string::npos) line.erase(0, close + 2);
    }
  }
  return lines;
}

ScopedWorkDir::ScopedWorkDir() {
  previous_ = std::filesystem::current_path().string();
  std::random_device random;
  for (int attempt = 0; path_.empty(); ++attempt) {
    if (attempt == 100) throw std::runtime_error("no temporary folder could be made");
    auto candidate = std::filesystem::temp_directory_path() / ("brimel-test-" + std::to_string(random()));
    // create_directory returns false for a folder that already exists, so another random name is
    // tried.
    if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
  }
  std::filesystem::current_path(path_);
}

ScopedWorkDir::~ScopedWorkDir() {
  std::error_code ec;
  // Leaves the folder before removing it, as Windows refuses to delete a current directory; the
  // error code keeps the destructor from throwing.
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string FixturePath(const std::string& name) {
  return std::string(BRIMEL_SOURCE_DIR) + "/tests/fixtures/" + name;
}

}  // namespace testing_support
