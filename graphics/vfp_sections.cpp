// Splitting of shader texts into sections: plain text work, no GL, so it can
// be exercised on any input without a context.
#include <string>

#include "graphics/vfp.h"

namespace {

std::string_view HeaderName(std::string_view line) {
  // The fourth character separates the tag from the name.
  size_t close = line.find(']');
  if (close == std::string_view::npos || close <= 4) return {};
  return line.substr(4, close - 4);
}

bool IsHeader(std::string_view line) {
  return line.substr(0, 3) == "[VP" || line.substr(0, 3) == "[FP";
}

}  // namespace

std::vector<TShaderSection> SplitShaderSections(std::string_view text, const char* name) {
  std::vector<TShaderSection> sections;
  TShaderSection current{true, {}, {}};
  auto close = [&]() {
    if (!current.Source.empty()) sections.push_back(std::move(current));
  };
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    const bool last = text.empty();
    if (IsHeader(line)) {
      close();
      current = TShaderSection{line[1] == 'V', std::string(HeaderName(line)), {}};
    } else if (!name || current.Name == name) {
      current.Source.append(line);
      if (!last) current.Source.append("\r\n");
    }
  }
  close();
  return sections;
}

