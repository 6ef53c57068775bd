/*
 * Collects copies of index and vertex data in one buffer at a time, packs them into a compact
 * layout and draws it with OpenGL vertex arrays. Add opens a buffer when none is being filled;
 * Compile counts, lays out and, where buffer objects are available, uploads, then returns the slot
 * number as the id. Offset, Render and Free act on that id and ignore buffers that are not
 * compiled. The table owns the units, and current_ picks the one that Add, Clear and Compile work
 * on.
 */
#include "graphics/vbo.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "core/log.h"
#include "core/sys_main.h"
#include "graphics/glext.h"
#include "graphics/tex.h"

namespace {

// Moves a start forward by whole elements. With a buffer object bound, OpenGL takes the result as
// a byte offset rather than an address: base 48, first 2 and 12-byte elements give 72.
const void* At(uintptr_t base, int32_t first, int32_t elementSize) {
  return reinterpret_cast<const void*>(base + static_cast<uintptr_t>(static_cast<intptr_t>(first) *
                                                                     elementSize));
}

// Texture coordinates of a stage are passed only when a texture of the
// program's own is bound there. The rule compares with the default texture's
// id (whatever id it received), not with a fixed id.
bool StageHasTexture(uint32_t stage) {
  const TTex* tex = Registry.Tex;
  if (!tex) return false;
  uint32_t bound = tex->Bound(stage);
  return bound != 0 && bound != tex->DefaultTexture();
}

void DropChunks(TVBOunit& unit) {
  for (auto& chunks : unit.Chunks) chunks.clear();
}

// Copies up to count elements of one kind from its chunks, in the order they
// were added, and zero-fills the rest when the chunks hold fewer.
void CopyKind(const std::vector<TVBOChunk>& chunks, int32_t elementSize, int32_t count,
              uint8_t* dst) {
  int64_t left = count;
  for (const TVBOChunk& chunk : chunks) {
    if (left == 0) break;
    // The last chunk used is cut to what is still needed: with 10 wanted and chunks of 6 and 8,
    // the second gives 4.
    int64_t take = chunk.Count < left ? chunk.Count : left;
    std::memcpy(dst, chunk.Data.get(), static_cast<size_t>(take * elementSize));
    dst += take * elementSize;
    left -= take;
  }
  if (left > 0) std::memset(dst, 0, static_cast<size_t>(left * elementSize));
}

}  // namespace

TVBO::TVBO() = default;

TVBO::~TVBO() {
  for (size_t i = 0; i < table_.size(); ++i) Free(static_cast<int32_t>(i));
  table_.clear();
  if (Registry.VBO == this) Registry.VBO = nullptr;
}

void TVBO::Log(std::string_view text) { LogTagged(TAG_VBUFFER, text); }

int32_t TVBO::NewBuffer() {
  // Slots of freed buffers are reused, so an id can come back for a new buffer: with slots 0 and 2
  // taken, this returns 1.
  size_t slot = 0;
  while (slot < table_.size() && table_[slot]) ++slot;
  if (slot == table_.size()) table_.emplace_back();
  table_[slot] = std::make_unique<TVBOunit>();
  return static_cast<int32_t>(slot);
}

void TVBO::Add(uint32_t kind, int32_t count, const void* data) {
  if (count == 0 || !data) return;
  if (!Valid(current_)) current_ = NewBuffer();
  if (kind >= VBO_KINDS) return;
  TVBOunit& unit = *table_[current_];

  // A negative count is taken as zero here, since converting it to size_t would give a huge size;
  // the test of count below then refuses it.
  const size_t bytes = static_cast<size_t>(count < 0 ? 0 : count) *
                       static_cast<size_t>(VBO_ELEMENT_SIZE[kind]);
  uint8_t* block = nullptr;
  // The caller's block may be shorter than it claims: a fault while copying
  // counts as a failed write, like a failed allocation.
  bool ok = count > 0 && Guard([&] {
              block = new uint8_t[bytes];
              std::memcpy(block, data, bytes);
            });
  if (ok) {
    TVBOChunk chunk{count, std::unique_ptr<uint8_t[]>(block)};
    // The chunk owns the memory from here on; clearing block keeps the delete[] at the end from
    // freeing it twice when push_back throws.
    block = nullptr;
    try {
      unit.Chunks[kind].push_back(std::move(chunk));
      unit.Has[kind] = true;
      return;
    } catch (...) {
      // the list could not grow; the chunk still owns its data and frees it
    }
  }
  delete[] block;
  Log("Error while writing data (" + std::to_string(kind) + ")");
}

