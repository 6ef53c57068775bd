// The WAV loader: the layouts real files have, and the faults bad files have.
#include <gtest/gtest.h>

#include "snd_rig.h"
#include "wav_builder.h"

using audio_rig::Hold;
namespace wb = wav_builder;

namespace {

// The 256 mono 16-bit samples make 512 bytes of data, the size that the oversized case below
// exceeds by one.
wb::WavLayout Level(int16_t level) {
  wb::WavLayout s;
  s.data = wb::Level(level, 256);
  return s;
}

// The extensible format's tail: valid bits, channel mask, PCM sub-format.
std::string ExtensiblePcm() {
  // 22 counts the bytes that follow it: 2 for the valid bits, 4 for the mask and 16 for the
  // sub-format. The explicit length keeps the zero bytes, at which a plain C string would end.
  return wb::U16(22) + wb::U16(16) + wb::U32(4) +
         std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
}

// Each layout must load and play exactly its own samples: a loader reading
// at fixed places would play chunk bytes as sound.
TEST_F(SndTest, FindsTheFormatAndDataChunksWhereverTheyAre) {
  struct Case {
    const char* name;
    std::string wav;
    int16_t left, right;
  };
  // Each case gets a level of its own, so a sound played from another case's samples shows up as a
  // wrong value.
  auto with = [](int16_t level, auto change) {
    wb::WavLayout s = Level(level);
    change(s);
    return wb::Build(s);
  };
  const std::string list = wb::Chunk("LIST", std::string("INFOISFT\x06\x00\x00\x00Brimel", 18));
  // The 7-byte "bext" body is followed by a pad byte, so a loader that adds only the stated size
  // looks for "data" one byte early. The block align of 0xFFFF must not change what plays.
  std::vector<Case> cases = {
      {"canonical", with(1001, [](wb::WavLayout&) {}), 1001, 1001},
      {"list first", with(1002, [&](wb::WavLayout& s) { s.before = list; }), 1002, 1002},
      {"odd chunk between", with(1003, [](wb::WavLayout& s) { s.between = wb::Chunk("bext", "abcdefg"); }), 1003, 1003},
      {"18-byte format", with(1004, [](wb::WavLayout& s) { s.fmtExtra = wb::U16(0); }), 1004, 1004},
      {"extensible", with(1005, [](wb::WavLayout& s) { s.tag = 0xFFFE; s.fmtExtra = ExtensiblePcm(); }), 1005, 1005},
      {"bad block align", with(1006, [](wb::WavLayout& s) { s.blockAlign = 0xFFFF; }), 1006, 1006},
      {"8-bit stereo", with(0, [](wb::WavLayout& s) {
         s.channels = 2;
         s.bits = 8;
         // 8-bit samples are unsigned around 128: 0x90 is 144, so (144 - 128) * 256 = 4096 on the
         // left, and 0x70 is 112, which gives -4096 on the odd bytes, the right.
         s.data = std::string(256, '\x90') ;
         for (size_t i = 1; i < s.data.size(); i += 2) s.data[i] = '\x70';
       }), 4096, -4096},
  };
  // Data before the format chunk.
  {
    // Put together by hand because Build writes its data chunk after the format. The byte rate is
    // 44100 * 2 = 88200.
    std::string fmt = wb::U16(1) + wb::U16(1) + wb::U32(44100) + wb::U32(88200) + wb::U16(2) + wb::U16(16);
    std::string body = "WAVE" + wb::Chunk("data", wb::Level(1007, 256)) + wb::Chunk("fmt ", fmt);
    cases.push_back({"data first", "RIFF" + wb::U32(uint32_t(body.size())) + body, 1007, 1007});
  }
  Init();
  snd_->Freq(44100);
  std::vector<uint64_t> marks;
  for (const Case& c : cases) {
    int32_t n = Load(c.name, c.wav);
    // A failed assertion leaves the test, so no negative index reaches Play and marks[i] stays in
    // step with cases[i].
    ASSERT_GE(n, 0) << c.name << ": " << LastSoundLine();
    EXPECT_EQ(LastSoundLine(), std::string("Loaded \"") + c.name + "\"");
    ASSERT_EQ(snd_->Play(n, true, 0, 0, 0), n);
    // The 1024 frames are longer than any case's own 256 or 128 frames, so the level holds only if
    // the sound repeats until Stop.
    marks.push_back(Hold(1024));
    snd_->Stop(n);
  }
  auto r = Close();
  for (size_t i = 0; i < cases.size(); ++i) {
    // The first, a middle and the last held frame; 517 = 2 * 256 + 5 falls inside a later repeat.
    for (uint64_t f : {marks[i], marks[i] + 517, marks[i] + 1023}) {
      EXPECT_EQ(r.At(f, 0), cases[i].left) << cases[i].name;
      EXPECT_EQ(r.At(f, 1), cases[i].right) << cases[i].name;
    }
  }
}

TEST_F(SndTest, BadFilesGiveTheirLineAndNoEntry) {
  auto with = [](auto change) {
    wb::WavLayout s = Level(1000);
    change(s);
    return wb::Build(s);
  };
  // The cuts below follow from this layout: 12 bytes of RIFF header, 8 of chunk header and 16 of
  // format end at 36, where "data" starts. So 30 cuts into the format, 10 into "WAVE", and 36
  // leaves no data chunk at all.
  const std::string good = with([](wb::WavLayout&) {});
  // Two bytes short of the 16 standard ones, while the chunk and RIFF sizes are true, so the sizes
  // give no reason to refuse it.
  std::string shortFormat = "WAVE" + wb::Chunk("fmt ", std::string(14, '\x01')) + wb::Chunk("data", "abcd");
  shortFormat = "RIFF" + wb::U32(uint32_t(shortFormat.size())) + shortFormat;
  struct Case {
    const char* name;
    std::string wav;
    // The start of the expected log line, up to the opening quote; the check adds the name and the
    // closing quote.
    const char* line;
  };
  // 0xFFFFFFF0 plus the data offset 44 wraps to 28 in 32 bits, so a bounds check that adds in that
  // width would let it through. Zero channels sets the block align because Build would otherwise
  // compute 0.
  const Case cases[] = {
      {"4-bit", with([](wb::WavLayout& s) { s.bits = 4; }), "Invalid wave format \""},
      {"rifx", with([](wb::WavLayout& s) { s.riff = "RIFX"; }), "Invalid wave format \""},
      {"no wave", with([](wb::WavLayout& s) { s.wave = "AVI "; }), "Invalid wave format \""},
      {"cut in the header", good.substr(0, 30), "Invalid wave format \""},
      {"cut in the riff header", good.substr(0, 10), "Invalid wave format \""},
      {"empty", "", "Invalid wave format \""},
      {"no data chunk", good.substr(0, 36), "Invalid wave format \""},
      {"short format chunk", shortFormat, "Invalid wave format \""},
      {"oversized data", with([](wb::WavLayout& s) { s.dataSize = 513; }), "Error Loading \""},
      {"huge data", with([](wb::WavLayout& s) { s.dataSize = 0xFFFFFFF0u; }), "Error Loading \""},
      {"zero channels", with([](wb::WavLayout& s) { s.channels = 0; s.blockAlign = 2; }),
       "Can't create sound buffer for \""},
      {"adpcm", with([](wb::WavLayout& s) { s.tag = 2; }), "Can't create sound buffer for \""},
      {"24-bit", with([](wb::WavLayout& s) { s.bits = 24; }), "Can't create sound buffer for \""},
      {"extensible float", with([](wb::WavLayout& s) {
         s.tag = 0xFFFE;
         s.fmtExtra = ExtensiblePcm();
         // Index 8 is the first sub-format byte, after 2 + 2 + 4 bytes; 3 there means float
         // instead of PCM.
         s.fmtExtra[8] = '\x03';
       }), "Can't create sound buffer for \""},
      {"no samples", with([](wb::WavLayout& s) { s.data.clear(); }), "Can't create sound buffer for \""},
  };
  Init();
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.name, c.wav), -1) << c.name;
    EXPECT_EQ(LastSoundLine(), std::string(c.line) + c.name + "\"");
  }
  EXPECT_EQ(snd_->LoadMem("null", nullptr, 100, 0), -1);
  EXPECT_EQ(LastSoundLine(), "Can't load \"null\"");
  // None of them took an entry.
  EXPECT_EQ(Load("good", good), 0);
}

TEST_F(SndTest, LoadsFilesByName) {
  wb::WavLayout s = Level(1000);
  // Written under dir_ but loaded by its bare name, so the test relies on the engine looking in
  // that folder.
  testing_support::WriteFile(dir_.Path() + "/level.wav", wb::Build(s));
  Init();
  EXPECT_EQ(snd_->Load("level.wav", 0), 0);
  EXPECT_EQ(LastSoundLine(), "Loaded \"level.wav\"");
  EXPECT_EQ(snd_->Load("missing.wav", 0), -1);
  EXPECT_EQ(LastSoundLine(), "Can't load \"missing.wav\"");
}

}  // namespace
