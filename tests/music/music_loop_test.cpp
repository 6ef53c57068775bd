// Looping music as a program hears it through the main loop: the first sample
// of a pass follows the last sample of the one before with nothing between
// them, whatever the main thread is doing, and the program's message
// procedure gets one end notice per pass. The mix is recorded by SDL's disk
// driver; a "busy" program takes 150 ms for each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "music/audio_capture.h"
#include "platform/messages.h"
#include "platform/music_player.h"
#include "platform/sound_device.h"
#include "support/engine.h"
#include "support/testing.h"

using namespace music_test;

namespace {

constexpr double kRate = 44100;
constexpr size_t kMidiFrames = 66150;  // notes.mid: three notes of 0.5 s
constexpr size_t kMidiWindow = 441;    // 10 ms: loudness is looked at in these steps
// A notice is posted by the mixing pass in which its pass ends, and may
// arrive before that pass (1024 frames) is counted; the first sound of a
// pass, which the times are measured from, lags its first event by the
// instrument's attack. It reaches the program with the main loop's next
// pass (slow under a sanitizer): all of it far less than the 3 s of a
// synthesizer's release.
constexpr double kNoticeEarly = 0.07;
constexpr double kNoticeWait = 0.25;

std::string Fixture(const std::string& name) { return testing_support::FixturePath("music/" + name); }

// The program: its procedures record what reaches them.
struct Program {
  IEng* eng = nullptr;
  ISnd* snd = nullptr;
  std::vector<int32_t> notices;    // lParam of each end notice, in arrival order
  std::vector<uint64_t> noticeAt;  // frames mixed when it arrived
  uint64_t quitAt = 0;
  int frameMs = 0;
  std::string restart;  // played again from the notice handler, when set
  bool restartLoop = false;
};
Program program;

void OnMessage(uint32_t msg, uint32_t wParam, int32_t lParam) {
  if (msg != MM_MCINOTIFY || wParam != MCI_NOTIFY_SUCCESSFUL) return;
  program.notices.push_back(lParam);
  program.noticeAt.push_back(plat::snd::MixedFrames());
  if (!program.restart.empty()) program.snd->PlayMusic(program.restart.c_str(), program.restartLoop);
}

void OnUpdate() {
  if (plat::snd::MixedFrames() >= program.quitAt) program.eng->Quit();
}

void OnRender() {
  if (program.frameMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(program.frameMs));
}

// Largest step between neighbouring frames (left channel) in [from, to).
int MaxStep(const std::vector<int16_t>& rec, size_t from, size_t to) {
  int step = 0;
  for (size_t f = from + 1; f < to && f * 2 < rec.size(); ++f) step = std::max(step, std::abs(rec[f * 2] - rec[(f - 1) * 2]));
  return step;
}

class MusicLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordTo(dir_.Path() + "/out.raw");
    program = Program{};
    h_ = std::make_unique<testing_support::EngineHandles>();
    ASSERT_TRUE(h_->wnd->Create("music", false));
    ASSERT_TRUE(plat::snd::DeviceOpen());
    program.eng = h_->eng;
    program.snd = h_->snd;
    h_->eng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&OnUpdate));
    h_->eng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&OnRender));
    h_->eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&OnMessage));
  }
  void TearDown() override { h_.reset(); }

  // Plays `name` and runs the main loop for `seconds` of output; returns the
  // frames mixed when PlayMusic was called.
  uint64_t PlayAndRun(const std::string& name, bool loop, double seconds) {
    uint64_t at = plat::snd::MixedFrames();
    h_->snd->PlayMusic(name.c_str(), loop);
    program.quitAt = at + static_cast<uint64_t>(seconds * kRate);
    h_->eng->MainLoop(60);
    return at;
  }
  // Stops the music, hands the program the notices still queued and returns
  // the recording.
  std::vector<int16_t> Finish() {
    program.restart.clear();
    h_->snd->StopMusic();
    plat::PumpMessages();
    plat::snd::CloseDevice();
    return ReadPcm(dir_.Path() + "/out.raw");
  }

  testing_support::ScopedWorkDir dir_;
  std::unique_ptr<testing_support::EngineHandles> h_;
};

// ---- sampled formats and the Ogg stream -------------------------------------

