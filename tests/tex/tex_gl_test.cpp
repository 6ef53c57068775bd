// The texture manager on a real rendering context (Xvfb + Mesa).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/com.h"
#include "gl_engine.h"
#include "graphics/glext.h"
#include "graphics/tex.h"
#include "support/testing.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An uncompressed, top-row-first TGA of w x h pixels of the given depth;
// pixel i has every byte equal to seed + i (alpha included).
std::string Tga(int w, int h, int depth, int seed = 1) {
  // The size fields get their low byte only and the high bytes stay 0, so each side must be at
  // most 255. The result is 18 header bytes plus w * h * depth / 8: Tga(2, 2, 24) makes 18 + 12 =
  // 30.
  std::string s(18, '\0');
  s[2] = 2;
  s[12] = static_cast<char>(w), s[14] = static_cast<char>(h);
  s[16] = static_cast<char>(depth), s[17] = 0x20;
  // With one value in every byte of a pixel, the expected data reads the same in any channel
  // order: Tga(2, 1, 24, 10) stores 10, 10, 10, 11, 11, 11.
  for (int i = 0; i < w * h; ++i) s.append(static_cast<size_t>(depth / 8), static_cast<char>(seed + i));
  return s;
}

// Leaves the unit it asked about active. The tests rely on that: a glIsEnabled(GL_TEXTURE_2D)
// right after Binding(3) answers for unit 3.
GLint Binding(uint32_t stage) {
  glActiveTexture(GL_TEXTURE0 + stage);
  GLint id = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &id);
  return id;
}

// Reads a parameter of a texture without going through the manager; the
// binding of unit 0 is put back afterwards.
GLint Param(GLuint id, GLenum pname) {
  // Binding(0) also makes unit 0 active, so the two binds below touch that unit alone. Without the
  // second one the manager's record for stage 0 would no longer match GL, and a later Enable could
  // skip a bind that is needed.
  GLint previous = Binding(0), value = 0;
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexParameteriv(GL_TEXTURE_2D, pname, &value);
  glBindTexture(GL_TEXTURE_2D, previous);
  return value;
}

// As Param, but for one mipmap level: its size or its internal format.
GLint Level(GLuint id, GLint level, GLenum pname) {
  GLint previous = Binding(0), value = 0;
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, pname, &value);
  glBindTexture(GL_TEXTURE_2D, previous);
  return value;
}

// Reads level 0. GL writes the whole image whatever the vector's size, so `bytes` must be at least
// width * height * the components of `format`: 2 x 1 in GL_BGR takes 6.
Bytes Pixels(GLuint id, GLenum format, int bytes) {
  GLint previous = Binding(0);
  glBindTexture(GL_TEXTURE_2D, id);
  Bytes out(static_cast<size_t>(bytes));
  // Rows are packed without padding, so the size worked out by the caller holds for any width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
  glBindTexture(GL_TEXTURE_2D, previous);
  return out;
}

// Clears the window's frame red and reads it back until the clear holds: a
// new window's drawable takes its size only after a frame has been
// presented.
bool ClearWindowRed(IOGL* ogl) {
  // Gives up after 100 tries, with 10 ms of sleep after each failed one. On success it returns
  // before any Swap, so the red frame is still there for the caller to copy.
  for (int attempt = 0; attempt < 100; ++attempt) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t px[8 * 8 * 3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 8, 8, GL_RGB, GL_UNSIGNED_BYTE, px);
    bool red = true;
    for (size_t i = 0; i < sizeof px; i += 3) red = red && px[i] == 255 && px[i + 1] == 0;
    if (red) return true;
    ogl->Swap();
    usleep(10000);
  }
  return false;
}

// Looks a texture up by name in the manager's table; null if there is none. Freeing a texture can
// move another entry, so use the pointer at once and look it up again after a change.
const TTexData* Entry(const char* name) {
  for (const TTexData& t : Registry.Tex->Table())
    if (t.Name == name) return &t;
  return nullptr;
}

// Each test gets a new fixture object and so an engine of its own. The table starts without
// entries of earlier tests, and the log can be compared as a whole.
class TexGL : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test uses an engine that did
  // not open.
  void SetUp() override { ASSERT_TRUE(gl.Open()); }
  // The log line for one texture: Line("Loaded #", 5, "a.tga") is "Loaded #5", a tab, then
  // "a.tga".
  std::string Line(const char* what, uint32_t id, const std::string& name) {
    return what + std::to_string(id) + "\t" + name;
  }
  GlEngine gl;
};

