// Fuzz target for the shader section splitter. The first input byte chooses
// the name filter: odd means no filter, even takes the name from the bytes up
// to the first zero byte (the rest is the text).
// fuzz-sources: graphics/vfp_sections.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "graphics/vfp.h"

namespace {

bool HasHeaderLine(std::string_view source) {
  while (true) {
    if (source.substr(0, 3) == "[VP" || source.substr(0, 3) == "[FP") return true;
    size_t end = source.find("\r\n");
    if (end == std::string_view::npos) return false;
    source.remove_prefix(end + 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string name;
  const bool filtered = (data[0] & 1) == 0;
  if (filtered) {
    size_t zero = rest.find('\0');
    if (zero == std::string_view::npos) return 0;
    name.assign(rest.substr(0, zero));
    rest.remove_prefix(zero + 1);
  }
  size_t total = 0;
  for (const TShaderSection& s : SplitShaderSections(rest, filtered ? name.c_str() : nullptr)) {
    // Every section carries source, none of it a header line, under a name
    // that is the filter when there is one and never holds the closing ']'.
    if (s.Source.empty() || HasHeaderLine(s.Source)) std::abort();
    if (filtered && s.Name != name) std::abort();
    if (s.Name.find(']') != std::string::npos) std::abort();
    total += s.Source.size();
  }
  // Sources are lines of the text with their own line ends: never more bytes.
  if (total > rest.size()) std::abort();
  return 0;
}
