// The reference for the demo's frame rate in the browser: a bare WebGL 2
// program of our own, no engine and no GL emulation, that draws the same
// 80 x 60 textured quads with the same generator and the same state as the
// demo (the pattern modulated by white, linear filtering, alpha test, a
// 640 x 480 orthographic view), its vertices built and uploaded every
// frame as the demo's immediate mode has them, and hands the browser its
// turn after each frame as the engine's buffer swap does.
//
// The page reads Module.brimelBareFrames (frames in each second) and
// Module.brimelFirstFrameMs (the page's clock when the first frame was
// drawn), as the demo's log and the engine give them.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "demo/tiles.h"

namespace {

EM_ASYNC_JS(void, yield_task, (), {
  await new Promise((resume) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { channel.port1.close(); resume(); };
    channel.port2.postMessage(0);
  });
});

EM_JS(void, report_second, (int frames), {
  (Module.brimelBareFrames = Module.brimelBareFrames || []).push(frames);
});

EM_JS(void, report_first_frame, (), { Module.brimelFirstFrameMs = performance.now(); });

const char* kVertex = R"(#version 300 es
in vec2 position;
in vec2 uv;
out vec2 texcoord;
void main() {
  texcoord = uv;
  gl_Position = vec4(position.x / 320.0 - 1.0, 1.0 - position.y / 240.0, 0.0, 1.0);
})";

const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D pattern;
in vec2 texcoord;
out vec4 colour;
void main() {
  vec4 c = texture(pattern, texcoord) * vec4(1.0);
  if (c.a <= 0.0) discard;
  colour = c;
})";

GLuint Compile(GLenum type, const char* text) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

// The generator's BMP: 24 bits, rows bottom first, as RGBA top first.
bool ReadPattern(const char* name, int& w, int& h, std::vector<uint8_t>& rgba) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  std::vector<uint8_t> b(1 << 20);
  b.resize(std::fread(b.data(), 1, b.size(), f));
  std::fclose(f);
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  auto u32 = [&](size_t o) { return uint32_t(b[o]) | b[o + 1] << 8 | b[o + 2] << 16 | uint32_t(b[o + 3]) << 24; };
  w = static_cast<int>(u32(18));
  h = static_cast<int>(u32(22));
  const size_t offset = u32(10), stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* s = &b[offset + (h - 1 - y) * stride + x * 3];
      uint8_t* d = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
    }
  return true;
}

}  // namespace

int main() {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_TRUE;
  attrs.antialias = EM_FALSE;
  attrs.preserveDrawingBuffer = EM_TRUE;  // as the engine's contexts
  attrs.majorVersion = 2;
  emscripten_set_canvas_element_size("#canvas", 640, 480);
  EM_ASM({ document.getElementById("canvas").style.display = "block"; });
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attrs);
  if (context <= 0) return 1;
  emscripten_webgl_make_context_current(context);

  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
  glBindAttribLocation(program, 0, "position");
  glBindAttribLocation(program, 1, "uv");
  glLinkProgram(program);
  glUseProgram(program);

  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!ReadPattern("pattern.bmp", w, h, rgba)) return 1;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glViewport(0, 0, 640, 480);

  // Quads as two triangles each, by index, the vertices rebuilt every frame.
  constexpr int kQuads = 80 * 60;
  std::vector<uint16_t> indices;
  for (int q = 0; q < kQuads && q * 4 + 3 < 65536; ++q)
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(q * 4 + k));
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));

  float table[8][8][4][2];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const float c[4][2] = {{i * 0.125f, j * 0.125f}, {(i + 1) * 0.125f, j * 0.125f},
                             {(i + 1) * 0.125f, (j + 1) * 0.125f}, {i * 0.125f, (j + 1) * 0.125f}};
      for (int k = 0; k < 4; ++k) table[i][j][k][0] = c[k][0], table[i][j][k][1] = c[k][1];
    }
  demo::TileRandom rng;
  std::vector<float> vertices(static_cast<size_t>(kQuads) * 16);

  double next = emscripten_get_now() + 1000;
  int frames = 0;
  for (bool first = true;; first = false) {
    float* v = vertices.data();
    for (int x = 0; x < 640; x += 8)
      for (int y = 0; y < 480; y += 8) {
        const uint32_t j = rng.Next(8), i = rng.Next(8);
        const float corner[4][2] = {{float(x), float(y)}, {float(x + 8), float(y)},
                                    {float(x + 8), float(y + 8)}, {float(x), float(y + 8)}};
        for (int k = 0; k < 4; ++k) {
          *v++ = corner[k][0], *v++ = corner[k][1];
          *v++ = table[i][j][k][0], *v++ = table[i][j][k][1];
        }
      }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * 4), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
    if (first) report_first_frame();
    yield_task();
    ++frames;
    if (emscripten_get_now() >= next) {
      report_second(frames);
      frames = 0;
      next += 1000;
    }
  }
}