// Discards the buffer being filled. current_ keeps its value but no longer passes Valid, so the
// next Add opens a new buffer. After a successful compile current_ is -1 and this does nothing.
void TVBO::Clear() {
  if (Valid(current_)) table_[current_].reset();
}

// Picks the narrowest index type, then sizes and fills both blocks. It relies on Merged,
// IndexCount and VertexCount, which Compile sets first. False means that a block would be too
// large or could not be allocated.
bool TVBO::Layout(TVBOunit& unit) {
  uint32_t largest = 0;
  for (const TVBOChunk& chunk : unit.Chunks[VBO_INDEX]) {
    const uint32_t* p = reinterpret_cast<const uint32_t*>(chunk.Data.get());
    for (int32_t i = 0; i < chunk.Count; ++i)
      if (p[i] > largest) largest = p[i];
  }
  // The largest index over all chunks decides: 255 still fits one byte, 256 needs two, 65536 needs
  // four.
  if (largest <= 0xFF) {
    unit.IndexType = GL_UNSIGNED_BYTE;
    unit.IndexSize = 1;
  } else if (largest <= 0xFFFF) {
    unit.IndexType = GL_UNSIGNED_SHORT;
    unit.IndexSize = 2;
  } else {
    unit.IndexType = GL_UNSIGNED_INT;
    unit.IndexSize = 4;
  }
  unit.VertexSize = 0;
  for (int k = 1; k < VBO_KINDS; ++k)
    if (unit.Merged[k] > 0) unit.VertexSize += VBO_ELEMENT_SIZE[k];

  // The products are formed in 64 bits so that the limit test sees the true size: 536870912
  // four-byte indices make 2147483648 bytes, one more than allowed.
  const int64_t indexBytes = int64_t(unit.IndexCount) * unit.IndexSize;
  const int64_t vertexBytes = int64_t(unit.VertexCount) * unit.VertexSize;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (indexBytes > kMax || vertexBytes > kMax) return false;
  // A single chunk that already has the final form becomes the block itself
  // (4-byte indices; positions as the only vertex kind), which saves a copy
  // and a fresh allocation of the largest blocks.
  std::vector<TVBOChunk>& indexChunks = unit.Chunks[VBO_INDEX];
  std::vector<TVBOChunk>& vertexChunks = unit.Chunks[VBO_VERTEX];
  const bool takeIndices = unit.IndexSize == 4 && indexChunks.size() == 1;
  const bool takeVertices = unit.VertexSize == VBO_ELEMENT_SIZE[VBO_VERTEX] &&
                            vertexChunks.size() == 1 && vertexChunks[0].Count == unit.VertexCount;
  try {
    unit.IndexData = takeIndices ? std::move(indexChunks[0].Data)
                                 : std::unique_ptr<uint8_t[]>(new uint8_t[size_t(indexBytes)]);
    unit.VertexData = takeVertices ? std::move(vertexChunks[0].Data)
                                   : std::unique_ptr<uint8_t[]>(new uint8_t[size_t(vertexBytes)]);
  } catch (...) {
    return false;
  }
  // A chunk whose data was moved out still has its Count, so the list must be emptied or the copy
  // loop below would read through a null pointer.
  if (takeIndices) indexChunks.clear();
  if (takeVertices) {
    vertexChunks.clear();
    unit.Pointers[VBO_VERTEX] = reinterpret_cast<uintptr_t>(unit.VertexData.get());
  }

  // Indices keep their low IndexSize bytes, in the order the chunks came.
  uint8_t* dst = unit.IndexData.get();
  for (const TVBOChunk& chunk : unit.Chunks[VBO_INDEX]) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(chunk.Data.get());
    const int32_t n = chunk.Count;
    if (unit.IndexSize == 4) {
      std::memcpy(dst, src, size_t(n) * 4);
    } else if (unit.IndexSize == 2) {
      uint16_t* d = reinterpret_cast<uint16_t*>(dst);
      for (int32_t i = 0; i < n; ++i) d[i] = static_cast<uint16_t>(src[i]);
    } else {
      for (int32_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i]);
    }
    dst += size_t(n) * unit.IndexSize;
  }

  // Not interleaved: each present kind's array follows the previous one,
  // VertexCount elements each.
  if (takeVertices) return true;
  int64_t running = 0;
  uint8_t* base = unit.VertexData.get();
  for (int k = 1; k < VBO_KINDS; ++k) {
    if (unit.Merged[k] <= 0) continue;
    // running is the bytes per vertex of the kinds already placed. With 4 vertices holding
    // positions, normals and colours, these start at 0, 4 * 12 = 48 and 4 * 24 = 96.
    uint8_t* start = base + int64_t(unit.VertexCount) * running;
    unit.Pointers[k] = reinterpret_cast<uintptr_t>(start);
    CopyKind(unit.Chunks[k], VBO_ELEMENT_SIZE[k], unit.VertexCount, start);
    running += VBO_ELEMENT_SIZE[k];
  }
  return true;
}