// The second Load must find the entry by its name and only raise its count: the id is the same and
// the log still has a single "Loaded" line.
TEST_F(TexGL, SameNameTwiceIsOneTextureWithTwoReferences) {
  testing_support::WriteFile("a.tga", Tga(2, 2, 24));
  const uint32_t id = gl.tex->Load("a.tga", false, false, 0);
  ASSERT_NE(id, 0u);
  EXPECT_NE(id, Registry.Tex->DefaultTexture());
  EXPECT_EQ(gl.tex->Load("a.tga", false, false, 0), id);
  ASSERT_NE(Entry("a.tga"), nullptr);
  EXPECT_EQ(Entry("a.tga")->RefCount, 2);
  EXPECT_EQ(gl.TexLog(), std::vector<std::string>{Line("Loaded #", id, "a.tga")});

  // The count goes from 2 to 1, so the texture stays and nothing is logged. The next Free takes it
  // to 0, which deletes the texture, drops its entry and logs the unload.
  gl.tex->Free(id);
  EXPECT_TRUE(glIsTexture(id));
  EXPECT_EQ(gl.TexLog().size(), 1u);
  gl.tex->Free(id);
  EXPECT_FALSE(glIsTexture(id));
  EXPECT_EQ(Entry("a.tga"), nullptr);
  EXPECT_EQ(gl.TexLog().back(), Line("Unload #", id, "a.tga"));
}

// Every failure hands back the default texture's id, so a caller can draw with the result without
// checking it. The failure shows only in the log.
TEST_F(TexGL, UndecodableImagesGiveTheDefaultTexture) {
  const uint32_t def = Registry.Tex->DefaultTexture();
  ASSERT_NE(def, 0u);
  EXPECT_EQ(gl.tex->Load("missing.png", false, false, 0), def);
  // 25 of the 30 bytes: the header is whole, but only 7 of the 12 pixel bytes are left.
  testing_support::WriteFile("bad.tga", Tga(2, 2, 24).substr(0, 25));
  EXPECT_EQ(gl.tex->Load("bad.tga", false, false, 0), def);
  // Image type 10 is run-length true colour, which the TGA loader is expected to refuse.
  const std::string rle = [] { std::string s = Tga(1, 1, 24); s[2] = 10; return s; }();
  EXPECT_EQ(gl.tex->LoadFromMemory("rle.tga", rle.data(), static_cast<int32_t>(rle.size()), false,
                                   false, 0),
            def);
  EXPECT_EQ(gl.tex->LoadFromMemory("null.bmp", nullptr, 10, false, false, 0), def);
  // A failed load adds no entry, so the default texture never gets a reference count under the
  // name of a bad file.
  EXPECT_TRUE(Registry.Tex->Table().empty());
  EXPECT_EQ(gl.TexLog(),
            (std::vector<std::string>{"Error Loading \"missing.png\"", "Error Loading \"bad.tga\"",
                                      "Error Loading \"rle.tga\"", "Error Loading \"null.bmp\""}));
  // Callers free whatever id a load gave them, the default one included. Freeing it, or 0, must
  // delete nothing and log nothing: the count stays at the four errors above.
  gl.tex->Free(def);
  gl.tex->Free(0);
  EXPECT_TRUE(glIsTexture(def));
  EXPECT_EQ(gl.TexLog().size(), 4u);
}

