// Vertex buffers drawn by a real GL context, with and without buffer objects.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gl_support.h"
#include "graphics/glext.h"
#include "graphics/vbo.h"
#include "support/testing.h"

namespace {

using testing_support::ReadFile;
using testing_support::ReadLogMessages;
using testing_support::WriteFile;

// A square from (100,100) to (300,300) as two triangles sharing vertices 0
// and 2. Flat shading takes each triangle's colour from its last vertex:
// triangle (0,1,2) is red, triangle (2,3,0) green.
const uint32_t kIndices[6] = {0, 1, 2, 2, 3, 0};
const float kPositions[12] = {100, 100, 0, 300, 100, 0, 300, 300, 0, 100, 300, 0};
const uint8_t kColors[16] = {0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255};
const float kNormals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};

constexpr int kRedX = 250, kRedY = 150;    // inside triangle (0,1,2)
constexpr int kGreenX = 150, kGreenY = 250;  // inside triangle (2,3,0)
const RGB kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlack{0, 0, 0}, kBlue{0, 0, 255};

int32_t BuildSquare(IVBO* vbo) {
  vbo->Add(VBO_INDEX, 3, kIndices);
  vbo->Add(VBO_COLOR, 4, kColors);
  vbo->Add(VBO_VERTEX, 4, kPositions);
  vbo->Add(VBO_NORMAL, 4, kNormals);
  vbo->Add(VBO_INDEX, 3, kIndices + 3);
  return vbo->Compile();
}

// Runs one engine in this process: draws the square whole, then shifted
// right by 320 pixels with the index offset 3, and returns the frame.
std::vector<uint8_t> DrawScene(bool* buffers) {
  IEng* eng = GetEngine("log.txt");
  IWnd* wnd = eng->Wnd();
  IVBO* vbo = eng->VBO();
  std::vector<uint8_t> frame;
  if (StartGL(wnd)) {
    *buffers = GLExtensions.HasVertexBufferObject;
    glShadeModel(GL_FLAT);
    int32_t a = BuildSquare(vbo);
    int32_t b = BuildSquare(vbo);
    vbo->Render(a, GL_TRIANGLES, 0);
    vbo->Offset(b, VBO_INDEX, 3);
    glTranslatef(320, 0, 0);
    vbo->Render(b, GL_TRIANGLES, 0);
    glLoadIdentity();
    frame = ReadRGB(0, 0, wnd->Width(), wnd->Height());
  }
  vbo->Release();
  wnd->Release();
  eng->Release();
  return frame;
}

RGB At(const std::vector<uint8_t>& frame, int x, int y) {
  size_t i = (size_t(y) * 640 + x) * 3;
  return {frame[i], frame[i + 1], frame[i + 2]};
}

TEST(GfxGlVbo, SamePictureWithAndWithoutBufferObjects) {
  testing_support::ScopedWorkDir dir;
  // The extension can only be hidden before the first context of a process,
  // so the run without buffer objects is a child forked before any GL.
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Hidden from the extension check, and below the version that has
    // buffer objects in its core (1.5).
    setenv("GL_ARB_vertex_buffer_object", "0", 1);
    setenv("MESA_GL_VERSION_OVERRIDE", "1.4", 1);
    bool buffers = true;
    std::vector<uint8_t> frame = DrawScene(&buffers);
    WriteFile("child.rgb", std::string(frame.begin(), frame.end()));
    _exit(frame.empty() ? 2 : buffers ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "the child could not open a GL window";
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child still had buffer objects";

  bool buffers = false;
  std::vector<uint8_t> frame = DrawScene(&buffers);
  ASSERT_EQ(frame.size(), size_t(640) * 480 * 3);
  ASSERT_TRUE(buffers);

  // The whole square, then only its second triangle (from the fourth index).
  EXPECT_EQ(At(frame, kRedX, kRedY), kRed);
  EXPECT_EQ(At(frame, kGreenX, kGreenY), kGreen);
  EXPECT_EQ(At(frame, kRedX + 320, kRedY), kBlack);
  EXPECT_EQ(At(frame, kGreenX + 320, kGreenY), kGreen);
  EXPECT_EQ(At(frame, 50, 50), kBlack);

  const std::string other = ReadFile("child.rgb");
  EXPECT_TRUE(other == std::string(frame.begin(), frame.end()))
      << "the frames with and without buffer objects differ";

  std::vector<std::string> lines = ReadLogMessages(dir.Path() + "/log.txt");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "VBuffer : Compile #1\t( 0: 6 1: 4 2: 4 3: 4 )"),
            lines.end());
}

class GfxGl : public ::testing::Test {
 protected:
  void SetUp() override {
    eng_ = GetEngine("log.txt");
    wnd_ = eng_->Wnd();
    vbo_ = eng_->VBO();
    tex_ = eng_->Tex();
    ASSERT_TRUE(StartGL(wnd_));
  }
  void TearDown() override {
    tex_->Release();
    vbo_->Release();
    wnd_->Release();
    eng_->Release();
  }
  testing_support::ScopedWorkDir dir_;
  IEng* eng_ = nullptr;
  IWnd* wnd_ = nullptr;
  IVBO* vbo_ = nullptr;
  ITex* tex_ = nullptr;
};

