/*
 * Keeps a table of OpenGL textures, each with a name, a reference count and a group. Loading and
 * creation first look the name up and share the texture they find; otherwise the pixels are
 * decoded if need be, uploaded and entered in the table. Binding goes through a per-stage record
 * that skips repeated binds, so code that binds a texture directly has to restore it or update the
 * record. Groups can be marked, reloaded and then swept of whatever was not asked for again. A
 * framebuffer object, set up separately, lets a begin/end pair render into a texture.
 */
#include "graphics/tex.h"

#include <GL/glu.h>

#include <cstdlib>
#include <string>

#include "core/log.h"
#include "core/sys_main.h"
#include "graphics/g_bjg.h"
#include "graphics/g_tga.h"
#include "graphics/glext.h"
#include "graphics/ogl.h"

namespace {

// A std::string must not be built from a null pointer, so null becomes the empty name here.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// The parts run together with a tab before the name: "Loaded #", 7 and "a.tga" give "Loaded #7", a
// tab, then "a.tga".
std::string IdLine(const char* what, uint32_t id, std::string_view name) {
  std::string line(what);
  line += std::to_string(id);
  line += '\t';
  line += name;
  return line;
}

std::string ErrorLoading(std::string_view name) {
  std::string line("Error Loading \"");
  line += name;
  line += '"';
  return line;
}

// Every name without this extension, even one with no extension at all, goes to the BJG decoder.
bool IsTga(std::string_view name) { return LowerCase(FileExt(name)) == "tga"; }

// Without the entry point the active unit stays as it is.
void ActiveStage(uint32_t stage) {
  if (GLExtensions.glActiveTextureARB) GLExtensions.glActiveTextureARB(GL_TEXTURE0_ARB + stage);
}

}  // namespace

TTex::TTex() = default;

TTex::~TTex() {
  // Fonts keep their atlases here; they go first, while both of us and the
  // context still live.
  if (Registry.OGL) Registry.OGL->FreeFonts();
  // Free refuses the default id, so the sweep below would never delete this texture; it has to go
  // here.
  if (default_ != 0) glDeleteTextures(1, &default_);
  MarkGroup(-1);
  FreeMarked(-1);
  RenderInit(0);
  // Cleared last, because FontFree reaches the texture manager through this pointer to release
  // each atlas.
  if (Registry.Tex == this) Registry.Tex = nullptr;
}

void TTex::Log(std::string_view text) { LogTagged(TAG_TEXTURE, text); }

// Creates the fallback texture that Enable binds for an unknown id and that the load methods
// return when decoding fails. It is not entered in the table, so it has no reference count and no
// group call touches it.
bool TTex::Init() {
  if (!GLExtensions.HasMultitexture) {
    Log("Fatal Error \"GL_ARB_multitexture\"");
    return false;
  }
  // A white square outline with a white cross inside, on black.
  uint8_t image[16 * 16];
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c)
      image[r * 16 + c] =
          (r == 0 || r == 15 || c == 0 || c == 15 || c == r || c == 15 - r) ? 255 : 0;
  glGenTextures(1, &default_);
  glBindTexture(GL_TEXTURE_2D, default_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, 1, 16, 16, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, image);
  return true;
}

// A hit counts as a new use: it adds a reference and clears the mark. That is what lets a texture
// survive between MarkGroup, which sets its count to 0, and FreeMarked; here the count becomes 1
// again. Returns 0 when the name is not in the table.
uint32_t TTex::Find(std::string_view name) {
  for (TTexData& t : table_) {
    if (t.Name == name) {
      t.Marked = false;
      ++t.RefCount;
      return t.ID;
    }
  }
  return 0;
}

