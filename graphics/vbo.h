// TVBO: vertex buffers built from chunks of indexed mesh data.
#ifndef BRIMEL_GRAPHICS_VBO_H
#define BRIMEL_GRAPHICS_VBO_H

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/com.h"

constexpr int VBO_KINDS = 6;

// Bytes of one element of each kind: index, position, normal, colour,
// texture coordinates of stage 0 and 1.
inline constexpr int32_t VBO_ELEMENT_SIZE[VBO_KINDS] = {4, 12, 12, 4, 8, 8};

struct TVBOChunk {
  int32_t Count = 0;
  std::unique_ptr<uint8_t[]> Data;
};

// One buffer: chunks while it is being filled, the laid-out data or the
// buffer objects holding it once compiled.
struct TVBOunit {
  bool Compiled = false;
  std::vector<TVBOChunk> Chunks[VBO_KINDS];
  bool Has[VBO_KINDS] = {};
  uint32_t IndexType = 0;
  uint32_t IndexBuffer = 0;
  uint32_t VertexBuffer = 0;
  int32_t IndexSize = 0;
  int32_t VertexSize = 0;
  int32_t IndexCount = 0;
  int32_t VertexCount = 0;
  std::unique_ptr<uint8_t[]> IndexData;
  std::unique_ptr<uint8_t[]> VertexData;
  // Kind 0: the index data (0 = offset 0 in the index buffer object).
  // Kinds 1-5: start of that kind's array, an address in VertexData or a byte
  // offset into the vertex buffer object.
  uintptr_t Pointers[VBO_KINDS] = {};
  int32_t First[VBO_KINDS] = {};
  // Elements of each kind merged by the last compile.
  int32_t Merged[VBO_KINDS] = {};
};

class TVBO final : public TInterface<IVBO> {
 public:
  TVBO();
  ~TVBO() override;

  void Clear() override;
  void Add(uint32_t kind, int32_t count, const void* data) override;
  int32_t Compile() override;
  void Free(int32_t id) override;
  void Offset(int32_t id, uint32_t kind, int32_t first) override;
  void Render(int32_t id, uint32_t mode, int32_t count) override;

  // Takes the lowest free slot (or appends one) for a new empty buffer.
  int32_t NewBuffer();
  void Log(std::string_view text);
  // The buffer in slot id; null when the slot is free or out of range.
  const TVBOunit* Unit(int32_t id) const { return Valid(id) ? table_[id].get() : nullptr; }

 private:
  bool Valid(int32_t id) const {
    return id >= 0 && static_cast<size_t>(id) < table_.size() && table_[id] != nullptr;
  }
  // Lays the chunks of the current buffer out into IndexData and VertexData.
  bool Layout(TVBOunit& unit);
  void Upload(TVBOunit& unit);

  int32_t current_ = 0;  // buffer being filled; -1 after a successful compile
  std::vector<std::unique_ptr<TVBOunit>> table_;
};

#endif  // BRIMEL_GRAPHICS_VBO_H