TEST_F(TexGL, LoadDataDecodesWithoutMakingATexture) {
  testing_support::WriteFile("d.TGA", Tga(3, 1, 32, 7));
  int32_t w = 0, h = 0, bpp = 0;
  void* data = nullptr;
  ASSERT_TRUE(gl.tex->LoadData("d.TGA", w, h, bpp, data));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(bpp, 32);
  ASSERT_NE(data, nullptr);
  // Byte 8 is the first byte of pixel 2, at 4 bytes a pixel, and holds seed + i = 7 + 2 = 9.
  EXPECT_EQ(static_cast<const uint8_t*>(data)[8], 9);
  // FreeData takes the pointer by reference and clears it, which is what makes the second call
  // below harmless.
  gl.tex->FreeData(data);
  EXPECT_EQ(data, nullptr);
  gl.tex->FreeData(data);  // a null pointer is left alone

  const std::string png = testing_support::ReadFile(testing_support::FixturePath("tex/quad.png"));
  ASSERT_TRUE(gl.tex->LoadDataFromMemory("q.png", png.data(), static_cast<int32_t>(png.size()), w,
                                         h, bpp, data));
  EXPECT_EQ(w * h * bpp, 32 * 32 * 32);
  gl.tex->FreeData(data);
  // `data` is null from the FreeData above, and the failing loads from here on must leave it so;
  // that is checked once after the last of them.
  EXPECT_FALSE(gl.tex->LoadData("missing.tga", w, h, bpp, data));
  EXPECT_FALSE(gl.tex->LoadDataFromMemory("x.png", "junk", 4, w, h, bpp, data));
  // 118 bytes that declare 65535 x 65535 pixels are refused from the header,
  // as any undecodable file.
  const std::string huge = testing_support::ReadFile(testing_support::FixturePath("tex/huge.bmp"));
  // The size is passed as a literal 118 further down, so a changed fixture must stop the test
  // here.
  ASSERT_EQ(huge.size(), 118u);
  testing_support::WriteFile("huge.bmp", huge);
  EXPECT_FALSE(gl.tex->LoadData("huge.bmp", w, h, bpp, data));
  EXPECT_FALSE(gl.tex->LoadDataFromMemory("h.bmp", huge.data(), 118, w, h, bpp, data));
  EXPECT_EQ(data, nullptr);
  EXPECT_TRUE(Registry.Tex->Table().empty());
  // Exactly four lines: the loads that succeeded log nothing, since no texture was made.
  EXPECT_EQ(gl.TexLog(), (std::vector<std::string>{
                             "Error Loading \"missing.tga\"", "Error Loading \"x.png\"",
                             "Error Loading \"huge.bmp\"", "Error Loading \"h.bmp\""}));
}

// The name's extension alone picks the decoder, in either case of letters, and the bits per pixel
// it reports pick the internal format: 24 gives GL_RGB8, 32 gives GL_RGBA8.
TEST_F(TexGL, ExtensionChoosesTheDecoderAndBppTheUploadFormat) {
  const std::string tga24 = Tga(2, 1, 24, 10), tga32 = Tga(2, 1, 32, 20);
  const std::string png = testing_support::ReadFile(testing_support::FixturePath("tex/quad.png"));
  auto load = [&](const char* name, const std::string& bytes) {
    return gl.tex->LoadFromMemory(name, bytes.data(), static_cast<int32_t>(bytes.size()), false,
                                  false, 0);
  };
  const uint32_t def = Registry.Tex->DefaultTexture();
  const uint32_t upper = load("pic.TGA", tga24);
  const uint32_t rgba = load("b.tga", tga32);
  const uint32_t picture = load("pic.png", png);
  ASSERT_NE(upper, def);
  ASSERT_NE(rgba, def);
  ASSERT_NE(picture, def);
  // The picture loader does not read TGA, so these two fail there.
  EXPECT_EQ(load("pic", tga24), def);
  EXPECT_EQ(load("pic.bmp", tga24), def);

  struct Want {
    uint32_t id;
    GLint internal;
  };
  for (Want w : {Want{upper, GL_RGB8}, Want{rgba, GL_RGBA8}, Want{picture, GL_RGBA8}})
    EXPECT_EQ(Level(w.id, 0, GL_TEXTURE_INTERNAL_FORMAT), w.internal) << w.id;
  EXPECT_EQ(Pixels(upper, GL_BGR, 6), (Bytes{10, 10, 10, 11, 11, 11}));
  EXPECT_EQ(Pixels(rgba, GL_BGRA, 8), (Bytes{20, 20, 20, 20, 21, 21, 21, 21}));
  Bytes quad = Pixels(picture, GL_BGRA, 32 * 32 * 4);
  // In blue, green, red, alpha order. The picture's bottom left quadrant is blue, so rows uploaded
  // upside down would fail here.
  EXPECT_EQ(Bytes(quad.begin(), quad.begin() + 4), (Bytes{0, 0, 255, 255}));  // red, top left
}

