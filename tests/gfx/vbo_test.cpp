// Vertex buffers without buffer objects: merging, index types, layout, ids
// and log lines. Nothing here needs a GL context: without the buffer-object
// extension compiling only lays the data out in memory.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "graphics/vbo.h"
#include "support/testing.h"

namespace {

using testing_support::ReadLogMessages;

// Drives the vertex buffers through the engine's IVBO handle and inspects the result in the TVBO
// object behind it. Add collects chunks in the one buffer being filled, and Compile merges them,
// lays the kinds out in memory and returns the buffer's id, or -1 on failure. The tests then read
// the unit's counts and the data its Pointers refer to. Errors show only in return values and log
// lines, so each test runs an engine that writes its own log.
class GfxVbo : public ::testing::Test {
 protected:
  void SetUp() override {
    eng_ = GetEngine("log.txt");
    vbo_ = eng_->VBO();
    // impl_ borrows the object behind vbo_ and holds no reference of its own, so it must not be
    // used once TearDown has released the handle.
    impl_ = Registry.VBO;
  }
  void TearDown() override {
    vbo_->Release();
    eng_->Release();
  }
  // Log lines after the start line.
  // The vertex buffers' own lines.
  std::vector<std::string> Lines() {
    std::vector<std::string> l;
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test
    // that drops the lines of other parts of the engine.
    for (std::string& line : ReadLogMessages(dir_.Path() + "/log.txt"))
      if (line.rfind("VBuffer : ", 0) == 0) l.push_back(std::move(line));
    return l;
  }
  // Reads count elements of T from the address in Pointers[kind], which works because the data
  // lies in ordinary memory here. The count is in elements, not vertices: four normals are 12
  // floats. It must not go beyond what was compiled for that kind.
  template <class T>
  std::vector<T> Array(const TVBOunit* u, int kind, int32_t count) {
    std::vector<T> out(count);
    std::memcpy(out.data(), reinterpret_cast<const void*>(u->Pointers[kind]), count * sizeof(T));
    return out;
  }

  // Constructed with the fixture, before SetUp opens the relative path log.txt, and destroyed
  // after TearDown, so the log lands in this directory.
  testing_support::ScopedWorkDir dir_;
  IEng* eng_ = nullptr;
  IVBO* vbo_ = nullptr;
  TVBO* impl_ = nullptr;
};

// Four corners of a unit square at three floats each, so the count given to Add is 4 vertices, not
// 12 floats.
const float kQuad[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

// The steps lie at 255 to 256 and 65535 to 65536, and the cases stand on both sides of each.
TEST_F(GfxVbo, IndexTypeIsTheNarrowestThatHoldsTheLargestIndex) {
  struct Case {
    std::vector<uint32_t> indices;
    uint32_t type;
    int32_t size;
  };
  // Holds 0 to 255, so the largest index is the last one that still fits a byte.
  std::vector<uint32_t> all256(256);
  std::iota(all256.begin(), all256.end(), 0u);
  const std::vector<Case> cases = {
      {all256, GL_UNSIGNED_BYTE, 1},
      {{0, 256, 1}, GL_UNSIGNED_SHORT, 2},
      {{65535, 0}, GL_UNSIGNED_SHORT, 2},
      {{3, 65536, 2}, GL_UNSIGNED_INT, 4},
      {{0x80000000u, 7}, GL_UNSIGNED_INT, 4},  // compared as unsigned
  };
  for (const Case& c : cases) {
    // Several of these indices point far beyond the four vertices. That is harmless because
    // nothing is drawn; only the storage of the indices is checked.
    vbo_->Add(VBO_INDEX, int32_t(c.indices.size()), c.indices.data());
    vbo_->Add(VBO_VERTEX, 4, kQuad);
    int32_t id = vbo_->Compile();
    ASSERT_GE(id, 0);
    const TVBOunit* u = impl_->Unit(id);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->IndexType, c.type) << c.indices[1];
    EXPECT_EQ(u->IndexSize, c.size);
    ASSERT_EQ(u->IndexCount, int32_t(c.indices.size()));
    // Every index keeps its low IndexSize bytes.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(u->Pointers[VBO_INDEX]);
    for (size_t i = 0; i < c.indices.size(); ++i) {
      // Starting from zero leaves the upper bytes clear when only one or two are copied. This
      // relies on little-endian order: 256 stored in two bytes is 00 01.
      uint32_t v = 0;
      std::memcpy(&v, data + i * c.size, c.size);
      EXPECT_EQ(v, c.indices[i]);
    }
    vbo_->Free(id);
  }
}

TEST_F(GfxVbo, ChunksMergeInOrderAndTheLogCountsThem) {
  // The two index chunks are joined unchanged: {2, 3, 0} stays as it is and is not shifted by any
  // vertex count, giving 0 1 2 2 3 0.
  const uint32_t first[3] = {0, 1, 2};
  const uint32_t second[3] = {2, 3, 0};
  vbo_->Add(VBO_INDEX, 3, first);
  vbo_->Add(VBO_VERTEX, 4, kQuad);
  vbo_->Add(VBO_INDEX, 3, second);
  EXPECT_EQ(vbo_->Compile(), 0);
  const TVBOunit* u = impl_->Unit(0);
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->Compiled);
  EXPECT_EQ(u->IndexCount, 6);
  EXPECT_EQ(u->VertexCount, 4);
  EXPECT_EQ(u->VertexSize, 12);
  EXPECT_EQ(Array<uint8_t>(u, 0, 6), (std::vector<uint8_t>{0, 1, 2, 2, 3, 0}));
  EXPECT_EQ(Array<float>(u, 1, 12), std::vector<float>(kQuad, kQuad + 12));
  // Each pair in the log line is a kind and its element count, here six indices as kind 0 and four
  // positions as kind 1.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"VBuffer : Compile #0\t( 0: 6 1: 4 )"}));
}