enum class Reference { Wav, Ogg, Self };

struct LoopCase {
  const char* name;
  const char* fixture;
  const char* playAs;  // the name given to PlayMusic (a copy of the fixture)
  Reference reference;
  size_t frames;       // one pass
  bool notices;        // the player reports passes; the Ogg stream does not
  int frameMs;
};

class SampledLoopTest : public MusicLoopTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(SampledLoopTest, NextPassStartsRightAfterTheLastSampleAndEachIsReported) {
  const LoopCase& c = GetParam();
  std::filesystem::copy_file(Fixture(c.fixture), c.playAs);
  program.frameMs = c.frameMs;
  uint64_t at = PlayAndRun(c.playAs, true, 4.5 * static_cast<double>(c.frames) / kRate + 0.2);
  uint16_t device = plat::music::Current();
  std::vector<int16_t> rec = Finish();

  std::vector<int16_t> ref;
  if (c.reference == Reference::Wav) ref = ReadWav(Fixture("loop441.wav")).pcm;
  if (c.reference == Reference::Ogg) ref = DecodeOgg(Fixture(c.fixture)).pcm;
  size_t start;
  if (c.reference == Reference::Self) {
    // No reference decode: the first pass as recorded stands for the file,
    // and every later pass must repeat it exactly.
    start = FirstSound(rec, static_cast<size_t>(at));
    ASSERT_LT((start + c.frames) * 2, rec.size());
    ref.assign(rec.begin() + static_cast<long>(start * 2), rec.begin() + static_cast<long>((start + c.frames) * 2));
  } else {
    ASSERT_EQ(ref.size(), c.frames * 2);
    int64_t found = FindExact(rec, ref, static_cast<size_t>(at));
    ASSERT_GE(found, 0) << "the file's first frames are not in the recording";
    start = static_cast<size_t>(found);
  }
  // The file, pass after pass, sample for sample: no frame inserted at a
  // seam, none left out, no step the file itself does not have.
  size_t looped = MatchingFrames(rec, start, ref, true, SIZE_MAX);
  EXPECT_GE(looped, 4 * c.frames) << "broken after " << looped / c.frames << " passes";
  EXPECT_GE(start + looped, static_cast<size_t>(program.quitAt) - 2048) << "the music stopped before StopMusic";

