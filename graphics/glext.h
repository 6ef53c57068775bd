// GLExtensions: the extension groups the engine uses, their presence flags and
// entry points. Filled once by TOGL.ReadExtensions, never cleared. A group is
// present only when the context really supports it (its extension is listed
// or the core version includes it) and its probe entry point resolves.
#ifndef BRIMEL_GRAPHICS_GLEXT_H
#define BRIMEL_GRAPHICS_GLEXT_H

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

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