TEST_F(GfxGl, BufferObjectsHoldTheDataAfterCompile) {
  ASSERT_TRUE(GLExtensions.HasVertexBufferObject);
  int32_t id = BuildSquare(vbo_);
  const TVBOunit* u = Registry.VBO->Unit(id);
  ASSERT_NE(u, nullptr);
  EXPECT_NE(u->IndexBuffer, 0u);
  EXPECT_NE(u->VertexBuffer, 0u);
  EXPECT_EQ(u->IndexData, nullptr);
  EXPECT_EQ(u->VertexData, nullptr);
  // Offsets into the vertex buffer: positions, normals, colours.
  EXPECT_EQ(u->Pointers[1], 0u);
  EXPECT_EQ(u->Pointers[2], 4u * 12);
  EXPECT_EQ(u->Pointers[3], 4u * 24);
  vbo_->Free(id);
  EXPECT_EQ(Registry.VBO->Unit(id), nullptr);
}

TEST_F(GfxGl, TextureCoordinatesOnlyForATextureOfTheProgram) {
  // Left texel red, right texel blue. The mesh asks for the left one; the
  // current texture coordinate outside the mesh points at the right one, so
  // blue means the mesh's coordinates were not passed.
  const uint8_t texels[6] = {255, 0, 0, 0, 0, 255};
  uint32_t id = tex_->Create("two", 3, GL_RGB, 2, 1, texels, true, false, 0);
  ASSERT_NE(id, 0u);
  const float uv[8] = {0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f};
  vbo_->Add(VBO_INDEX, 6, kIndices);
  vbo_->Add(VBO_VERTEX, 4, kPositions);
  vbo_->Add(VBO_TEXCOORD0, 4, uv);
  int32_t mesh = vbo_->Compile();
  ASSERT_GE(mesh, 0);

  auto draw = [&] {
    glColor4f(1, 1, 1, 1);
    glTexCoord2f(0.75f, 0.5f);
    vbo_->Render(mesh, GL_TRIANGLES, 0);
    return PixelAt(kGreenX, kGreenY);
  };
  auto bindBehindTheManager = [&] {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, id);
  };

  // Nothing bound by the manager yet.
  GLExtensions.glActiveTextureARB(GL_TEXTURE0_ARB);
  bindBehindTheManager();
  EXPECT_EQ(draw(), kBlue) << "no texture recorded on stage 0";

  tex_->Enable(id, 0);
  EXPECT_EQ(draw(), kRed) << "the program's texture on stage 0";

  tex_->Disable(0);  // records the default texture
  bindBehindTheManager();
  EXPECT_EQ(draw(), kBlue) << "the default texture recorded on stage 0";
}

TEST_F(GfxGl, StageOneCoordinatesFollowStageOne) {
  const uint8_t texels[6] = {255, 0, 0, 0, 0, 255};
  uint32_t id = tex_->Create("two", 3, GL_RGB, 2, 1, texels, true, false, 0);
  const float uv[8] = {0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f};
  vbo_->Add(VBO_INDEX, 6, kIndices);
  vbo_->Add(VBO_VERTEX, 4, kPositions);
  vbo_->Add(VBO_TEXCOORD1, 4, uv);
  int32_t mesh = vbo_->Compile();
  ASSERT_GE(mesh, 0);
  auto draw = [&] {
    glColor4f(1, 1, 1, 1);
    glMultiTexCoord2f(GL_TEXTURE1, 0.75f, 0.5f);
    vbo_->Render(mesh, GL_TRIANGLES, 0);
    return PixelAt(kGreenX, kGreenY);
  };
  tex_->Disable(0);
  tex_->Enable(id, 1);
  EXPECT_EQ(draw(), kRed) << "the program's texture on stage 1";
  tex_->Disable(1);
  GLExtensions.glActiveTextureARB(GL_TEXTURE1_ARB);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, id);
  EXPECT_EQ(draw(), kBlue) << "the default texture recorded on stage 1";
}

TEST_F(GfxGl, RenderIgnoresUnknownAndUnfinishedBuffers) {
  glColor3f(1, 1, 1);
  vbo_->Render(0, GL_TRIANGLES, 0);  // no buffer at all
  vbo_->Add(VBO_INDEX, 6, kIndices);
  vbo_->Add(VBO_VERTEX, 4, kPositions);
  vbo_->Render(0, GL_TRIANGLES, 0);  // still being filled
  EXPECT_EQ(PixelAt(kRedX, kRedY), kBlack);
  ASSERT_EQ(vbo_->Compile(), 0);
  vbo_->Render(0, GL_TRIANGLES, 3);  // an explicit count: the first triangle only
  EXPECT_EQ(PixelAt(kRedX, kRedY), (RGB{255, 255, 255}));
  EXPECT_EQ(PixelAt(kGreenX, kGreenY), kBlack);
  // Client state is undone after the draw.
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  GLint bound = -1;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
  EXPECT_EQ(bound, 0);
}

}  // namespace
