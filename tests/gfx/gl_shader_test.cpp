// Shader programs on a real GL context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gl_support.h"
#include "graphics/glext.h"
#include "support/testing.h"

namespace {

using testing_support::ReadLogMessages;
using testing_support::WriteFile;

const std::string kVertex = "void main() { gl_Position = ftransform(); }";
const std::string kRed = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";
const std::string kGreen = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";

void Square() {
  glBegin(GL_QUADS);
  glVertex2f(100, 100);
  glVertex2f(300, 100);
  glVertex2f(300, 300);
  glVertex2f(100, 300);
  glEnd();
}

class GfxGlShader : public ::testing::Test {
 protected:
  void SetUp() override {
    eng_ = GetEngine("log.txt");
    wnd_ = eng_->Wnd();
    vfp_ = eng_->VFP();
  }
  void Start() { ASSERT_TRUE(StartGL(wnd_)); }
  void TearDown() override {
    vfp_->Release();
    wnd_->Release();
    eng_->Release();
  }
  bool Add(const std::string& text, const char* name) {
    return vfp_->AddFromMemory(text.data(), int32_t(text.size()), name);
  }
  // Shader lines of the log, tag included, from the point of the last call.
  std::vector<std::string> NewShaderLines() {
    std::vector<std::string> all = ReadLogMessages(dir_.Path() + "/log.txt");
    std::vector<std::string> out;
    for (size_t i = seen_; i < all.size(); ++i)
      if (all[i].rfind("Shader  : ", 0) == 0) out.push_back(all[i]);
    seen_ = all.size();
    return out;
  }
  RGB DrawSquare() {
    glColor3f(0, 0, 1);
    Square();
    return PixelAt(200, 200);
  }