// The two flags before the group are clamping and mipmaps. The loaded texture has both set; the
// created one has mipmaps only, so it repeats.
TEST_F(TexGL, MipmapsAreBuiltFromPixelsOrGivenEmptyStorage) {
  const std::string tga = Tga(4, 2, 24);
  const uint32_t id =
      gl.tex->LoadFromMemory("m.tga", tga.data(), static_cast<int32_t>(tga.size()), true, true, 0);
  ASSERT_NE(id, Registry.Tex->DefaultTexture());
  // 4 x 2 halves to 2 x 1 and then 1 x 1, so level 2 is the last one.
  EXPECT_EQ(Level(id, 2, GL_TEXTURE_WIDTH), 1);
  EXPECT_EQ(Param(id, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(Param(id, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  const uint32_t empty = gl.tex->Create("e", GL_RGBA8, GL_RGBA, 8, 4, nullptr, false, true, 0);
  // 8 x 4, 4 x 2, 2 x 1, 1 x 1: even with no pixels given, storage must exist down to level 3, or
  // the texture would be incomplete for a mipmap filter.
  EXPECT_EQ(Level(empty, 3, GL_TEXTURE_WIDTH), 1);
  EXPECT_EQ(Param(empty, GL_TEXTURE_WRAP_T), GL_REPEAT);
  EXPECT_EQ(gl.TexLog().back(), Line("Create #", empty, "e"));
}

TEST_F(TexGL, EnableBindsOncePerStageAndFallsBackToTheDefault) {
  const uint32_t def = Registry.Tex->DefaultTexture();
  const uint32_t a = gl.tex->Create("a", GL_RGBA8, GL_RGBA, 4, 4, nullptr, false, false, 0);

  gl.tex->Enable(0, 3);
  EXPECT_EQ(Binding(3), static_cast<GLint>(def));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(Registry.Tex->Bound(3), def);
  gl.tex->Enable(a, 17);
  gl.tex->Disable(17);
  EXPECT_EQ(Registry.Tex->Bound(16), 0u);

  // A repeated Enable does not bind again: a texture bound behind the
  // manager's back stays.
  gl.tex->Enable(a, 0);
  EXPECT_EQ(Binding(0), static_cast<GLint>(a));
  glBindTexture(GL_TEXTURE_2D, def);
  gl.tex->Enable(a, 0);
  EXPECT_EQ(Binding(0), static_cast<GLint>(def));
  // Puts back what the manager has on record for stage 0, so that the steps below start with the
  // record and GL in agreement.
  glBindTexture(GL_TEXTURE_2D, a);

  // Making a texture leaves the active unit's binding as it was, so a later
  // Enable of the recorded id is right to skip.
  const uint32_t b = gl.tex->Create("b", GL_RGBA8, GL_RGBA, 4, 4, nullptr, false, false, 0);
  EXPECT_EQ(Binding(0), static_cast<GLint>(a));
  gl.tex->Enable(b, 0);
  EXPECT_EQ(Binding(0), static_cast<GLint>(b));

  // A freed id is forgotten by the stages that had it: drivers hand freed
  // names out again, and the next texture of that name must really be bound.
  // Mesa does not reuse names soon, so the name is made again by hand.
  gl.tex->Free(b);
  // GL itself unbinds a deleted texture, so unit 0 now holds 0. If the manager still had b on
  // record here, the Enable below would skip its bind.
  EXPECT_EQ(Binding(0), 0);
  // The name is made again on unit 5, so unit 0 stays empty and only the manager's Enable can put
  // b there.
  glActiveTexture(GL_TEXTURE5);
  glBindTexture(GL_TEXTURE_2D, b);
  const uint8_t texel[4] = {};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glBindTexture(GL_TEXTURE_2D, 0);
  gl.tex->Enable(b, 0);
  EXPECT_EQ(Binding(0), static_cast<GLint>(b));
  gl.tex->Enable(12345, 0);  // names no texture
  EXPECT_EQ(Binding(0), static_cast<GLint>(def));

  gl.tex->Disable(3);
  // Disable turns texturing off for the stage but keeps the binding. This call also makes unit 3
  // active for the glIsEnabled below.
  EXPECT_EQ(Binding(3), static_cast<GLint>(def));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(Registry.Tex->StageTextured(3));
  gl.tex->Enable(a, 1);
  EXPECT_TRUE(Registry.Tex->StageTextured(1));
}

// Groups are bit masks: MarkGroup marks the entries that share a bit with it, a new request for a
// name clears its mark, and FreeMarked deletes those still marked. Group 3 (2 | 1) shares bit 1
// with 2 and goes; groups 1 and 0 do not.
TEST_F(TexGL, MarkAndSweepDeletesExactlyTheUnrequestedTexturesOfTheGroup) {
  auto make = [&](const char* name, int32_t group) {
    return gl.tex->Create(name, GL_RGBA8, GL_RGBA, 2, 2, nullptr, false, false, group);
  };
  const uint32_t g2a = make("g2a", 2), g2b = make("g2b", 2), g1 = make("g1", 1);
  const uint32_t g2c = make("g2c", 2 | 1), g0 = make("g0", 0);
  const uint32_t top = make("top", static_cast<int32_t>(0x80000000u));

  gl.tex->MarkGroup(2);
  EXPECT_EQ(make("g2b", 2), g2b);  // asked for again: kept, one reference
  gl.tex->FreeMarked(2);

  for (uint32_t gone : {g2a, g2c}) EXPECT_FALSE(glIsTexture(gone)) << gone;
  for (uint32_t kept : {g2b, g1, g0, top}) EXPECT_TRUE(glIsTexture(kept)) << kept;
  // The request after the mark replaces the old reference instead of adding to it; a count of 2
  // would outlive its owner's one Free.
  EXPECT_EQ(Entry("g2b")->RefCount, 1);
  EXPECT_EQ(Entry("g1")->RefCount, 1);
  std::vector<std::string> log = gl.TexLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), Line("Unload #", g2a, "g2a")), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), Line("Unload #", g2c, "g2c")), 1);
  // Six "Create" lines and two "Unload" lines; asking for g2b again logs nothing.
  EXPECT_EQ(log.size(), 6u + 2u);

  // Bit 31 alone selects nothing.
  gl.tex->MarkGroup(static_cast<int32_t>(0x80000000u));
  gl.tex->FreeMarked(static_cast<int32_t>(0x80000000u));
  EXPECT_TRUE(glIsTexture(top));

  // Freeing an entry in the middle moves the last one into its place.
  std::vector<std::string> before;
  for (const TTexData& t : Registry.Tex->Table()) before.push_back(t.Name);
  // From g2a, g2b, g1, g2c, g0, top: freeing g2a moves top into slot 0, then freeing g2c moves g0
  // into slot 3. A sweep must therefore look at a slot again after freeing it.
  ASSERT_EQ(before, (std::vector<std::string>{"top", "g2b", "g1", "g0"}));
  gl.tex->Free(g2b);
  std::vector<std::string> after;
  for (const TTexData& t : Registry.Tex->Table()) after.push_back(t.Name);
  EXPECT_EQ(after, (std::vector<std::string>{"top", "g0", "g1"}));
}