TEST_F(GfxVbo, VertexKindsFollowOneAnotherInKindOrder) {
  const uint32_t idx[3] = {0, 1, 2};
  const float pos[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const uint8_t col[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const float uv1[6] = {.1f, .2f, .3f, .4f, .5f, .6f};
  const float nrm[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  // Added out of kind order and in pieces.
  vbo_->Add(VBO_TEXCOORD1, 3, uv1);
  // The pointers step by whole elements: one colour is 4 bytes, so the second piece starts at col
  // + 4, and one position is 3 floats, so its second piece starts at pos + 3.
  vbo_->Add(VBO_COLOR, 1, col);
  vbo_->Add(VBO_VERTEX, 1, pos);
  vbo_->Add(VBO_COLOR, 2, col + 4);
  vbo_->Add(VBO_VERTEX, 2, pos + 3);
  vbo_->Add(VBO_INDEX, 3, idx);
  vbo_->Add(VBO_NORMAL, 3, nrm);
  ASSERT_EQ(vbo_->Compile(), 0);
  const TVBOunit* u = impl_->Unit(0);
  // Position, normal, colour and second texture coordinates, 36 bytes per vertex.
  EXPECT_EQ(u->VertexSize, 12 + 12 + 4 + 8);
  const uintptr_t base = u->Pointers[1];
  // The kinds are stored as separate blocks, not interleaved. With three vertices the normals
  // start at byte 36, the colours at 72 and the texture coordinates at 84; the absent kind 4 takes
  // no room between the last two.
  EXPECT_EQ(u->Pointers[2] - base, 3u * 12);
  EXPECT_EQ(u->Pointers[3] - base, 3u * 24);
  EXPECT_EQ(u->Pointers[5] - base, 3u * 28);
  EXPECT_EQ(u->Pointers[4], 0u);  // absent kind
  EXPECT_EQ(Array<float>(u, 1, 9), std::vector<float>(pos, pos + 9));
  EXPECT_EQ(Array<float>(u, 2, 9), std::vector<float>(nrm, nrm + 9));
  EXPECT_EQ(Array<uint8_t>(u, 3, 12), std::vector<uint8_t>(col, col + 12));
  EXPECT_EQ(Array<float>(u, 5, 6), std::vector<float>(uv1, uv1 + 6));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "VBuffer : Compile #0\t( 0: 3 1: 3 2: 3 3: 3 5: 3 )"}));
}

