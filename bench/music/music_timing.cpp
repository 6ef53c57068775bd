// How music sounds to a player, measured on the mix the device produced
// (SDL's disk driver, in real time):
//
// - onset: from the PlayMusic / PlayMusicMem call to the first sound in the
//   recording, for each kind of file, and how long the call itself blocks
//   the calling thread;
// - seams: a looping track with an idle main thread and with one that takes
//   150 ms a frame: silence inserted per seam, the largest step at a seam
//   against the largest inside a pass (a click shows as more), the repeat
//   period of MIDI against the file's length, and end notices against passes.
//
// The same program on both systems. Needs a display (the notices travel
// through the main window):
//   tests/support/with-xvfb.sh build/bench/music/music_timing [plays per onset case]
// On Windows, under Wine with the stream recorded: bench/music/run_win32.sh.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "brimel.h"
#include "music/audio_capture.h"
#include "platform/sound_device.h"
#include "support/engine.h"
#include "support/recording.h"
#include "support/testing.h"

using namespace music_test;

namespace {

constexpr double kRate = 44100;
const std::string kFixtures = std::string(BRIMEL_SOURCE_DIR) + "/tests/fixtures/music/";

using Clock = std::chrono::steady_clock;

struct Run {
  uint64_t at;     // frames mixed at the call
  uint64_t until;  // frames mixed when StopMusic was called
  size_t notices;
  Clock::time_point called;
  double callMs = 0;  // time spent in the call
  // When each mixing period after the call was seen done: frames mixed, time.
  std::vector<std::pair<uint64_t, Clock::time_point>> mixed;
};

std::vector<uint64_t> noticeAt;
void OnMessage(uint32_t msg, uint32_t wParam, int32_t) {
  if (msg == MM_MCINOTIFY && wParam == MCI_NOTIFY_SUCCESSFUL) noticeAt.push_back(plat::snd::MixedFrames());
}

// The program's loop: pump the messages, then spend `frameMs` on the frame.
// An idle one looks at the mixer every 0.2 ms and notes when each mixing
// period is done.
void RunFor(double seconds, int frameMs, Run* run = nullptr) {
  uint64_t until = plat::snd::MixedFrames() + static_cast<uint64_t>(seconds * kRate);
  auto next = Clock::now();
  for (uint64_t mixed = plat::snd::MixedFrames(); mixed < until; mixed = plat::snd::MixedFrames()) {
    if (run && (run->mixed.empty() || run->mixed.back().first != mixed)) run->mixed.emplace_back(mixed, Clock::now());
    if (Clock::now() >= next) {
      ProcessMessages();
      next = Clock::now() + std::chrono::milliseconds(frameMs > 0 ? frameMs : 2);
    }
    std::this_thread::sleep_for(frameMs > 0 ? std::chrono::microseconds(frameMs * 1000) : std::chrono::microseconds(200));
  }
}

Run Play(ISnd* snd, const std::string& file, bool loop, double seconds, int frameMs, const std::string* memory) {
  // Calls land anywhere in a mixing period, not just after one ends (where
  // the waits of this loop would put them).
  static unsigned phase = 0;
  phase = (phase + 7) % 23;
  std::this_thread::sleep_for(std::chrono::milliseconds(phase));
  size_t before = noticeAt.size();
  Run r{plat::snd::MixedFrames(), 0, 0, Clock::now(), 0, {}};
  if (memory) {
    snd->PlayMusicMem(memory->data(), static_cast<int32_t>(memory->size()), loop);
  } else {
    snd->PlayMusic(file.c_str(), loop);
  }
  r.callMs = std::chrono::duration<double, std::milli>(Clock::now() - r.called).count();
  RunFor(seconds, frameMs, &r);
  // Every frame mixed before the stop holds the music; the stream may mix
  // more while the call runs (a whole 40 ms buffer under Wine).
  r.until = plat::snd::MixedFrames();
  snd->StopMusic();
  RunFor(0.15, 0);  // notices still queued, and a gap of silence
  r.notices = noticeAt.size() - before;
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

int MaxStep(const std::vector<int16_t>& rec, size_t from, size_t to) {
  int step = 0;
  for (size_t f = from + 1; f < to && f * 2 < rec.size(); ++f)
    step = std::max(step, std::abs(rec[f * 2] - rec[(f - 1) * 2]));
  return step;
}

struct OnsetCase {
  const char* name;
  const char* file;
  bool memory;
  bool once;       // measured on one play only
  double seconds;  // long enough for a late start to show
};

struct SeamCase {
  const char* name;
  const char* file;
  const char* playAs;
  size_t frames;  // one pass
  bool midi;
};

}  // namespace

int main(int argc, char** argv) {
  int plays = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("music_timing_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  const std::string recording = (dir / "out.raw").string();
  testing_support::RecordSoundTo(recording);

  std::vector<OnsetCase> onsetCases = {{"Ogg 44.1 kHz stereo (stream)", "two_tones.ogg", false, false, 0.6},
                                       {"Ogg 22.05 kHz mono (stream)", "mono22050.ogg", false, false, 1.7},
                                       {"Ogg from memory (stream)", "two_tones.ogg", true, false, 0.6},
                                       {"WAV 44.1 kHz stereo", "loop441.wav", false, false, 0.6},
                                       {"WAV 22.05 kHz mono", "short.wav", false, false, 0.6},
                                       {"FLAC", "loop441.flac", false, false, 0.6},
                                       {"MP3", "loop441.mp3", false, false, 0.6},
                                       {"MIDI, first play (loads the sound font)", "notes.mid", false, true, 0.6},
                                       {"MIDI", "notes.mid", false, false, 0.6}};
  std::vector<SeamCase> seamCases = {
      {"WAV", "loop441.wav", "loop.wav", 13200, false},        {"FLAC", "loop441.flac", "loop.flac", 13200, false},
      {"MP3", "loop441.mp3", "loop.mp3", 13200, false},        {"Ogg (player)", "loop441.ogg", "loop.oga", 22050, false},
      {"Ogg (stream)", "loop441.ogg", "loop.ogg", 22050, false}, {"MIDI", "notes.mid", "loop.mid", 66150, true}};

  std::vector<std::vector<Run>> onsetRuns(onsetCases.size());
  std::vector<std::pair<Run, Run>> seamRuns;
  {
    testing_support::EngineHandles h;
    if (!h.wnd->Create("music timing", false) || !plat::snd::DeviceOpen()) {
      std::fprintf(stderr, "no window or no sound device\n");
      return 1;
    }
    h.eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&OnMessage));
    RunFor(0.2, 0);
    for (size_t i = 0; i < onsetCases.size(); ++i) {
      std::string file = kFixtures + onsetCases[i].file;
      std::string bytes = onsetCases[i].memory ? testing_support::ReadFile(file) : std::string();
      for (int k = 0; k < (onsetCases[i].once ? 1 : plays); ++k)
        onsetRuns[i].push_back(
            Play(h.snd, file, false, onsetCases[i].seconds, 0, onsetCases[i].memory ? &bytes : nullptr));
    }
    for (const SeamCase& c : seamCases) {
      std::filesystem::copy_file(kFixtures + c.file, c.playAs, std::filesystem::copy_options::overwrite_existing);
      // Four passes; MIDI long enough to show a repeat that comes seconds late.
      double seconds = c.midi ? 10.0 : 4.3 * static_cast<double>(c.frames) / kRate;
      Run idle = Play(h.snd, c.playAs, true, seconds, 0, nullptr);
      Run busy = Play(h.snd, c.playAs, true, seconds, 150, nullptr);
      seamRuns.emplace_back(idle, busy);
    }
    h.snd->Release();
    h.snd = nullptr;
    plat::snd::CloseDevice();
  }
  std::vector<int16_t> rec = ReadPcm(testing_support::SoundRecording(recording));
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);

  std::printf("Onset (ms; median and largest of %d plays, one for the first MIDI): silence in the mix from the\n"
              "call to the first sound, and wall time from the call until the mixing period holding it was done\n\n",
              plays);
  std::printf("| file | silence in the mix | until mixed | the call |\n|---|---|---|---|\n");
  for (size_t i = 0; i < onsetCases.size(); ++i) {
    std::vector<double> silent, wall, call;
    for (const Run& r : onsetRuns[i]) {
      call.push_back(r.callMs);
      size_t first = FirstSound(rec, static_cast<size_t>(r.at));
      if (first >= r.until) continue;
      silent.push_back(static_cast<double>(first - r.at) / 44.1);
      for (const auto& [frames, when] : r.mixed) {
        if (frames > first) {
          wall.push_back(std::chrono::duration<double, std::milli>(when - r.called).count());
          break;
        }
      }
    }
    auto cell = [](std::vector<double> v) {
      char buf[48];
      if (v.empty()) return std::string("-");
      std::snprintf(buf, sizeof buf, "%.1f (%.1f)", Median(v), *std::max_element(v.begin(), v.end()));
      return std::string(buf);
    };
    if (silent.size() < onsetRuns[i].size()) {
      std::printf("| %s | no sound in %zu of %zu plays | | %s |\n", onsetCases[i].name,
                  onsetRuns[i].size() - silent.size(), onsetRuns[i].size(), cell(call).c_str());
    } else {
      std::printf("| %s | %s | %s | %s |\n", onsetCases[i].name, cell(silent).c_str(), cell(wall).c_str(),
                  cell(call).c_str());
    }
  }

  std::printf("\nSeams of a looping track: idle main thread / 150 ms frames\n\n");
  std::printf("| file | silence per seam (ms) | largest step at a seam / inside a pass | repeat period - file length (ms) "
              "| notices / passes |\n|---|---|---|---|---|\n");
  for (size_t i = 0; i < seamCases.size(); ++i) {
    const SeamCase& c = seamCases[i];
    std::string cells[4];
    for (const Run* r : {&seamRuns[i].first, &seamRuns[i].second}) {
      size_t start = FirstSound(rec, static_cast<size_t>(r->at));
      size_t end = static_cast<size_t>(r->until);
      size_t seams = end > start ? (end - start) / c.frames : 0;
      char buf[96];
      double silence = 0, delay = 0;
      int atSeams = 0, inside = 0;
      if (c.midi) {
        // Quiet 10 ms windows, and the lag at which the loudness of the
        // second pass comes back: the repeat period.
        std::vector<double> env = Envelope(rec, start, 441);
        size_t pass = c.frames / 441;
        size_t to = std::min(env.size(), (end - start) / 441);
        Period p = FindPeriod(env, pass, pass, pass / 2, to > 2 * pass ? to - 2 * pass : pass);
        // A pattern that repeats also matches itself two periods on: take
        // the shortest lag that matches about as well.
        for (size_t d = 4; d >= 2; --d) {
          if (p.lag / d < pass / 2) continue;
          Period q = FindPeriod(env, pass, pass, p.lag / d - 5, p.lag / d + 5);
          if (q.likeness > p.likeness - 0.05) {
            p = q;
            break;
          }
        }
        seams = p.lag ? to / p.lag : 0;
        size_t quiet = 0;
        for (size_t w = 0; w < to; ++w) quiet += env[w] < 20.0;
        silence = static_cast<double>(quiet) * 10 / static_cast<double>(std::max<size_t>(seams, 1));
        delay = (static_cast<double>(p.lag) - static_cast<double>(pass)) * 10;
        std::snprintf(buf, sizeof buf, "%.0f", delay);
      } else {
        size_t quiet = 0;
        for (size_t f = start; f < end;) {
          size_t run = SilentFrames(rec, f);
          if (run >= 2) quiet += run;
          f += std::max<size_t>(run, 1);
        }
        silence = seams ? static_cast<double>(quiet) / 44.1 / static_cast<double>(seams) : 0;
        std::snprintf(buf, sizeof buf, "-");
      }
      // Where the seams fall: whole passes after the first sound (for a
      // track that leaves gaps this is only near them).
      inside = MaxStep(rec, start + 64, start + c.frames - 64);
      for (size_t k = 1; k <= seams; ++k) {
        size_t seam = start + k * c.frames;
        atSeams = std::max(atSeams, MaxStep(rec, seam - 64, seam + 64));
      }
      char s0[64], s1[64], s3[64];
      std::snprintf(s0, sizeof s0, "%.1f", silence);
      std::snprintf(s1, sizeof s1, "%d / %d", atSeams, inside);
      std::snprintf(s3, sizeof s3, "%zu / %zu", r->notices, seams);
      bool first = r == &seamRuns[i].first;
      cells[0] += std::string(first ? "" : " / ") + s0;
      cells[1] += std::string(first ? "" : "; ") + s1;
      cells[2] += std::string(first ? "" : " / ") + buf;
      cells[3] += std::string(first ? "" : "; ") + s3;
    }
    std::printf("| %s | %s | %s | %s | %s |\n", c.name, cells[0].c_str(), cells[1].c_str(), cells[2].c_str(),
                cells[3].c_str());
  }
  return 0;
}