  testing_support::ScopedWorkDir dir_;
  IEng* eng_ = nullptr;
  IWnd* wnd_ = nullptr;
  IVFP* vfp_ = nullptr;
  size_t seen_ = 0;
};

TEST_F(GfxGlShader, ProgramRendersItsColourAndTakesUniforms) {
  Start();
  ASSERT_TRUE(GLExtensions.HasShadingLanguage);
  NewShaderLines();
  const std::string text = "[VP p]\r\n" + kVertex +
                           "\r\n[FP p]\r\nuniform vec3 tint;\r\n"
                           "void main() { gl_FragColor = vec4(tint, 1.0); }\r\n";
  ASSERT_TRUE(Add(text, "p"));
  uint32_t program = vfp_->Compile();
  ASSERT_NE(program, 0u);
  EXPECT_EQ(NewShaderLines(),
            std::vector<std::string>{"Shader  : Compile #" + std::to_string(program)});

  int32_t tint = vfp_->UniformLoc(program, "tint");
  EXPECT_GE(tint, 0);
  EXPECT_EQ(vfp_->UniformLoc(program, "nothing"), -1);
  EXPECT_EQ(vfp_->AttribLoc(program, "nothing"), -1);

  vfp_->Enable(program);
  vfp_->Uniform3f(tint, 0, 1, 0);
  EXPECT_EQ(DrawSquare(), (RGB{0, 255, 0}));
  vfp_->Uniform3f(tint, 1, 0, 1);
  EXPECT_EQ(DrawSquare(), (RGB{255, 0, 255}));
  vfp_->Disable();
  EXPECT_EQ(DrawSquare(), (RGB{0, 0, 255}));  // fixed function again

  vfp_->Free(program);
  EXPECT_EQ(NewShaderLines(),
            std::vector<std::string>{"Shader  : Free #" + std::to_string(program)});
}

TEST_F(GfxGlShader, AttributesReachTheVertexShader) {
  Start();
  const std::string text =
      "[VP]\r\nattribute vec3 shade;\r\nvarying vec3 c;\r\n"
      "void main() { c = shade; gl_Position = ftransform(); }\r\n"
      "[FP]\r\nvarying vec3 c;\r\nvoid main() { gl_FragColor = vec4(c, 1.0); }";
  ASSERT_TRUE(Add(text, nullptr));
  uint32_t program = vfp_->Compile();
  ASSERT_NE(program, 0u);
  int32_t shade = vfp_->AttribLoc(program, "shade");
  ASSERT_GE(shade, 0);
  vfp_->Enable(program);
  vfp_->Attrib3f(shade, 1, 1, 0);
  EXPECT_EQ(DrawSquare(), (RGB{255, 255, 0}));
  vfp_->Disable();
}

TEST_F(GfxGlShader, NamedSectionsAreTheOnlyOnesCompiled) {
  Start();
  // Sections b hold helpers without main: alone they cannot link.
  const std::string text = "[VP a]\r\n" + kVertex + "\r\n[FP a]\r\n" + kRed +
                           "\r\n[VP b]\r\nvec4 helperB() { return vec4(0.0); }\r\n"
                           "[FP b]\r\nfloat helperF() { return 1.0; }\r\n";
  NewShaderLines();
  EXPECT_FALSE(Add(text, "c"));
  EXPECT_TRUE(NewShaderLines().empty());

  ASSERT_TRUE(Add(text, "a"));
  uint32_t a = vfp_->Compile();
  ASSERT_NE(a, 0u);
  vfp_->Enable(a);
  EXPECT_EQ(DrawSquare(), (RGB{255, 0, 0}));
  vfp_->Disable();

  ASSERT_TRUE(Add(text, "b"));
  EXPECT_EQ(vfp_->Compile(), 0u);
  vfp_->Clear();

  // No name: all four sections in one program, which links.
  ASSERT_TRUE(Add(text, nullptr));
  uint32_t all = vfp_->Compile();
  EXPECT_NE(all, 0u);
  vfp_->Enable(all);
  EXPECT_EQ(DrawSquare(), (RGB{255, 0, 0}));
  vfp_->Disable();
}

TEST_F(GfxGlShader, CompileErrorStopsTheText) {
  Start();
  NewShaderLines();
  ASSERT_TRUE(Add("[FP first]\r\n" + kRed, nullptr));
  // A broken fragment section, then one that would make the program fail to
  // link (a second fragment main) if it were read.
  EXPECT_FALSE(Add("[FP broken]\r\nthis is not a shader\r\n[FP second]\r\n" + kGreen, nullptr));
  EXPECT_FALSE(Add("[VP v b]\r\nvoid main( {", nullptr));
  EXPECT_EQ(NewShaderLines(), (std::vector<std::string>{
                                  "Shader  : Can't add fragment shader \"broken\"",
                                  "Shader  : Can't add vertex shader \"v b\"",
                              }));
  uint32_t program = vfp_->Compile();
  ASSERT_NE(program, 0u);  // the first section stayed attached, alone
  vfp_->Enable(program);
  EXPECT_EQ(DrawSquare(), (RGB{255, 0, 0}));
  vfp_->Disable();
}

TEST_F(GfxGlShader, LinkFailureKeepsTheProgramUnderConstruction) {
  Start();
  NewShaderLines();
  EXPECT_EQ(vfp_->Compile(), 0u);  // nothing added
  ASSERT_TRUE(Add("[FP one]\r\n" + kRed, nullptr));
  ASSERT_TRUE(Add("[FP two]\r\n" + kGreen, nullptr));  // a second main
  EXPECT_EQ(vfp_->Compile(), 0u);
  EXPECT_EQ(vfp_->Compile(), 0u);  // the same program, linked again
  EXPECT_EQ(NewShaderLines(), (std::vector<std::string>{"Shader  : Error while compiling",
                                                        "Shader  : Error while compiling",
                                                        "Shader  : Error while compiling"}));
  vfp_->Clear();
  ASSERT_TRUE(Add("[FP two]\r\n" + kGreen, nullptr));
  uint32_t program = vfp_->Compile();
  ASSERT_NE(program, 0u);
  vfp_->Enable(program);
  EXPECT_EQ(DrawSquare(), (RGB{0, 255, 0}));
  vfp_->Disable();
}

TEST_F(GfxGlShader, TextsFromFilesAndTheirEdges) {
  Start();
  // The last line has no CR LF and must be compiled once: twice would be a
  // syntax error.
  WriteFile("last.txt", "[FP]\r\nvoid main()\r\n{ gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }");
  // LF-only: one header line and nothing else.
  WriteFile("lf.txt", "[FP]\n" + kRed + "\n");
  WriteFile("empty.txt", "");
  NewShaderLines();
  EXPECT_TRUE(vfp_->Add("last.txt", nullptr));
  EXPECT_FALSE(vfp_->Add("lf.txt", nullptr));
  EXPECT_FALSE(vfp_->Add("empty.txt", nullptr));
  EXPECT_FALSE(vfp_->Add("missing.txt", nullptr));
  EXPECT_FALSE(vfp_->AddFromMemory(nullptr, 10, nullptr));
  EXPECT_FALSE(vfp_->AddFromMemory("x", -1, nullptr));
  EXPECT_TRUE(NewShaderLines().empty());
  uint32_t program = vfp_->Compile();
  ASSERT_NE(program, 0u);
  vfp_->Enable(program);
  glColor3f(1, 0, 0);
  Square();
  EXPECT_EQ(PixelAt(200, 200), (RGB{0, 0, 255}));
  vfp_->Disable();
}

TEST_F(GfxGlShader, NothingHappensWithoutShadingLanguage) {
  // Must be set before the first context of the process; every test runs in
  // a process of its own.
  // Hidden from the extension check, and below the version that has the
  // shading language in its core (2.0).
  setenv("GL_ARB_shader_objects", "0", 1);
  setenv("MESA_GL_VERSION_OVERRIDE", "1.5", 1);
  Start();
  ASSERT_FALSE(GLExtensions.HasShadingLanguage);
  NewShaderLines();
  EXPECT_FALSE(Add("[FP]\r\n" + kRed, nullptr));
  EXPECT_EQ(vfp_->Compile(), 0u);
  EXPECT_EQ(vfp_->AttribLoc(1, "x"), 0);
  EXPECT_EQ(vfp_->UniformLoc(1, "x"), 0);
  vfp_->Enable(1);
  vfp_->Uniform1f(0, 1);
  vfp_->Free(1);
  vfp_->Clear();
  EXPECT_TRUE(NewShaderLines().empty());
  EXPECT_EQ(DrawSquare(), (RGB{0, 0, 255}));
}

}  // namespace