// The number of positions sets the vertex count, and the other kinds are fitted to it. A short
// array must not leave stale memory, and a long one must not run into the next block.
TEST_F(GfxVbo, ShortKindsAreZeroFilledAndLongOnesCut) {
  const uint32_t idx[3] = {0, 1, 2};
  const float pos[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  const float nrm[3] = {5, 6, 7};                     // one normal for four positions
  const float uv[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // six for four
  vbo_->Add(VBO_INDEX, 3, idx);
  vbo_->Add(VBO_VERTEX, 4, pos);
  vbo_->Add(VBO_NORMAL, 1, nrm);
  vbo_->Add(VBO_TEXCOORD0, 6, uv);
  ASSERT_EQ(vbo_->Compile(), 0);
  const TVBOunit* u = impl_->Unit(0);
  EXPECT_EQ(Array<float>(u, 2, 12), (std::vector<float>{5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Four vertices at two floats each keep the first 8 of the 12 floats added.
  EXPECT_EQ(Array<float>(u, 4, 8), std::vector<float>(uv, uv + 8));
  // The log reports what was added.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"VBuffer : Compile #0\t( 0: 3 1: 4 2: 1 4: 6 )"}));
}

TEST_F(GfxVbo, CompileFailures) {
  const uint32_t idx[3] = {0, 1, 2};
  EXPECT_EQ(vbo_->Compile(), -1);  // nothing added
  vbo_->Add(VBO_VERTEX, 4, kQuad);
  // A failed compile still uses up the chunks merged so far, but the buffer stays the one being
  // filled and keeps slot 0.
  EXPECT_EQ(vbo_->Compile(), -1);  // positions only
  vbo_->Add(VBO_INDEX, 3, idx);
  EXPECT_EQ(vbo_->Compile(), -1);  // the positions were merged away above
  vbo_->Add(VBO_INDEX, 3, idx);
  vbo_->Add(VBO_VERTEX, 4, kQuad);
  EXPECT_EQ(vbo_->Compile(), 0);   // the same buffer, complete at last
  // Success ends the filling, so there is no current buffer and the message is the same as when
  // nothing was added.
  EXPECT_EQ(vbo_->Compile(), -1);  // a second compile right after
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "VBuffer : VBOid is not created",
                         "VBuffer : Not has indexes or vertex arrays",
                         "VBuffer : Not has indexes or vertex arrays",
                         "VBuffer : Compile #0\t( 0: 3 1: 4 )",
                         "VBuffer : VBOid is not created",
                     }));
}

TEST_F(GfxVbo, IdsAreSlotsAndFreedOnesAreReused) {
  const uint32_t idx[3] = {0, 1, 2};
  auto build = [&] {
    vbo_->Add(VBO_INDEX, 3, idx);
    vbo_->Add(VBO_VERTEX, 4, kQuad);
    return vbo_->Compile();
  };
  EXPECT_EQ(build(), 0);
  EXPECT_EQ(build(), 1);
  EXPECT_EQ(build(), 2);
  vbo_->Free(1);
  EXPECT_EQ(impl_->Unit(1), nullptr);
  vbo_->Free(1);   // already free: nothing
  vbo_->Free(7);   // never used: nothing
  vbo_->Free(-1);
  // The freed slot 1 is taken before a new one is opened; with 0, 1 and 2 in use again, the next
  // id is 3.
  EXPECT_EQ(build(), 1);
  EXPECT_EQ(build(), 3);
  // A buffer being filled is not freed by Free, only by Clear.
  vbo_->Add(VBO_INDEX, 3, idx);
  // Slots 0 to 3 are compiled, so the Add above has opened slot 4.
  vbo_->Free(4);
  EXPECT_NE(impl_->Unit(4), nullptr);
  vbo_->Clear();
  EXPECT_EQ(impl_->Unit(4), nullptr);
  std::vector<std::string> lines = Lines();
  // Free(1) was called twice, but only the call that really freed something may log.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "VBuffer : Free #1"), 1);
}

TEST_F(GfxVbo, ClearDropsEveryChunkAndTheNextAddStartsAFreshBuffer) {
  const uint32_t idx[3] = {0, 1, 2};
  vbo_->Add(VBO_INDEX, 3, idx);
  vbo_->Add(VBO_INDEX, 3, idx);
  vbo_->Add(VBO_VERTEX, 4, kQuad);
  // Chunks of one kind stay apart until Compile merges them.
  ASSERT_EQ(impl_->Unit(0)->Chunks[VBO_INDEX].size(), 2u);
  vbo_->Clear();
  EXPECT_EQ(impl_->Unit(0), nullptr);
  vbo_->Add(VBO_INDEX, 3, idx);
  vbo_->Add(VBO_VERTEX, 4, kQuad);
  EXPECT_EQ(vbo_->Compile(), 0);
  EXPECT_EQ(impl_->Unit(0)->IndexCount, 3);  // nothing left over from before Clear
}

TEST_F(GfxVbo, AddIgnoresEmptyInputAndUnknownKinds) {
  const uint32_t idx[3] = {0, 1, 2};
  vbo_->Add(VBO_INDEX, 0, idx);
  vbo_->Add(VBO_INDEX, 3, nullptr);
  EXPECT_EQ(impl_->Unit(0), nullptr);  // nothing started
  // The kind is checked only after a buffer has been started, so an unknown kind still occupies
  // slot 0, unlike the two calls above.
  vbo_->Add(6, 3, idx);                // starts buffer 0, stores nothing
  const TVBOunit* u = impl_->Unit(0);
  ASSERT_NE(u, nullptr);
  for (int k = 0; k < VBO_KINDS; ++k) EXPECT_FALSE(u->Has[k]);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(GfxVbo, AddReportsACopyThatFaults) {
  // A page that cannot be read stands for a caller's block shorter than the
  // count it gives.
  const long page = sysconf(_SC_PAGESIZE);
  // PROT_NONE makes any read of the page fault. The pointer itself is not null, so Add goes on to
  // the copy and has to turn the fault into a log line instead of ending the process.
  void* p = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  const uint32_t idx[3] = {0, 1, 2};
  vbo_->Add(VBO_INDEX, 3, idx);
  vbo_->Add(VBO_NORMAL, 4, p);
  vbo_->Add(VBO_COLOR, -2, idx);
  munmap(p, page);
  const TVBOunit* u = impl_->Unit(0);
  // A failed copy must leave no chunk behind, or Compile would later merge incomplete data.
  EXPECT_TRUE(u->Chunks[VBO_NORMAL].empty());
  EXPECT_FALSE(u->Has[VBO_NORMAL]);
  EXPECT_FALSE(u->Has[VBO_COLOR]);
  // The number in brackets is the kind: 2 for the unreadable normals, 3 for the colours with a
  // negative count.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"VBuffer : Error while writing data (2)",
                                               "VBuffer : Error while writing data (3)"}));
  // The buffer still compiles with what was stored.
  vbo_->Add(VBO_VERTEX, 4, kQuad);
  EXPECT_EQ(vbo_->Compile(), 0);
}