// Does not look for a duplicate name; the callers here run Find first. Null data reserves storage
// without filling it. On return, index is the place of the new entry, which holds only until Free
// reorders the table.
uint32_t TTex::Add(std::string_view name, const void* data, int32_t components, uint32_t format,
                   int32_t width, int32_t height, int32_t group, bool clamp, bool mipmap,
                   size_t& index) {
  TTexData entry;
  entry.Name = std::string(name);
  entry.Width = width;
  entry.Height = height;
  entry.RefCount = 1;
  entry.Group = group;
  entry.MipMap = mipmap;
  table_.push_back(std::move(entry));
  index = table_.size() - 1;

  // The upload borrows the active unit; its former texture is bound again
  // below, so the per-stage record never names a texture that is not there.
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint id = 0;
  glGenTextures(1, &id);
  table_[index].ID = id;
  glBindTexture(GL_TEXTURE_2D, id);
  // Rows are taken as tightly packed. A 24-bit row 3 pixels wide has 9 bytes; with the default
  // alignment of 4, OpenGL would step 12 bytes and skew the image.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const GLfloat wrap = clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // The minifying filter may use mipmaps only if all levels exist; otherwise the texture is
  // incomplete and does not get sampled.
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmap && data) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, components, width, height, format, GL_UNSIGNED_BYTE, data);
  } else if (mipmap) {
    // No pixels to scale down: give every level storage of its own.
    for (int32_t level = 0, w = width, h = height; w > 0 && h > 0; ++level) {
      glTexImage2D(GL_TEXTURE_2D, level, components, w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
      if (w == 1 && h == 1) break;
      // A side that has reached 1 stays there while the other keeps halving, so 8x2 is followed by
      // 4x1, 2x1 and 1x1, where the loop stops.
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, components, width, height, 0, format, GL_UNSIGNED_BYTE, data);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return id;
}

// When the name is already present, its id comes back with one more reference, and the size,
// pixels and other arguments are ignored.
uint32_t TTex::Create(const char* name, int32_t components, uint32_t format, int32_t width,
                      int32_t height, const void* data, bool clamp, bool mipmap, int32_t group) {
  const std::string key = Text(name);
  if (uint32_t id = Find(key)) return id;
  size_t index;
  uint32_t id = Add(key, data, components, format, width, height, group, clamp, mipmap, index);
  Log(IdLine("Create #", id, key));
  return id;
}

namespace {

// Uploads a decoded image through TTex::Add and releases its pixels.
uint32_t Upload(TTex& tex, const std::string& name, int32_t width, int32_t height, int32_t bpp,
                void*& data, bool clamp, bool mipmap, int32_t group) {
  // Any depth other than 24 is uploaded as four bytes per pixel, in blue, green, red, alpha order.
  const bool rgb = bpp == 24;
  size_t index;
  uint32_t id = tex.Add(name, data, rgb ? GL_RGB8 : GL_RGBA8, rgb ? GL_BGR_EXT : GL_BGRA_EXT,
                        width, height, group, clamp, mipmap, index);
  tex.FreeData(data);
  tex.Log(IdLine("Loaded #", id, name));
  return id;
}

}  // namespace

// There are three outcomes: the new or shared id, the default texture when the decoder reports
// failure, and 0 when the guarded work does not complete. A caller may pass the default id to
// Free, which ignores it.
uint32_t TTex::Load(const char* fileName, bool clamp, bool mipmap, int32_t group) {
  const std::string name = Text(fileName);
  if (uint32_t id = Find(name)) return id;
  uint32_t result = default_;
  const bool completed = Guard([&] {
    int32_t width = 0, height = 0, bpp = 0;
    void* data = nullptr;
    const bool ok = IsTga(name) ? LoadTGA(name.c_str(), width, height, bpp, data)
                                : LoadBJG(name.c_str(), width, height, bpp, data);
    if (!ok) {
      Log(ErrorLoading(name));
      return;
    }
    result = Upload(*this, name, width, height, bpp, data, clamp, mipmap, group);
  });
  if (!completed) {
    Log(ErrorLoading(name));
    return 0;
  }
  return result;
}

// Works like Load, but the name serves only as the table key and, by its extension, to choose the
// decoder.
uint32_t TTex::LoadFromMemory(const char* name, const void* mem, int32_t size, bool clamp,
                              bool mipmap, int32_t group) {
  const std::string key = Text(name);
  if (uint32_t id = Find(key)) return id;
  uint32_t result = default_;
  const bool completed = Guard([&] {
    int32_t width = 0, height = 0, bpp = 0;
    void* data = nullptr;
    // LoadDataFromMemory has already logged the failure, so the default id is returned without a
    // second message.
    if (!LoadDataFromMemory(key.c_str(), mem, size, width, height, bpp, data)) return;
    result = Upload(*this, key, width, height, bpp, data, clamp, mipmap, group);
  });
  if (!completed) {
    Log(ErrorLoading(key));
    return 0;
  }
  return result;
}

// Only decodes; nothing is uploaded or entered in the table. On success the caller holds the
// pixels and gives them back through FreeData. An exception from a decoder is turned into a false
// result.
bool TTex::LoadData(const char* fileName, int32_t& width, int32_t& height, int32_t& bpp,
                    void*& data) {
  const std::string name = Text(fileName);
  bool ok = false;
  try {
    ok = IsTga(name) ? LoadTGA(name.c_str(), width, height, bpp, data)
                     : LoadBJG(name.c_str(), width, height, bpp, data);
  } catch (...) {
    ok = false;
  }
  if (!ok) Log(ErrorLoading(name));
  return ok;
}

bool TTex::LoadDataFromMemory(const char* name, const void* mem, int32_t size, int32_t& width,
                              int32_t& height, int32_t& bpp, void*& data) {
  const std::string key = Text(name);
  const bool ok = IsTga(key) ? LoadTGAFromMemory(mem, size, width, height, bpp, data)
                             : LoadBJGFromMemory(mem, size, width, height, bpp, data);
  if (!ok) Log(ErrorLoading(key));
  return ok;
}

// The pixels must come from malloc, as they go back through free. Nulling the caller's pointer
// makes a second call harmless.
void TTex::FreeData(void*& data) {
  if (!data) return;
  std::free(data);
  data = nullptr;
}

// Drops one reference and deletes the texture once none is left. The default texture and ids
// OpenGL does not know are ignored.
void TTex::Free(uint32_t id) {
  if (id == default_ || !glIsTexture(id)) return;
  std::string name;
  for (size_t i = 0; i < table_.size(); ++i) {
    if (table_[i].ID != id) continue;
    // After MarkGroup the count is 0 and becomes -1 here, so a marked texture is deleted on the
    // first call however many users it had.
    if (--table_[i].RefCount > 0) return;
    name = std::move(table_[i].Name);
    // The last entry fills the gap, so the table does not keep its order; the test avoids moving
    // an entry onto itself.
    if (i + 1 != table_.size()) table_[i] = std::move(table_.back());
    table_.pop_back();
    break;
  }
  Log(IdLine("Unload #", id, name));
  glDeleteTextures(1, &id);
  // The name is free for reuse now; a stage that recorded it must bind again.
  for (uint32_t& b : bound_)
    if (b == id) b = 0;
}

// Leaves the given stage active, even when the bind itself is skipped. An id of 0 or one OpenGL
// does not know falls back to the default texture.
void TTex::Enable(uint32_t id, uint32_t stage) {
  if (stage >= kStages) return;
  ActiveStage(stage);
  glEnable(GL_TEXTURE_2D);
  if (id == 0 || !glIsTexture(id)) id = default_;
  if (id != bound_[stage]) {
    glBindTexture(GL_TEXTURE_2D, id);
    bound_[stage] = id;
  }
}

void TTex::Disable(uint32_t stage) {
  if (stage >= kStages) return;
  ActiveStage(stage);
  glBindTexture(GL_TEXTURE_2D, default_);
  bound_[stage] = default_;
  glDisable(GL_TEXTURE_2D);
}

// A mask of -1 selects every group, including group 0, which no other mask can match. Otherwise
// the common bits decide: group 6 is selected by mask 2 (6 & 2 = 2) but not by mask 1 (6 & 1 = 0).
bool TTex::Selected(const TTexData& t, int32_t mask) const {
  if (t.Ungrouped) return false;
  return mask == -1 || static_cast<int32_t>(static_cast<uint32_t>(t.Group) &
                                            static_cast<uint32_t>(mask)) > 0;
}

// Takes the texture out of reach of MarkGroup, FreeMarked and Filter. Free still works on it, so
// its owner has to release it.
void TTex::Ungroup(uint32_t id) {
  for (TTexData& t : table_)
    if (t.ID == id) t.Ungrouped = true;
}

void TTex::MarkGroup(int32_t group) {
  for (TTexData& t : table_) {
    if (!Selected(t, group)) continue;
    t.RefCount = 0;
    t.Marked = true;
  }
}

// Sweeps what MarkGroup marked and Find has not claimed since.
void TTex::FreeMarked(int32_t group) {
  size_t i = 0;
  while (i < table_.size()) {
    if (Selected(table_[i], group) && table_[i].Marked) {
      const size_t before = table_.size();
      Free(table_[i].ID);
      // With A, B, C and A marked, C lands in place 0 and must be tested before moving on. If Free
      // refused the id, the table has not shrunk and the index advances, so the loop still ends.
      if (table_.size() < before) continue;  // the last entry moved into place i
    }
    ++i;
  }
}

// Leaves unit 0 active in either case. Texturing is switched off there if the record holds nothing
// or the default texture; otherwise the recorded texture stays bound and enabled.
void TTex::SettleStage0() {
  if (bound_[0] == default_ || bound_[0] == 0)
    Disable(0);
  else
    Enable(bound_[0], 0);
}

void TTex::Filter(uint32_t mode, int32_t group) {
  for (size_t i = 0; i < table_.size(); ++i) {
    const TTexData& t = table_[i];
    if (!Selected(t, group)) continue;
    Enable(t.ID, 0);
    GLenum minFilter, magFilter;
    // Modes 0 to 2 write this 1 back, which undoes the anisotropy an earlier mode 3 call had set.
    GLint anisotropy = 1;
    switch (mode) {
      case 0:
        minFilter = t.MipMap ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        magFilter = GL_NEAREST;
        break;
      case 1:
        minFilter = t.MipMap ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        magFilter = GL_LINEAR;
        break;
      case 2:
      case 3:
        minFilter = t.MipMap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        magFilter = GL_LINEAR;
        if (mode == 3) anisotropy = GLExtensions.MaxAnisotropy;
        break;
      default:
        // Continues the loop over the table, so an unknown mode leaves the texture's filters
        // unchanged.
        continue;
    }
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(minFilter));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(magFilter));
    if (t.MipMap) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
  }
  SettleStage0();
}

