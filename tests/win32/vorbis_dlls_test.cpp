// The Ogg Vorbis DLLs the Windows build ships (scripts/vorbis-dlls.sh builds
// them from Debian's sources; BRIMEL_VORBIS_DLL_DIR puts copies beside this
// program). The engine's loader takes libvorbisfile-3.dll from the program's
// folder, and the system loader the libvorbis-0.dll and libogg.dll it
// imports by name; through the engine's four entry points a fixture decodes
// to the samples the build machine's own libvorbisfile gives
// (vorbis_reference.py, at build time): equal to one step of 16 bits, as the
// two builds round floating point apart in a sample here and there.
#include <gtest/gtest.h>

#include "platform/win32/win32.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/vorbisfile.h"
#include "support/testing.h"
#include "win32/child_process.h"

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The file in memory, read by the decoder through callbacks, as the engine's
// streams are.
struct Memory {
  std::string bytes;
  size_t pos = 0;
};
size_t MemRead(void* to, size_t size, size_t count, void* source) {
  Memory& m = *static_cast<Memory*>(source);
  const size_t n = std::min(size * count, m.bytes.size() - m.pos) / size;
  std::memcpy(to, m.bytes.data() + m.pos, n * size);
  m.pos += n * size;
  return n;
}
int MemSeek(void* source, ogg_int64_t offset, int origin) {
  Memory& m = *static_cast<Memory*>(source);
  const ogg_int64_t base = origin == SEEK_CUR   ? static_cast<ogg_int64_t>(m.pos)
                           : origin == SEEK_END ? static_cast<ogg_int64_t>(m.bytes.size())
                                                : 0;
  if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(m.bytes.size())) return -1;
  m.pos = static_cast<size_t>(base + offset);
  return 0;
}
long MemTell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->pos); }

std::vector<int16_t> Samples(const std::string& bytes) {
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

// Where `got` first strays from `want` by more than one step, or "" when it
// never does and both have the same length.
std::string Mismatch(const std::vector<int16_t>& got, const std::vector<int16_t>& want) {
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    if (std::abs(got[i] - want[i]) > 1)
      return "sample " + std::to_string(i) + ": " + std::to_string(got[i]) + ", the reference " +
             std::to_string(want[i]);
  if (got.size() != want.size())
    return std::to_string(got.size()) + " samples, the reference " + std::to_string(want.size());
  return "";
}

struct Case {
  const char* name;
  int channels;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WinVorbisDlls : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    api_ = plat::vorbis::Load();
    ASSERT_NE(api_, nullptr) << "no libvorbisfile-3.dll (with its DLLs) beside the program";
    // The copy beside the program, not one from the system folder.
    ASSERT_EQ(Lower(plat::vorbis::LoadedPath()),
              Lower(child_process::ProgramFolder() + "libvorbisfile-3.dll"));
    file_.bytes = testing_support::ReadFile(
        testing_support::FixturePath(std::string("music/") + GetParam().name));
    ASSERT_FALSE(file_.bytes.empty());
    reference_ = Samples(testing_support::ReadFile(std::string(VORBIS_REFERENCE "/") +
                                                   GetParam().name + ".raw"));
    ASSERT_FALSE(reference_.empty());
    const ov_callbacks callbacks = {MemRead, MemSeek, nullptr, MemTell};
    ASSERT_EQ(api_->open_callbacks(&file_, &vf_, nullptr, 0, callbacks), 0);
    open_ = true;
  }
  void TearDown() override {
    if (open_) api_->clear(&vf_);
  }
  // Everything ov_read gives from the current position on.
  std::vector<int16_t> ReadToTheEnd() {
    std::string pcm;
    char buffer[4096];
    int section = 0;
    long n;
    while ((n = api_->read(&vf_, buffer, sizeof buffer, 0, 2, 1, &section)) > 0)
      pcm.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(n, 0) << "a decode error";
    return Samples(pcm);
  }

  const plat::vorbis::Api* api_ = nullptr;
  Memory file_;
  OggVorbis_File vf_{};
  bool open_ = false;
  std::vector<int16_t> reference_;
};

TEST_P(WinVorbisDlls, DecodeAsTheReferenceDecoderDoes) {
  EXPECT_EQ(Mismatch(ReadToTheEnd(), reference_), "");
}

// A frame inside a page, so the decoder seeks to the page and decodes its
// way to the frame.
TEST_P(WinVorbisDlls, DecodeOnFromAFrameSoughtInTheMiddle) {
  const size_t channels = static_cast<size_t>(GetParam().channels);
  const size_t frame = reference_.size() / channels * 2 / 3 + 17;
  ASSERT_EQ(api_->pcm_seek(&vf_, static_cast<ogg_int64_t>(frame)), 0);
  const std::vector<int16_t> tail(reference_.begin() + static_cast<ptrdiff_t>(frame * channels),
                                  reference_.end());
  EXPECT_EQ(Mismatch(ReadToTheEnd(), tail), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WinVorbisDlls,
                         testing::Values(Case{"two_tones.ogg", 2}, Case{"mono22050.ogg", 1}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name).substr(0, std::strlen(info.param.name) - 4);
                         });

}  // namespace
