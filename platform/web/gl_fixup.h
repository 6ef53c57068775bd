// The GL fix-up layer of the browser backend.
//
// The engine and the programs built on it call desktop OpenGL 1.x/2.x
// directly. In the browser those calls land in Emscripten's legacy GL
// emulation (-sLEGACY_GL_EMULATION=1) on a WebGL context, which leaves out
// or gets wrong a number of things they rely on. gl_fixup.cpp defines those
// GL functions itself (a C definition wins over the JS library's import), so
// the engine's units and user programs get the fixed versions simply by
// linking the engine:
//
//  - immediate mode (glBegin/glEnd and every glVertex, glTexCoord, glColor,
//    glNormal, glMultiTexCoord and glRect variant), with the current colour,
//    normal and texture coordinates kept as desktop GL keeps them;
//  - display lists (glGenLists, glNewList, glEndList, glCallList,
//    glCallLists, glListBase, glDeleteLists, glIsList);
//  - glPushAttrib/glPopAttrib;
//  - texture uploads in BGR/BGRA, with legacy or sized internal formats
//    (1-4, GL_RGB8, GL_LUMINANCE8, ...), gluBuild2DMipmaps, gluScaleImage,
//    GL_GENERATE_MIPMAP, and non-power-of-two textures on WebGL 1;
//  - glReadPixels in formats other than GL_RGBA (GL_BGR_EXT screenshots);
//  - programs linked with only a fragment (or only a vertex) shader, desktop
//    GLSL with a #version line, glGetAttachedObjectsARB, glGetHandleARB;
//  - vertex arrays in any layout (glDrawArrays, glDrawElements,
//    glDrawRangeElements): arrays in separate blocks of one buffer object,
//    as the engine's vertex buffers have them, or apart in client memory;
//    each array read from the buffer bound when its pointer was set; 8- and
//    32-bit indices, also in a buffer while the vertices are in client
//    memory; GL_QUADS by index, quad strips and polygons; GL_DOUBLE arrays;
//    draws larger than the emulation's buffer; and begin/end blocks while
//    an array buffer is bound;
//  - glMapBufferARB, glUnmapBufferARB and glGetBufferSubDataARB, on WebGL 1
//    from the copy of each buffer's contents the layer keeps;
//  - glHint with desktop-only targets, the GL_EXTENSIONS string, glGet of
//    the current colour, normal and texture coordinates, and renderbuffer
//    formats WebGL lacks.
//
// The declarations of these functions are Emscripten's own: <GL/gl.h> and
// <GL/glu.h> declare every GL 1.x and GLU one, <GL/glext.h> the later ones
// under GL_GLEXT_PROTOTYPES. This header adds only the two calls below for
// the backend. All GL calls are expected on the thread that owns the
// context, and one context at a time.
#ifndef BRIMEL_PLATFORM_WEB_GL_FIXUP_H
#define BRIMEL_PLATFORM_WEB_GL_FIXUP_H

namespace plat::web {

// Call once after a WebGL context has been created and made current. It
// starts the emulation's immediate mode for that context (the emulation does
// so by itself only for contexts made through Browser.createContext, as SDL
// and GLUT do; a context made with emscripten_webgl_create_context would
// otherwise crash at the first glEnable(GL_TEXTURE_2D)), notes whether the
// context is WebGL 1 or 2, and clears the layer's per-context state (display
// lists, texture records, attribute stack). Repeated calls for the same
// context do no harm. False when no context is current.
bool FixupContextCurrent();

// The layer's own implementation of a GL entry point, by name, or null when
// the layer has none and the name should be looked up as usual
// (emscripten_GetProcAddress). ARB, EXT and OES suffixed names are
// understood, including the ARB shader-object names (glCreateShaderObjectARB,
// glAttachObjectARB, ...). The backend's GetProcAddress asks this first, so
// that entry points taken by address reach the same fixes as direct calls.
const void* FixupProcAddress(const char* name);

}  // namespace plat::web

#endif  // BRIMEL_PLATFORM_WEB_GL_FIXUP_H