void TTex::CopyFrame(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint32_t format, int32_t level) {
  Enable(id, 0);
  glCopyTexImage2D(GL_TEXTURE_2D, level, format, x, y, width, height, 0);
  SettleStage0();
}

// Releases the old objects first, so it can be called again to change the size. Size 0 only
// releases and returns false, as the destructor uses it. The depth buffer is a square of the given
// size, and a colour texture attached later should match it.
bool TTex::RenderInit(int32_t size) {
  if (!GLExtensions.HasFramebufferObject) return false;
  if (frameBuffer_ != 0) GLExtensions.glDeleteFramebuffersEXT(1, &frameBuffer_);
  if (depthBuffer_ != 0) GLExtensions.glDeleteRenderbuffersEXT(1, &depthBuffer_);
  frameBuffer_ = 0;
  depthBuffer_ = 0;
  if (size == 0) return false;
  renderFlags_ = 0;
  GLExtensions.glGenFramebuffersEXT(1, &frameBuffer_);
  GLExtensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer_);
  GLExtensions.glGenRenderbuffersEXT(1, &depthBuffer_);
  GLExtensions.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthBuffer_);
  GLExtensions.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, size, size);
  GLExtensions.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                            GL_RENDERBUFFER_EXT, depthBuffer_);
  GLExtensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  return true;
}