// Moves both blocks into static buffer objects and gives up the copies in memory. Each binding
// goes back to 0 so that later array calls take their pointers as addresses again.
void TVBO::Upload(TVBOunit& unit) {
  const TGLExtensions& gl = GLExtensions;
  gl.glGenBuffersARB(1, &unit.IndexBuffer);
  gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, unit.IndexBuffer);
  gl.glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB,
                     static_cast<GLsizeiptrARB>(unit.IndexCount) * unit.IndexSize,
                     unit.IndexData.get(), GL_STATIC_DRAW_ARB);
  gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);

  gl.glGenBuffersARB(1, &unit.VertexBuffer);
  gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, unit.VertexBuffer);
  gl.glBufferDataARB(GL_ARRAY_BUFFER_ARB,
                     static_cast<GLsizeiptrARB>(unit.VertexCount) * unit.VertexSize,
                     unit.VertexData.get(), GL_STATIC_DRAW_ARB);
  gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);

  // Turns the addresses into byte offsets within the buffer object. This has to happen before
  // VertexData is released, since the base is its address.
  const uintptr_t base = reinterpret_cast<uintptr_t>(unit.VertexData.get());
  for (int k = 1; k < VBO_KINDS; ++k)
    if (unit.Merged[k] > 0) unit.Pointers[k] -= base;
  unit.IndexData.reset();
  unit.VertexData.reset();
}

int32_t TVBO::Compile() {
  if (!Valid(current_)) {
    Log("VBOid is not created");
    return -1;
  }
  TVBOunit& unit = *table_[current_];

  // Merging is done straight into the final layout; the counts are what a
  // merge of every kind's chunks would hold.
  bool tooLarge = false;
  for (int k = 0; k < VBO_KINDS; ++k) {
    int64_t sum = 0;
    for (const TVBOChunk& chunk : unit.Chunks[k]) sum += chunk.Count;
    // From the kind that passes the 32-bit limit on, counts are recorded as 0, so the check for an
    // empty buffer below has to leave this case out.
    if (sum > std::numeric_limits<int32_t>::max()) tooLarge = true;
    unit.Merged[k] = unit.Has[k] && !tooLarge ? static_cast<int32_t>(sum) : 0;
  }
  unit.IndexCount = unit.Merged[VBO_INDEX];
  unit.VertexCount = unit.Merged[VBO_VERTEX];
  if (!tooLarge && (unit.IndexCount == 0 || unit.VertexCount == 0)) {
    // current_ is left alone on failure, so the emptied buffer stays the one being filled.
    DropChunks(unit);
    Log("Not has indexes or vertex arrays");
    return -1;
  }
  if (tooLarge || !Layout(unit)) {
    DropChunks(unit);
    unit.IndexData.reset();
    unit.VertexData.reset();
    Log("Error while compiling");
    return -1;
  }
  DropChunks(unit);

  if (GLExtensions.HasVertexBufferObject) Upload(unit);
  // Set after Upload: with buffer objects IndexData is already released, so the value is 0, the
  // start of the index buffer object.
  unit.Pointers[VBO_INDEX] = reinterpret_cast<uintptr_t>(unit.IndexData.get());

  const int32_t id = current_;
  current_ = -1;
  unit.Compiled = true;

  std::string line = "Compile #" + std::to_string(id) + "\t(";
  for (int k = 0; k < VBO_KINDS; ++k)
    if (unit.Has[k]) line += " " + std::to_string(k) + ": " + std::to_string(unit.Merged[k]);
  Log(line + " )");
  return id;
}

