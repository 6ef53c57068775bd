// The system formats the WASAPI stream falls back to when the system will
// not take the mixer's own, and the mixer's frames converted into them.
#include "platform/win32/sound_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::snd::stream::Layout;
using plat::snd::stream::Sample;

// The extensible format's subtypes: a format tag over the common base.
constexpr GUID Subtype(unsigned long tag) {
  return {tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
}
const GUID kPcm = Subtype(WAVE_FORMAT_PCM);
const GUID kFloat = Subtype(WAVE_FORMAT_IEEE_FLOAT);
const GUID kAdpcm = Subtype(WAVE_FORMAT_ADPCM);
// Differs from kPcm in the last byte alone, 0x72 against 0x71, so a check that looked only at the
// tag in the first field would wrongly accept it.
const GUID kForeign = {WAVE_FORMAT_PCM, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x72}};

// Builds a header whose derived fields agree with each other: six channels of 32 bits give a block
// of 24 bytes and 1152000 bytes a second. The subtype is stored only under the extensible tag; the
// channel mask stays zero.
WAVEFORMATEXTENSIBLE Format(WORD tag, WORD channels, WORD bits, GUID sub = {}) {
  WAVEFORMATEXTENSIBLE f = {};
  f.Format.wFormatTag = tag;
  f.Format.nChannels = channels;
  f.Format.nSamplesPerSec = 48000;
  f.Format.wBitsPerSample = bits;
  f.Format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.Format.nAvgBytesPerSec = 48000u * f.Format.nBlockAlign;
  if (tag == WAVE_FORMAT_EXTENSIBLE) {
    // The bytes that follow the plain header: 2 for the valid bits, 4 for the channel mask and 16
    // for the subtype.
    f.Format.cbSize = 22;
    f.Samples.wValidBitsPerSample = bits;
    f.SubFormat = sub;
  }
  return f;
}

TEST(WinSoundFormat, UnderstandsSixteenBitPcmAndFloatInBothForms) {
  struct Case {
    const char* name;
    WAVEFORMATEXTENSIBLE format;
    bool understood;
    Sample sample;
    int channels;
  };
  const Case cases[] = {
      {"pcm 16 stereo", Format(WAVE_FORMAT_PCM, 2, 16), true, Sample::Int16, 2},
      {"float mono", Format(WAVE_FORMAT_IEEE_FLOAT, 1, 32), true, Sample::Float32, 1},
      {"extensible float 5.1", Format(WAVE_FORMAT_EXTENSIBLE, 6, 32, kFloat), true,
       Sample::Float32, 6},
      {"extensible pcm 16 quad", Format(WAVE_FORMAT_EXTENSIBLE, 4, 16, kPcm), true,
       Sample::Int16, 4},
      {"pcm 24", Format(WAVE_FORMAT_PCM, 2, 24), false, {}, 0},
      {"float 64", Format(WAVE_FORMAT_IEEE_FLOAT, 2, 64), false, {}, 0},
      {"extensible pcm 32", Format(WAVE_FORMAT_EXTENSIBLE, 2, 32, kPcm), false, {}, 0},
      {"extensible other subtype", Format(WAVE_FORMAT_EXTENSIBLE, 2, 16, kAdpcm), false, {}, 0},
      {"extensible foreign base", Format(WAVE_FORMAT_EXTENSIBLE, 2, 16, kForeign), false, {}, 0},
      {"no channel", Format(WAVE_FORMAT_PCM, 0, 16), false, {}, 0},
  };
  for (const Case& c : cases) {
    // No case has 99 channels, so an accepted format whose layout was never filled in fails the
    // channel check below.
    Layout layout{Sample::Int16, 99};
    EXPECT_EQ(plat::snd::stream::Understood(c.format.Format, &layout), c.understood) << c.name;
    // A refused format's sample and channels in the table are only fillers.
    if (!c.understood) continue;
    EXPECT_EQ(layout.sample, c.sample) << c.name;
    EXPECT_EQ(layout.channels, c.channels) << c.name;
  }
  // An extensible header too short to hold its subtype.
  WAVEFORMATEXTENSIBLE shortHeader = Format(WAVE_FORMAT_EXTENSIBLE, 2, 16, kPcm);
  // The tag, bits and subtype stay acceptable, so the refusal can only come from the extension
  // size.
  shortHeader.Format.cbSize = 0;
  Layout layout;
  EXPECT_FALSE(plat::snd::stream::Understood(shortHeader.Format, &layout));
}

TEST(WinSoundFormat, ConvertsStereoFramesOntoTheFirstTwoChannels) {
  const int16_t mix[] = {16384, -32768, 100, -101};  // two stereo frames
  {
    // Two frames of six channels, filled with 7 so that a channel left unwritten shows up where
    // silence is expected.
    std::vector<float> out(12, 7.0f);
    plat::snd::stream::Convert(mix, 2, {Sample::Float32, 6}, out.data());
    // Exact comparison works because dividing a 16-bit value by 32768, a power of two, loses
    // nothing in a float.
    EXPECT_EQ(out, (std::vector<float>{0.5f, -1.0f, 0, 0, 0, 0, 100 / 32768.0f, -101 / 32768.0f, 0, 0, 0, 0}));
  }
  {
    std::vector<int16_t> out(8, 7);
    plat::snd::stream::Convert(mix, 2, {Sample::Int16, 4}, out.data());
    EXPECT_EQ(out, (std::vector<int16_t>{16384, -32768, 0, 0, 100, -101, 0, 0}));
  }
  {
    std::vector<int16_t> out(2, 7);
    plat::snd::stream::Convert(mix, 2, {Sample::Int16, 1}, out.data());
    // (16384 - 32768) / 2 is -8192; (100 - 101) / 2 is -0.5, which must round towards zero, where
    // an arithmetic shift would give -1.
    EXPECT_EQ(out, (std::vector<int16_t>{-8192, 0}));  // the mean of left and right
  }
}

}  // namespace