TEST_F(TexGL, FilterSetsWhatItsTableSays) {
  const uint32_t flat = gl.tex->Create("flat", GL_RGBA8, GL_RGBA, 4, 4, nullptr, false, false, 1);
  const uint32_t mip = gl.tex->Create("mip", GL_RGBA8, GL_RGBA, 4, 4, nullptr, false, true, 1);
  const GLint maxAniso = GLExtensions.MaxAnisotropy;
  // With a limit of 1, mode 3 could not be told from mode 2.
  ASSERT_GT(maxAniso, 1);
  struct Case {
    uint32_t mode;
    GLint flatMin, flatMag, mipMin, mipMag, aniso;
  };
  // The order matters: mode 1 right after mode 3 shows that anisotropy is set back to 1, and mode
  // 0 comes again after the linear modes. Mode 7, which is outside the table, acts as mode 0.
  for (Case c : {Case{0, GL_NEAREST, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, 1},
                 Case{3, GL_LINEAR, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, maxAniso},
                 Case{1, GL_LINEAR, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, 1},
                 Case{2, GL_LINEAR, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 1},
                 Case{0, GL_NEAREST, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, 1},
                 Case{7, GL_NEAREST, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, 1}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    // Group -1 has every bit set, so it selects both textures, which are in group 1.
    gl.tex->Filter(c.mode, -1);
    EXPECT_EQ(Param(flat, GL_TEXTURE_MIN_FILTER), c.flatMin);
    EXPECT_EQ(Param(flat, GL_TEXTURE_MAG_FILTER), c.flatMag);
    EXPECT_EQ(Param(flat, GL_TEXTURE_MAX_ANISOTROPY_EXT), 1);
    EXPECT_EQ(Param(mip, GL_TEXTURE_MIN_FILTER), c.mipMin);
    EXPECT_EQ(Param(mip, GL_TEXTURE_MAG_FILTER), c.mipMag);
    EXPECT_EQ(Param(mip, GL_TEXTURE_MAX_ANISOTROPY_EXT), c.aniso);
    // Stage 0 ends with the last selected texture bound and enabled.
    EXPECT_EQ(Binding(0), static_cast<GLint>(mip));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  }
  // A group that selects nothing leaves the textures alone.
  gl.tex->Filter(1, 4);
  // The last mode above left GL_NEAREST; mode 1 would have made it GL_LINEAR had group 4 matched
  // group 1.
  EXPECT_EQ(Param(flat, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
}

TEST_F(TexGL, RendersIntoATextureAndCopiesTheFrame) {
  ASSERT_TRUE(gl.tex->RenderInit(16));
  const uint32_t target = gl.tex->Create("rt", GL_RGBA8, GL_RGBA, 16, 16, nullptr, true, false, 0);
  gl.tex->RenderBegin(target, 1);
  GLint fb = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fb);
  EXPECT_NE(fb, 0);
  glViewport(0, 0, 16, 16);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.tex->RenderEnd();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fb);
  EXPECT_EQ(fb, 0);
  // Read only after RenderEnd: the texture is then no longer the target being drawn to.
  Bytes green = Pixels(target, GL_RGBA, 16 * 16 * 4);
  for (size_t i = 0; i < green.size(); i += 4)
    ASSERT_EQ(Bytes(green.begin() + i, green.begin() + i + 4), (Bytes{0, 255, 0, 255})) << i;

  // An attachment the frame buffer cannot take leaves rendering on the window.
  gl.tex->RenderBegin(target, 2);  // a colour texture as the depth buffer
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fb);
  EXPECT_EQ(fb, 0);

  // The window's frame, cleared red, copied into a texture.
  const uint32_t copy = gl.tex->Create("copy", GL_RGB8, GL_RGB, 8, 8, nullptr, true, false, 0);
  // Clears whatever frame buffer is bound, so it depends on the failed RenderBegin having left the
  // window's, 0, in place.
  ASSERT_TRUE(ClearWindowRed(gl.ogl));
  gl.tex->CopyFrame(copy, 0, 0, 8, 8, GL_RGB8, 0);
  Bytes red = Pixels(copy, GL_RGB, 8 * 8 * 3);
  // The first and last texels are opposite corners, so a copy that is shifted or too small shows
  // up.
  EXPECT_EQ(Bytes(red.begin(), red.begin() + 3), (Bytes{255, 0, 0}));
  EXPECT_EQ(Bytes(red.end() - 3, red.end()), (Bytes{255, 0, 0}));
  EXPECT_EQ(Binding(0), static_cast<GLint>(copy));

  EXPECT_FALSE(gl.tex->RenderInit(0));
}

TEST_F(TexGL, ShutdownUnloadsWhatIsLeft) {
  std::vector<uint32_t> ids;
  for (const char* name : {"x", "y", "z"})
    ids.push_back(gl.tex->Create(name, GL_RGBA8, GL_RGBA, 2, 2, nullptr, false, false, 0));
  // Shutdown must unload y once in spite of its two references: a count above 1 neither keeps the
  // texture nor adds a second line.
  gl.tex->Create("y", GL_RGBA8, GL_RGBA, 2, 2, nullptr, false, false, 0);  // a second reference
  gl.Shutdown();
  std::vector<std::string> log = gl.TexLog();
  ASSERT_GE(log.size(), 3u);
  // The "Create" lines come first, so only the last three are compared. They are sorted because
  // the order of unloading is not part of the check.
  std::vector<std::string> unloads(log.end() - 3, log.end());
  std::sort(unloads.begin(), unloads.end());
  EXPECT_EQ(unloads, (std::vector<std::string>{Line("Unload #", ids[0], "x"),
                                               Line("Unload #", ids[1], "y"),
                                               Line("Unload #", ids[2], "z")}));
}

}  // namespace
