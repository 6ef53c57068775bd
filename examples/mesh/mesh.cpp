// A textured mesh from vertex buffers, drawn with a shader in a 3D projection.
//
// The cube's data reaches IVBO in chunks, in any order and any number of
// pieces; Compile merges them into one buffer drawn with one call. The shader
// text holds two programs as named sections and is read from memory; the
// texture is made from pixels with ITex.Create.
#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brimel.h"
#include "common/example.h"

namespace {

// Sections open with "[VP name]" or "[FP name]"; lines end in CR LF.
const char kShaders[] =
    "[VP mesh]\r\n"
    "varying vec2 uv;\r\n"
    "varying float light;\r\n"
    "void main() {\r\n"
    "  gl_Position = ftransform();\r\n"
    "  uv = gl_MultiTexCoord0.xy;\r\n"
    "  vec3 n = normalize(gl_NormalMatrix * gl_Normal);\r\n"
    "  light = 0.5 + 0.5 * max(dot(n, normalize(vec3(0.4, 0.6, 1.0))), 0.0);\r\n"
    "}\r\n"
    "[FP mesh]\r\n"
    "uniform sampler2D tex;\r\n"
    "uniform vec3 tint;\r\n"
    "varying vec2 uv;\r\n"
    "varying float light;\r\n"
    "void main() {\r\n"
    "  // The texture's red and green come out as blue and green: the picture\r\n"
    "  // shows at a glance that the shader drew it.\r\n"
    "  vec3 c = texture2D(tex, uv).bgr;\r\n"
    "  gl_FragColor = vec4(c * tint * light, 1.0);\r\n"
    "}\r\n"
    "[VP flat]\r\n"
    "void main() {\r\n"
    "  gl_Position = ftransform();\r\n"
    "  gl_FrontColor = gl_Color;\r\n"
    "}\r\n"
    "[FP flat]\r\n"
    "void main() {\r\n"
    "  gl_FragColor = gl_Color;\r\n"
    "}";

uint32_t meshProgram = 0, flatProgram = 0;
int32_t tintLoc = -1;
int32_t cube = -1, floorBuffer = -1;
uint32_t checker = 0;
float angle = 30;

uint32_t BuildProgram(const char* section) {
  if (!gVFP->AddFromMemory(kShaders, static_cast<int32_t>(sizeof kShaders - 1), section)) return 0;
  return gVFP->Compile();
}

// 24 vertices (four per face, so each face has its own normal and texture
// coordinates) and 36 indices.
int32_t BuildCube() {
  static const float n[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  std::vector<float> pos, nrm, uv;
  for (const auto& f : n) {
    // The two other axes run across the face.
    int a = f[0] != 0 ? 0 : f[1] != 0 ? 1 : 2;
    float u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
    u[(a + 1) % 3] = 1;
    v[(a + 2) % 3] = 1;
    static const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corner) {
      for (int k = 0; k < 3; ++k) pos.push_back(f[k] + c[0] * u[k] + c[1] * v[k]);
      nrm.insert(nrm.end(), f, f + 3);
      uv.push_back((c[0] + 1) / 2);
      uv.push_back((c[1] + 1) / 2);
    }
  }
  // Indices one face at a time: six chunks that Compile merges in order.
  for (uint32_t face = 0; face < 6; ++face) {
    uint32_t b = face * 4;
    uint32_t idx[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
    gVBO->Add(VBO_INDEX, 6, idx);
  }
  gVBO->Add(VBO_VERTEX, 24, pos.data());
  gVBO->Add(VBO_NORMAL, 24, nrm.data());
  gVBO->Add(VBO_TEXCOORD0, 12, uv.data());  // the texture coordinates in two halves
  gVBO->Add(VBO_TEXCOORD0, 12, uv.data() + 24);
  return gVBO->Compile();
}

int32_t BuildFloor() {
  const float pos[] = {-4, -1.6f, 2, 4, -1.6f, 2, 4, -1.6f, -6, -4, -1.6f, -6};
  const uint8_t col[] = {110, 110, 120, 255, 110, 110, 120, 255, 40, 40, 50, 255, 40, 40, 50, 255};
  const uint32_t idx[] = {0, 1, 2, 0, 2, 3};
  gVBO->Add(VBO_VERTEX, 4, pos);
  gVBO->Add(VBO_COLOR, 4, col);
  gVBO->Add(VBO_INDEX, 6, idx);
  return gVBO->Compile();
}

// A 64x64 checkerboard of red and yellow, 8x8 squares, three bytes a pixel.
uint32_t BuildTexture() {
  std::vector<uint8_t> rgb(64 * 64 * 3);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &rgb[(y * 64 + x) * 3];
      p[0] = 255;
      p[1] = ((x / 8 + y / 8) % 2) ? 255 : 0;
      p[2] = 0;
    }
  return gTex->Create("checker", 3, GL_RGB, 64, 64, rgb.data(), false, true, 0);
}

void Update() {
  angle += 1.5f;
  example::frames.Step();
}

void Render() {
  glClearColor(0.05f, 0.05f, 0.1f, 1);
  gOGL->Clear(true, true, false);
  gOGL->Set3D(45, 0.1f, 100);  // also resets the model-view matrix
  glEnable(GL_DEPTH_TEST);
  glTranslatef(0, 0, -6);

  gTex->Disable(0);
  gVFP->Enable(flatProgram);
  gVBO->Render(floorBuffer, GL_TRIANGLES, 0);

  glPushMatrix();
  glRotatef(angle, 0.3f, 1, 0.1f);
  // Texture coordinates are passed only while a texture is bound on stage 0.
  gTex->Enable(checker, 0);
  gVFP->Enable(meshProgram);
  gVFP->Uniform3f(tintLoc, 1, 1, 1);  // uniforms act on the program in use
  gVBO->Render(cube, GL_TRIANGLES, 0);  // count 0: every index
  gVFP->Disable();
  glPopMatrix();

  glDisable(GL_DEPTH_TEST);
  gOGL->Set2D(0, 0, example::kWidth, example::kHeight);
  glColor3f(1, 1, 1);
  gOGL->TextOut(0, "A vertex-buffer cube, textured, drawn by a shader", 20, 20);
  example::frames.Done();
}

}  // namespace

int main() {
  if (!example::OpenWindow("Brimel example: mesh")) return 1;
  meshProgram = BuildProgram("mesh");
  flatProgram = BuildProgram("flat");
  checker = BuildTexture();
  cube = BuildCube();
  floorBuffer = BuildFloor();
  if (!meshProgram || !flatProgram || cube < 0 || floorBuffer < 0) {
    gLog->Print("Mesh example: set-up failed");
    return 1;
  }
  gVFP->Enable(meshProgram);
  gVFP->Uniform1i(gVFP->UniformLoc(meshProgram, "tex"), 0);  // sampler on stage 0
  tintLoc = gVFP->UniformLoc(meshProgram, "tint");
  gVFP->Disable();

  gEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&Update));
  gEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&Render));
  gEng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&example::OnMessage));
  gEng->MainLoop(30);

  // Programs belong to the program; buffers and textures left over are freed
  // with the engine.
  gVBO->Free(floorBuffer);
  gVBO->Free(cube);
  gVFP->Free(flatProgram);
  gVFP->Free(meshProgram);
  gTex->Free(checker);
  return 0;
}
