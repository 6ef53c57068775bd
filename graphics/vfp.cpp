/*
 * Builds shader programs from texts split into vertex and fragment sections, and passes values to
 * them through the ARB shader extensions. Add and AddFromMemory both feed LoadSections, which
 * compiles each section and attaches it to the program under construction, program_. Compile links
 * that program and hands its id to the caller, who enables it, sets its values and frees it.
 * Without shading language support no OpenGL call is made, and the methods do nothing or return
 * false or 0.
 */
#include "graphics/vfp.h"

#include <string>

#include "core/log.h"
#include "graphics/glext.h"

namespace {

bool Supported() { return GLExtensions.HasShadingLanguage; }

}  // namespace

TVFP::TVFP() = default;

TVFP::~TVFP() {
  // Deletes just the program under construction; those already returned by Compile belong to their
  // callers and are released through Free.
  Clear();
  if (Registry.VFP == this) Registry.VFP = nullptr;
}

void TVFP::Log(std::string_view text) { LogTagged(TAG_SHADER, text); }

void TVFP::Clear() {
  if (!Supported()) return;
  if (program_) GLExtensions.glDeleteObjectARB(program_);
  program_ = 0;
}

bool TVFP::Add(const char* fileName, const char* name) {
  TFileStream stream(fileName ? fileName : "");
  return LoadSections(stream, name);
}

bool TVFP::AddFromMemory(const void* data, int32_t size, const char* name) {
  TMemoryStream stream(data, size);
  return LoadSections(stream, name);
}

bool TVFP::LoadSections(TStream& stream, const char* name) {
  if (!Supported() || !stream.Valid() || stream.Size() <= 0) return false;
  // The program is created by the first text that can be read and kept between calls, so several
  // Add calls can supply sections to the same program.
  if (!program_) {
    program_ = GLExtensions.glCreateProgramObjectARB();
    if (!program_) {
      Log("Error creating shader object");
      return false;
    }
  }
  std::string text(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPos(0);
  int32_t got = stream.Read(text.data(), static_cast<int32_t>(text.size()));
  // A short read cuts the text to the bytes received, so the zero filling never reaches the
  // splitter.
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);

  // Splitting has no side effects, so compiling section by section and
  // stopping at the first failure is the same as compiling while reading.
  bool result = false;
  // On a failure the sections attached before it stay in the program. When no section matches
  // name, the loop does not run and the result is false.
  for (const TShaderSection& section : SplitShaderSections(text, name)) {
    if (!AddSection(section)) return false;
    result = true;
  }
  return result;
}

bool TVFP::AddSection(const TShaderSection& section) {
  GLhandleARB shader = GLExtensions.glCreateShaderObjectARB(
      section.Vertex ? GL_VERTEX_SHADER_ARB : GL_FRAGMENT_SHADER_ARB);
  const GLcharARB* source = section.Source.c_str();
  // A null length array tells OpenGL that the source ends at its zero byte, which c_str provides.
  GLExtensions.glShaderSourceARB(shader, 1, &source, nullptr);
  GLExtensions.glCompileShaderARB(shader);
  GLint status = 0;
  GLExtensions.glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
  if (status != 1) {
    GLExtensions.glDeleteObjectARB(shader);
    Log(std::string("Can't add ") + (section.Vertex ? "vertex" : "fragment") + " shader \"" +
        section.Name + "\"");
    return false;
  }
  GLExtensions.glAttachObjectARB(program_, shader);
  // Flagged now, deleted with the program it belongs to.
  GLExtensions.glDeleteObjectARB(shader);
  return true;
}

uint32_t TVFP::Compile() {
  if (!Supported()) return 0;
  // Starting from 0 lets a call with no program under construction fail the same way as a failed
  // link.
  GLint status = 0;
  if (program_) {
    GLExtensions.glLinkProgramARB(program_);
    GLExtensions.glGetObjectParameterivARB(program_, GL_OBJECT_LINK_STATUS_ARB, &status);
  }
  if (status != 1) {
    // The unlinked program stays under construction.
    Log("Error while compiling");
    return 0;
  }
  uint32_t program = program_;
  Log("Compile #" + std::to_string(program));
  // Ownership passes to the caller here; were program_ kept, Clear or the next Add would act on
  // the finished program.
  program_ = 0;
  return program;
}

void TVFP::Free(uint32_t program) {
  if (!Supported()) return;
  GLExtensions.glDeleteObjectARB(program);
  Log("Free #" + std::to_string(program));
}

int32_t TVFP::AttribLoc(uint32_t program, const char* name) {
  if (!Supported()) return 0;
  return GLExtensions.glGetAttribLocationARB(program, name ? name : "");
}

int32_t TVFP::UniformLoc(uint32_t program, const char* name) {
  if (!Supported()) return 0;
  return GLExtensions.glGetUniformLocationARB(program, name ? name : "");
}

void TVFP::Attrib1f(int32_t index, float x) {
  if (Supported()) GLExtensions.glVertexAttrib1fARB(static_cast<GLuint>(index), x);
}
void TVFP::Attrib2f(int32_t index, float x, float y) {
  if (Supported()) GLExtensions.glVertexAttrib2fARB(static_cast<GLuint>(index), x, y);
}
void TVFP::Attrib3f(int32_t index, float x, float y, float z) {
  if (Supported()) GLExtensions.glVertexAttrib3fARB(static_cast<GLuint>(index), x, y, z);
}
// The Uniform calls write to the program in use, so Enable has to come first. OpenGL ignores
// location -1, its answer for an unknown name.
void TVFP::Uniform1f(int32_t location, float x) {
  if (Supported()) GLExtensions.glUniform1fARB(location, x);
}
void TVFP::Uniform2f(int32_t location, float x, float y) {
  if (Supported()) GLExtensions.glUniform2fARB(location, x, y);
}
void TVFP::Uniform3f(int32_t location, float x, float y, float z) {
  if (Supported()) GLExtensions.glUniform3fARB(location, x, y, z);
}
void TVFP::Uniform1i(int32_t location, int32_t value) {
  if (Supported()) GLExtensions.glUniform1iARB(location, value);
}
void TVFP::Enable(uint32_t program) {
  if (Supported()) GLExtensions.glUseProgramObjectARB(program);
}
// Program 0 returns drawing to the fixed-function pipeline.
void TVFP::Disable() {
  if (Supported()) GLExtensions.glUseProgramObjectARB(0);
}