// Stores the element, not the byte, at which Render starts reading a kind; it stays in force for
// later draws until set again.
void TVBO::Offset(int32_t id, uint32_t kind, int32_t first) {
  if (!Valid(id) || !table_[id]->Compiled || kind >= VBO_KINDS) return;
  table_[id]->First[kind] = first;
}

void TVBO::Render(int32_t id, uint32_t mode, int32_t count) {
  if (!Valid(id) || !table_[id]->Compiled) return;
  const TVBOunit& unit = *table_[id];
  const TGLExtensions& gl = GLExtensions;
  // A count of 0 means everything from the index offset on: 36 indices with an offset of 6 draw
  // 30.
  if (count == 0) count = unit.IndexCount - unit.First[VBO_INDEX];
  const bool buffers = unit.VertexBuffer != 0;

  if (buffers) {
    // Has to come before the pointer calls below: OpenGL notes which array buffer is bound at each
    // gl*Pointer call and reads the pointer as an offset into it.
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, unit.VertexBuffer);
    gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, unit.IndexBuffer);
  }
  // A kind is drawn only when the compile laid out data for it.
  auto present = [&](int k) { return unit.Has[k] && unit.Merged[k] > 0; };
  const bool normals = present(VBO_NORMAL);
  const bool colors = present(VBO_COLOR);
  const bool tex0 = present(VBO_TEXCOORD0) && StageHasTexture(0);
  const bool tex1 = present(VBO_TEXCOORD1) && StageHasTexture(1);

  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, At(unit.Pointers[1], unit.First[1], 12));
  if (normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, At(unit.Pointers[2], unit.First[2], 12));
  }
  if (colors) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, At(unit.Pointers[3], unit.First[3], 4));
  }
  auto clientUnit = [&](GLenum texUnit) {
    if (gl.glClientActiveTextureARB) gl.glClientActiveTextureARB(texUnit);
  };
  if (tex0) {
    clientUnit(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, At(unit.Pointers[4], unit.First[4], 8));
  }
  if (tex1) {
    clientUnit(GL_TEXTURE1_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, At(unit.Pointers[5], unit.First[5], 8));
  }

  const void* indices = At(unit.Pointers[VBO_INDEX], unit.First[VBO_INDEX], unit.IndexSize);
  const GLenum type = unit.IndexType;
  // Guard reports a fault as false instead of leaving the method, so the client state and bindings
  // below are still restored.
  if (!Guard([&] { glDrawElements(mode, count, type, indices); }))
    Log("Access Violation on Render (" + std::to_string(id) + ")");

  if (tex1) {
    clientUnit(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (tex0) {
    clientUnit(GL_TEXTURE0_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (colors) glDisableClientState(GL_COLOR_ARRAY);
  if (normals) glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  if (buffers) {
    gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  }
}

// Releases a compiled buffer and opens its slot for NewBuffer; one still being filled is left to
// Clear. The buffer object names live in the unit, so they are deleted before it goes.
void TVBO::Free(int32_t id) {
  if (!Valid(id) || !table_[id]->Compiled) return;
  TVBOunit& unit = *table_[id];
  if (GLExtensions.HasVertexBufferObject) {
    if (unit.IndexBuffer) GLExtensions.glDeleteBuffersARB(1, &unit.IndexBuffer);
    if (unit.VertexBuffer) GLExtensions.glDeleteBuffersARB(1, &unit.VertexBuffer);
  }
  table_[id].reset();
  Log("Free #" + std::to_string(id));
}
