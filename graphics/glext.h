// GLExtensions: the extension groups the engine uses, their presence flags and
// entry points. Filled once by TOGL.ReadExtensions, never cleared. A group is
// present only when the context really supports it (its extensions are listed
// or the core version includes it) and every one of its entry points
// resolves. Where only the core version has a group, its entries are the core
// functions of the same meaning, so callers use one set of names either way.
#ifndef BRIMEL_GRAPHICS_GLEXT_H
#define BRIMEL_GRAPHICS_GLEXT_H

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <functional>

// The extension groups, in the order they are read.
enum class TGLGroup { Multitexture, FramebufferObject, ShadingLanguage, VertexBufferObject };

// Where a group's entry points come from: the names of its extensions, the
// names of the core version that took them in, or nowhere (missing).
enum class TGLGroupSource { None, Extension, Core };

// The version at the start of a GL_VERSION string as major * 100 + minor
// ("4.5 (Compatibility Profile) Mesa 22.3.6" is 405); 0 when unreadable.
int32_t GLVersionNumber(const char* version);

// The source of a group for a context of that version number whose
// extension list answers `listed`. The extensions win when every one is
// listed (their entries are what the driver advertises); otherwise the core
// version serves when it includes the group: multitexture from 1.3, buffer
// objects from 1.5, the shading language from 2.0, frame buffer objects from
// 3.0.
TGLGroupSource GLGroupSource(TGLGroup group, int32_t version,
                             const std::function<bool(const char*)>& listed);

struct TGLExtensions {
  bool HasSwapControl;
  bool HasMultitexture;
  bool HasFramebufferObject;
  bool HasShadingLanguage;
  bool HasVertexBufferObject;
  int32_t MaxAnisotropy;

  // Swap control (the platform's swap-interval set and query).
  int (*SwapIntervalEXT)(int interval);
  int (*GetSwapIntervalEXT)();

  // GL_ARB_multitexture
  PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
  PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB;

  // GL_EXT_framebuffer_object
  PFNGLGENRENDERBUFFERSEXTPROC glGenRenderbuffersEXT;
  PFNGLDELETERENDERBUFFERSEXTPROC glDeleteRenderbuffersEXT;
  PFNGLBINDRENDERBUFFEREXTPROC glBindRenderbufferEXT;
  PFNGLRENDERBUFFERSTORAGEEXTPROC glRenderbufferStorageEXT;
  PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT;
  PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT;
  PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT;
  PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT;
  PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbufferEXT;
  PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT;

  // GL_ARB_shader_objects / GL_ARB_vertex_shader (the shading language group)
  PFNGLDELETEOBJECTARBPROC glDeleteObjectARB;
  PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB;
  PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB;
  PFNGLSHADERSOURCEARBPROC glShaderSourceARB;
  PFNGLATTACHOBJECTARBPROC glAttachObjectARB;
  PFNGLLINKPROGRAMARBPROC glLinkProgramARB;
  PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB;
  PFNGLCOMPILESHADERARBPROC glCompileShaderARB;
  PFNGLGETOBJECTPARAMETERIVARBPROC glGetObjectParameterivARB;
  PFNGLGETATTRIBLOCATIONARBPROC glGetAttribLocationARB;
  PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocationARB;
  PFNGLVERTEXATTRIB1FARBPROC glVertexAttrib1fARB;
  PFNGLVERTEXATTRIB2FARBPROC glVertexAttrib2fARB;
  PFNGLVERTEXATTRIB3FARBPROC glVertexAttrib3fARB;
  PFNGLUNIFORM1FARBPROC glUniform1fARB;
  PFNGLUNIFORM2FARBPROC glUniform2fARB;
  PFNGLUNIFORM3FARBPROC glUniform3fARB;
  PFNGLUNIFORM1IARBPROC glUniform1iARB;

  // GL_ARB_vertex_buffer_object
  PFNGLBINDBUFFERARBPROC glBindBufferARB;
  PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB;
  PFNGLGENBUFFERSARBPROC glGenBuffersARB;
  PFNGLBUFFERDATAARBPROC glBufferDataARB;
  PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB;
};

extern TGLExtensions GLExtensions;

#endif  // BRIMEL_GRAPHICS_GLEXT_H