TEST_F(GfxVbo, OffsetNeedsACompiledBufferAndAKnownKind) {
  const uint32_t idx[6] = {0, 1, 2, 2, 3, 0};
  vbo_->Add(VBO_INDEX, 6, idx);
  vbo_->Add(VBO_VERTEX, 4, kQuad);
  vbo_->Offset(0, VBO_INDEX, 3);  // still being filled: ignored
  ASSERT_EQ(vbo_->Compile(), 0);
  EXPECT_EQ(impl_->Unit(0)->First[0], 0);
  vbo_->Offset(0, VBO_INDEX, 3);
  vbo_->Offset(0, 6, 9);
  // The two calls with 9 name an unknown kind and an empty slot; the 3 set before them must
  // survive both.
  vbo_->Offset(5, VBO_INDEX, 9);
  EXPECT_EQ(impl_->Unit(0)->First[0], 3);
}

// Does not use the fixture, because the test itself releases the handle and TearDown would release
// it a second time.
TEST(GfxVboShutdown, DestructionFreesEveryCompiledBuffer) {
  testing_support::ScopedWorkDir dir;
  IEng* eng = GetEngine("log.txt");
  IVBO* vbo = eng->VBO();
  const uint32_t idx[3] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) {
    vbo->Add(VBO_INDEX, 3, idx);
    vbo->Add(VBO_VERTEX, 4, kQuad);
    vbo->Compile();
  }
  vbo->Free(1);
  // This fills slot 1, which was just freed. Since it is never compiled, destruction logs no
  // second line for #1, only #0 and #2 in slot order.
  vbo->Add(VBO_INDEX, 3, idx);  // left being filled
  // The handle is the only reference: releasing it destroys the object.
  vbo->Release();
  EXPECT_EQ(Registry.VBO, nullptr);
  eng->Release();
  std::vector<std::string> lines = ReadLogMessages(dir.Path() + "/log.txt");
  std::vector<std::string> frees;
  for (const std::string& l : lines)
    if (l.rfind("VBuffer : Free #", 0) == 0) frees.push_back(l);
  EXPECT_EQ(frees, (std::vector<std::string>{"VBuffer : Free #1", "VBuffer : Free #0",
                                             "VBuffer : Free #2"}));
}

}  // namespace
