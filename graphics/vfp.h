// TVFP: shader programs.
#ifndef BRIMEL_GRAPHICS_VFP_H
#define BRIMEL_GRAPHICS_VFP_H

#include <string>
#include <string_view>
#include <vector>

#include "core/com.h"
#include "core/sys_main.h"

// One section of a shader text, as the section loader admits it.
struct TShaderSection {
  bool Vertex;         // true: vertex shader, false: fragment shader
  std::string Name;    // text between "[VP " / "[FP " and the first ']'
  std::string Source;  // admitted lines joined by CR LF; never empty
};

// Splits a shader text into the sections that have admitted source, in text
// order. Lines end at CR LF; a line starting "[VP" or "[FP" opens a section;
// lines before the first header form a vertex section with the empty name. A
// line is admitted when name is null or equals the section's name.
std::vector<TShaderSection> SplitShaderSections(std::string_view text, const char* name);

class TVFP final : public TInterface<IVFP> {
 public:
  TVFP();
  ~TVFP() override;

  void Clear() override;
  bool Add(const char* fileName, const char* name) override;
  bool AddFromMemory(const void* data, int32_t size, const char* name) override;
  uint32_t Compile() override;
  void Free(uint32_t program) override;
  int32_t AttribLoc(uint32_t program, const char* name) override;
  int32_t UniformLoc(uint32_t program, const char* name) override;
  void Attrib1f(int32_t index, float x) override;
  void Attrib2f(int32_t index, float x, float y) override;
  void Attrib3f(int32_t index, float x, float y, float z) override;
  void Uniform1f(int32_t location, float x) override;
  void Uniform2f(int32_t location, float x, float y) override;
  void Uniform3f(int32_t location, float x, float y, float z) override;
  void Uniform1i(int32_t location, int32_t value) override;
  void Enable(uint32_t program) override;
  void Disable() override;

  void Log(std::string_view text);

 private:
  // Reads a shader text from the stream and compiles its sections into the
  // program under construction.
  bool LoadSections(TStream& stream, const char* name);
  // Compiles one section and attaches it; logs and returns false on failure.
  bool AddSection(const TShaderSection& section);

  uint32_t program_ = 0;  // the program under construction; 0 when none
};

#endif  // BRIMEL_GRAPHICS_VFP_H