// Mode 1 attaches the texture as colour, mode 2 as depth. RenderInit must have created the
// framebuffer before this.
void TTex::RenderBegin(uint32_t id, int32_t mode) {
  if (!GLExtensions.HasFramebufferObject) return;
  GLExtensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer_);
  if (mode == 1)
    GLExtensions.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                           GL_TEXTURE_2D, id, 0);
  else if (mode == 2)
    GLExtensions.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                           GL_TEXTURE_2D, id, 0);
  // Modes add up until RenderEnd: 1 followed by 2 gives 3 if the framebuffer stays complete, and
  // both textures are then detached.
  renderFlags_ |= static_cast<uint8_t>(mode);
  if (GLExtensions.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
    // With the flags at 0 and the window's framebuffer bound again, the matching RenderEnd has
    // nothing to undo.
    renderFlags_ = 0;
    GLExtensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  }
}

void TTex::RenderEnd() {
  if (!GLExtensions.HasFramebufferObject) return;
  // The texture is detached while the framebuffer is still bound, since the call acts on the bound
  // one.
  if (renderFlags_ & 1)
    GLExtensions.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                           GL_TEXTURE_2D, 0, 0);
  if (renderFlags_ & 2)
    GLExtensions.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                           GL_TEXTURE_2D, 0, 0);
  if (renderFlags_ != 0) GLExtensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  renderFlags_ = 0;
}