  size_t seams = looped > 0 ? (looped - 1) / c.frames : 0;
  if (!c.notices) {
    EXPECT_TRUE(program.notices.empty());
    return;
  }
  // One notice per pass, all of this track. A decoder reads a little ahead,
  // so the notice of the pass that ends next may already be out.
  EXPECT_GE(program.notices.size(), seams);
  EXPECT_LE(program.notices.size(), seams + 1);
  for (int32_t lParam : program.notices) EXPECT_EQ(lParam, device);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SampledLoopTest,
    ::testing::Values(LoopCase{"wav_idle", "loop441.wav", "loop.wav", Reference::Wav, 13200, true, 0},
                      LoopCase{"wav_busy", "loop441.wav", "loop.wav", Reference::Wav, 13200, true, 150},
                      LoopCase{"flac_busy", "loop441.flac", "loop.flac", Reference::Wav, 13200, true, 150},
                      LoopCase{"mp3_busy", "loop441.mp3", "loop.mp3", Reference::Self, 13200, true, 150},
                      LoopCase{"ogg_player_busy", "loop441.ogg", "loop.oga", Reference::Ogg, 22050, true, 150},
                      LoopCase{"ogg_stream_idle", "loop441.ogg", "loop.ogg", Reference::Ogg, 22050, false, 0},
                      LoopCase{"ogg_stream_busy", "loop441.ogg", "loop.ogg", Reference::Ogg, 22050, false, 150}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- other rates, depths and channel counts ----------------------------------

// Runs a shell command in the working folder (sox and flac make the files).
void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Pearson correlation of the left channels of a[af, af + n) and b[bf, bf + n).
double Correlation(const std::vector<int16_t>& a, size_t af, const std::vector<int16_t>& b, size_t bf, size_t n) {
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (size_t i = 0; i < n; ++i) {
    double x = a[(af + i) * 2], y = b[(bf + i) * 2];
    sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y;
  }
  double cov = sab - sa * sb / static_cast<double>(n);
  double va = saa - sa * sa / static_cast<double>(n), vb = sbb - sb * sb / static_cast<double>(n);
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

// The lag in [-range, range] at which rec from `at` + lag is most like ref's
// frames [from, from + n).
long BestLag(const std::vector<int16_t>& rec, size_t at, const std::vector<int16_t>& ref, size_t from, size_t n,
             long range) {
  long best = 0;
  double likeness = -2;
  for (long lag = -range; lag <= range; ++lag) {
    double c = Correlation(rec, static_cast<size_t>(static_cast<long>(at) + lag), ref, from, n);
    if (c > likeness) likeness = c, best = lag;
  }
  return best;
}

struct FormatCase {
  const char* name;
  const char* sox;  // sox's output options and file name for the source
  double rate;
};

class OtherFormatTest : public MusicLoopTest, public ::testing::WithParamInterface<FormatCase> {};

// A sweep of 2 s in every channel, at the file's rate, depth and channel
// count, played once. Against sox's very-high-quality resampling of the same
// file, each second correlates at 0.999 or better at one lag for the whole
// file (no drift), the track lasts the file's length at the device rate and
// loses nothing at the end, and its one notice comes after it.
TEST_P(OtherFormatTest, PlaysTheWholeFileInTimeAndReportsItsEnd) {
  const FormatCase& c = GetParam();
  const std::string file = std::string(c.sox).substr(std::string(c.sox).rfind(' ') + 1);
  Shell("sox -n " + std::string(c.sox) + " synth 2 sine 300-3000 vol 0.5 2>/dev/null");
  Shell("sox " + file + " -t raw -e signed -b 16 -c 2 ref.raw remix 1 1 rate -v 44100 2>/dev/null");
  std::vector<int16_t> ref = ReadPcm("ref.raw");
  const size_t frames = static_cast<size_t>(std::llround(2 * kRate));
  ASSERT_NEAR(static_cast<double>(ref.size() / 2), static_cast<double>(frames), 2);

  uint64_t at = PlayAndRun(file, false, 2.6);
  uint16_t device = plat::music::Current();
  ASSERT_NE(device, 0) << "refused";
  EXPECT_FALSE(plat::music::IsPlaying(device));
  std::vector<int16_t> rec = Finish();
  size_t start = FirstSound(rec, static_cast<size_t>(at));
  ASSERT_LT((start + frames + 4410) * 2, rec.size()) << "no sound, or not the whole file";
  // The sweep begins at a zero crossing, so the first sound may come a
  // frame or two into it: the lag says where the file's frame 0 is.
  long lag = BestLag(rec, start, ref, 0, 4410, 8);
  size_t zero = static_cast<size_t>(static_cast<long>(start) + lag);
  for (size_t second = 0; second < 2; ++second) {
    size_t from = second * 44100 + 1000;
    EXPECT_GE(Correlation(rec, zero + from, ref, from, 40000), 0.999) << "second " << second;
    EXPECT_EQ(BestLag(rec, zero + from, ref, from, 4410, 8), 0) << "drift in second " << second;
  }
  // The last frames are there, and nothing after them.
  EXPECT_GE(Correlation(rec, zero + frames - 2000, ref, frames - 2000, 1990), 0.99) << "the end is lost";
  EXPECT_GE(SilentFrames(rec, zero + frames + 2), 4000u) << "sound after the end";
  ASSERT_EQ(program.notices.size(), 1u);
  EXPECT_EQ(program.notices[0], device);
  // Posted by the mixing pass in which the end falls, it may arrive before
  // that pass is counted; the recording's frames and the mixer's count may
  // differ by part of a period where the system buffers output. Two periods
  // of slack, far less than any pass.
  EXPECT_GE(program.noticeAt[0] + 2048, static_cast<uint64_t>(zero + frames)) << "the notice came before the end";
}

INSTANTIATE_TEST_SUITE_P(
    Files, OtherFormatTest,
    ::testing::Values(FormatCase{"flac_8bit_44100_mono", "-r 44100 -c 1 -b 8 a.flac", 44100},
                      FormatCase{"flac_22050_stereo", "-r 22050 -c 2 -b 16 a.flac", 22050},
                      FormatCase{"wav_35467_mono", "-r 35467 -c 1 -b 16 a.wav", 35467},
                      FormatCase{"flac_24bit_39000_stereo", "-r 39000 -c 2 -b 24 a.flac", 39000},
                      FormatCase{"wav_48000_stereo", "-r 48000 -c 2 -b 16 a.wav", 48000},
                      FormatCase{"flac_24bit_96000_stereo", "-r 96000 -c 2 -b 24 a.flac", 96000},
                      FormatCase{"wav_8bit_8000_mono", "-r 8000 -c 1 -b 8 a.wav", 8000},
                      FormatCase{"wav_float_44100_6ch", "-r 44100 -c 6 -e floating-point -b 32 a.wav", 44100},
                      FormatCase{"wav_32bit_44100_8ch", "-r 44100 -c 8 -b 32 a.wav", 44100}),
    [](const auto& info) { return std::string(info.param.name); });

// A looping 22.05 kHz file: every pass lasts exactly twice its frames, so
// each pass repeats the one before it frame for frame (the resampler runs on
// across the seam, so only the frames near a seam may differ in the last
// bit).
TEST_F(MusicLoopTest, ResampledLoopPassesLastExactlyTheFileAtTheDeviceRate) {
  Shell("sox -n -r 22050 -c 2 -b 16 loop.flac synth 0.3 sine 300-3000 vol 0.5 2>/dev/null");
  const size_t pass = 2 * 6615;
  uint64_t at = PlayAndRun("loop.flac", true, 4.5 * pass / kRate + 0.2);
  std::vector<int16_t> rec = Finish();
  size_t start = FirstSound(rec, static_cast<size_t>(at));
  ASSERT_LT((start + 4 * pass) * 2, rec.size());
  for (size_t k = 1; k <= 3; ++k) {
    int worst = 0;
    for (size_t f = 500; f + 500 < pass; ++f)
      worst = std::max(worst, std::abs(rec[(start + k * pass + f) * 2] - rec[(start + f) * 2]));
    EXPECT_LE(worst, 2) << "pass " << k << " is not the first one again";
  }
  EXPECT_GE(program.notices.size(), 3u);
  EXPECT_LE(program.notices.size(), 5u);
}

// Files whose header the decoder cannot trust: refused at the open (no music,
// no notice) or played as far as they decode and then ended with a notice;
// never a crash or a track that plays nothing while it says it plays.
struct DamagedCase {
  const char* name;
  const char* make;  // shell command that leaves the file `bad` in the working folder
};

class DamagedMusicTest : public MusicLoopTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedMusicTest, IsRefusedOrEndsWithItsNotice) {
  Shell(GetParam().make);
  uint64_t at = PlayAndRun("bad", false, 1.5);
  uint16_t device = plat::music::Current();
  std::vector<int16_t> rec = Finish();
  if (device == 0) {
    EXPECT_TRUE(program.notices.empty());
    EXPECT_EQ(SilentFrames(rec, static_cast<size_t>(at)), rec.size() / 2 - at) << "refused, yet it sounds";
  } else {
    EXPECT_EQ(program.notices.size(), 1u) << "accepted, yet it never ended";
  }
}

// STREAMINFO at bytes 8-41 of a FLAC file: byte 20 holds the channel count
// less one in its bits 3-1; byte 21's low 4 bits and bytes 22-25 the frames.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedMusicTest,
    ::testing::Values(
        DamagedCase{"flac_declares_5_channels_frames_carry_1",
                    "sox -n -r 44100 -c 1 -b 16 a.flac synth 0.5 sine 441 && python3 -c \"import sys; "
                    "d=bytearray(open('a.flac','rb').read()); d[20]=(d[20]&0xF1)|(4<<1); open('bad','wb').write(d)\""},
        DamagedCase{"flac_declares_more_frames_than_it_has",
                    "sox -n -r 44100 -c 1 -b 16 a.flac synth 0.5 sine 441 && python3 -c \"import sys; "
                    "d=bytearray(open('a.flac','rb').read()); d[22:26]=b'\\x7f\\xff\\xff\\xff'; "
                    "open('bad','wb').write(d)\""},
        // One frame at 192 kHz, less than one frame at the device rate,
        // under a header that declares many.
        DamagedCase{"flac_192k_one_frame_declares_more",
                    "printf '\\000\\020' > one.raw && flac -s --force-raw-format --endian=little --sign=signed "
                    "--channels=1 --bps=16 --sample-rate=192000 one.raw -o a.flac && python3 -c \"import sys; "
                    "d=bytearray(open('a.flac','rb').read()); d[22:26]=b'\\x00\\x01\\x00\\x00'; "
                    "open('bad','wb').write(d)\""},
        DamagedCase{"flac_cut_in_half", "sox -n -r 44100 -c 2 -b 16 a.flac synth 1 sine 441 && head -c 20000 a.flac > bad"},
        DamagedCase{"wav_header_only", "sox -n -r 44100 -c 2 -b 16 a.wav synth 1 sine 441 && head -c 44 a.wav > bad"},
        DamagedCase{"empty", ": > bad"}, DamagedCase{"text", "echo not a sound at all > bad"}),
    [](const auto& info) { return std::string(info.param.name); });

// A tracker module by name, rendered by libopenmpt at the device rate: its
// one pattern (1.28 s) plays pass after pass without a pause, one notice a
// pass.
TEST_F(MusicLoopTest, TrackerModuleLoopsWithANoticeAPass) {
  std::filesystem::copy_file(Fixture("tone.mod"), "tone.mod");
  const size_t pass = static_cast<size_t>(1.28 * kRate);
  uint64_t at = PlayAndRun("tone.mod", true, 3.2);
  uint16_t device = plat::music::Current();
  ASSERT_NE(device, 0);
  EXPECT_TRUE(plat::music::IsPlaying(device));
  std::vector<int16_t> rec = Finish();
  size_t start = FirstSound(rec, static_cast<size_t>(at));
  ASSERT_LT((start + 2 * pass + 4410) * 2, rec.size()) << "no sound, or too little";
  std::vector<double> env = Envelope(rec, start, kMidiWindow);
  EXPECT_LE(LongestQuiet(env, 0, 2 * pass / kMidiWindow + 10, 100.0), 1u) << "windows of 10 ms";
  ASSERT_GE(program.notices.size(), 2u);
  EXPECT_LE(program.notices.size(), 3u);
  for (int32_t lParam : program.notices) EXPECT_EQ(lParam, device);
}

// ---- MIDI ------------------------------------------------------------------

class MidiLoopTest : public MusicLoopTest, public ::testing::WithParamInterface<int> {};

TEST_P(MidiLoopTest, NextPassBeginsAtTheEndOfTheLastEventAndEachIsReported) {
  program.frameMs = GetParam();
  // Four passes, and time for the first play to load the sound font.
  uint64_t at = PlayAndRun(Fixture("notes.mid"), true, 6.8);
  uint16_t device = plat::music::Current();
  std::vector<int16_t> rec = Finish();

  size_t start = FirstSound(rec, static_cast<size_t>(at));
  std::vector<double> env = Envelope(rec, start, kMidiWindow);
  const size_t pass = kMidiFrames / kMidiWindow;
  ASSERT_GE(env.size(), 3 * pass + 40);
  // Never quiet between passes: the notes of the next one start while the
  // last ones still ring.
  EXPECT_LE(LongestQuiet(env, 0, 3 * pass, 20.0), 5u) << "windows of 10 ms";
  // The second pass comes back as the third, one file length later (within
  // 50 ms), and so do the passes after it.
  Period period = FindPeriod(env, pass, pass, pass - 5, pass + 100);
  EXPECT_GT(period.likeness, 0.9);
  EXPECT_NEAR(static_cast<double>(period.lag), static_cast<double>(pass), 5.0);
  // No click where a pass meets the next.
  int inside = MaxStep(rec, start + 1000, start + kMidiFrames - 1000);
  for (size_t k = 1; k <= 3; ++k) {
    size_t seam = start + k * kMidiFrames;
    EXPECT_LE(MaxStep(rec, seam - 441, seam + 441), inside * 3 / 2 + 10) << "seam " << k;
  }
  // One notice per pass, each soon after its pass ended: it waits for the
  // main loop's next pass (and a frame when the program is busy), and it may
  // arrive while the mixing pass that posted it is not yet counted.
  size_t passes = (rec.size() / 2 - start) / kMidiFrames;
  ASSERT_GE(program.notices.size(), 3u);
  EXPECT_LE(program.notices.size(), passes);
  for (size_t k = 0; k < program.notices.size(); ++k) {
    EXPECT_EQ(program.notices[k], device);
    double late = (static_cast<double>(program.noticeAt[k]) - static_cast<double>(start + (k + 1) * kMidiFrames)) / kRate;
    EXPECT_GE(late, -kNoticeEarly) << "notice " << k;
    EXPECT_LT(late, kNoticeWait + program.frameMs / 1000.0) << "notice " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(MainThread, MidiLoopTest, ::testing::Values(0, 150),
                         [](const auto& info) { return std::string(info.param ? "busy" : "idle"); });

TEST_F(MusicLoopTest, MidiWithoutLoopReportsItsEndAtItsLastEventAndRingsOut) {
  uint64_t at = PlayAndRun(Fixture("notes.mid"), false, 3.0);
  uint16_t device = plat::music::Current();
  EXPECT_FALSE(plat::music::IsPlaying(device));
  std::vector<int16_t> rec = Finish();
  size_t start = FirstSound(rec, static_cast<size_t>(at));
  ASSERT_EQ(program.notices.size(), 1u);
  EXPECT_EQ(program.notices[0], device);
  double late = (static_cast<double>(program.noticeAt[0]) - static_cast<double>(start + kMidiFrames)) / kRate;
  EXPECT_GE(late, -kNoticeEarly);
  EXPECT_LT(late, kNoticeWait) << "the end of a MIDI file is its last event, not the end of the instruments' release";
  // The last note is released at the end, not cut: it rings on a little.
  std::vector<double> env = Envelope(rec, start + kMidiFrames, kMidiWindow);
  ASSERT_GE(env.size(), 5u);
  EXPECT_GT(env[2], 20.0);
}

// ---- restarting from the notice handler ---------------------------------------

struct RestartCase {
  const char* name;
  bool loop;
};

class RestartTest : public MusicLoopTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, PlayingTheTrackAgainFromItsNoticeStartsItOnce) {
  const RestartCase& c = GetParam();
  Decoded ref = ReadWav(Fixture("loop441.wav"));
  const size_t n = ref.Frames();
  program.restart = Fixture("loop441.wav");
  program.restartLoop = c.loop;
  program.frameMs = 150;
  uint64_t at = PlayAndRun(program.restart, c.loop, 1.8);
  std::vector<int16_t> rec = Finish();
  int64_t found = FindExact(rec, ref.pcm, static_cast<size_t>(at));
  ASSERT_GE(found, 0);
  size_t start = static_cast<size_t>(found);
  ASSERT_GE(program.notices.size(), 3u);
  if (c.loop) {
    // The track went on by itself at each seam; playing it again from the
    // notice changes nothing: no jump back to its start.
    EXPECT_GE(MatchingFrames(rec, start, ref.pcm, true, SIZE_MAX), 4 * n);
    for (int32_t lParam : program.notices) EXPECT_EQ(lParam, program.notices[0]);
    return;
  }
  // Without a loop each notice handled in the loop starts the track once:
  // whole passes from the first sample to the last (a second start would cut
  // one short), and only StopMusic cuts the last.
  std::vector<size_t> passes;
  for (int64_t next = found; next >= 0;) {
    passes.push_back(MatchingFrames(rec, static_cast<size_t>(next), ref.pcm, false, SIZE_MAX));
    next = FindExact(rec, ref.pcm, static_cast<size_t>(next) + passes.back());
  }
  ASSERT_GE(passes.size(), 3u);
  for (size_t k = 0; k + 1 < passes.size(); ++k) EXPECT_EQ(passes[k], n) << "pass " << k;
  EXPECT_LE(passes.size(), program.notices.size() + 1);
  EXPECT_GE(passes.size() + 1, program.notices.size());
}

INSTANTIATE_TEST_SUITE_P(Loop, RestartTest,
                         ::testing::Values(RestartCase{"looping", true}, RestartCase{"once", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
