// How music starts and loops on Windows, measured under Wine on what the
// outputs recorded (tests/win32/with-audio-files.sh: every output the system
// opens writes a file of its own in BRIMEL_AUDIO_DIR, named after its format).
//
// - The Ogg stream goes through the mixer onto the engine's one stream, as on
//   Linux. Onset: the silence in the mix from the PlayMusic / PlayMusicMem
//   call to the first sound (the frames mixed at the call against the first
//   frame not zero in the stream's recording). Seams: the silence inserted
//   between the passes of a looping track (runs of two or more all-zero
//   frames), with an idle main loop and with one that takes 150 ms a frame.
// - Music by name goes to the system's media player (MCI), which Wine plays
//   on an output of its own, opened anew for every play: a file of its own in
//   the recording. A thread polls the folder; onset is the wall time from the
//   PlayMusic call until the play's file first holds data; a seam is the wall
//   time from the player's end notice, seen on the player's own thread, until
//   the next pass's file first holds data.
//
// ALSA's null device behind the recording takes audio about twice as fast as
// real time, so no wall time here is that of a sound card: what they hold is
// the engine's, Wine's and ALSA's own work to open an output and write its
// first period, not a card's output latency.
//
//   tests/win32/with-audio-files.sh tests/support/with-wine.sh
//     build-win/bench/music/music_timing_win32.exe [plays per onset case, default 5]
// (one command line; bench/music/run_win32.sh runs it so)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "brimel.h"
#include "music/audio_capture.h"
#include "platform/music_player.h"
#include "platform/sound_device.h"
#include "support/engine.h"
#include "support/testing.h"
// After the engine's headers (see its head).
#include "platform/win32/win32.h"

using namespace music_test;

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

constexpr double kRate = 44100;
const std::string kFixtures = std::string(BRIMEL_SOURCE_DIR) + "/tests/fixtures/music/";

// ---- the recording folder, polled ----------------------------------------

struct FileSeen {
  Clock::time_point first;  // first seen holding data
  Clock::time_point last;   // last seen growing
  uintmax_t size = 0;
};

// The recording's file name of an output's k-th opening of a format
// ("out-44100-2-16"): ALSA's file device names the second and later ones
// <name>.raw.0001, .0002, ...
std::string Opening(const std::string& format, int k) {
  char suffix[8] = "";
  if (k > 0) std::snprintf(suffix, sizeof suffix, ".%04d", k);
  return format + ".raw" + suffix;
}

// Looks at the recording about once a millisecond, on a thread of its own,
// and notes when each file first held data and when it last grew. Looking
// through the whole folder takes Wine milliseconds, so that is done every
// 50 ms only, to learn new formats; each look in between asks for the sizes
// of the files that grew lately and of the next opening of every format.
class Watcher {
 public:
  explicit Watcher(std::string dir) : dir_(std::move(dir)) {
    // What the system is likely to open: the engine's stream, the media
    // player's WAV outputs, DirectSound's mix format.
    for (const char* f : {"out-44100-2-16", "out-22050-1-16", "out-48000-2-32", "out-44100-2-32", "out-48000-2-16"})
      openings_[f] = 0;
    thread_ = std::thread([this] { Run(); });
  }
  ~Watcher() {
    stop_ = true;
    thread_.join();
  }
  std::map<std::string, FileSeen> Files() {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_;
  }
  // Mean time between two looks.
  double PeriodMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return polls_ > 1 ? Ms(firstPoll_, lastPoll_) / static_cast<double>(polls_ - 1) : 0;
  }

 private:
  void Look(const std::string& name, Clock::time_point now) {
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(dir_ + "/" + name, ec);
    if (ec || size == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, added] = files_.try_emplace(name);
    if (added) it->second.first = now;
    if (size != it->second.size) it->second.last = now;
    it->second.size = size;
  }

  void Run() {
    Clock::time_point listed;
    while (!stop_) {
      Clock::time_point now = Clock::now();
      if (now - listed > std::chrono::milliseconds(50)) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
          std::string name = e.path().filename().string();
          size_t raw = name.find(".raw");
          if (name.rfind("out-", 0) == 0 && raw != std::string::npos) openings_.try_emplace(name.substr(0, raw), 0);
        }
        listed = now;
      }
      std::vector<std::string> look;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [name, seen] : files_)
          if (now - seen.last < std::chrono::milliseconds(500)) look.push_back(name);
      }
      for (const std::string& name : look) Look(name, now);
      // The next opening of each format, and any after it that came meanwhile.
      for (auto& [format, next] : openings_) {
        for (;;) {
          std::string name = Opening(format, next);
          Look(name, now);
          std::lock_guard<std::mutex> lock(mutex_);
          if (!files_.count(name)) break;
          ++next;
        }
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (polls_++ == 0) firstPoll_ = now;
        lastPoll_ = now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::string dir_;
  std::map<std::string, int> openings_;  // format, its next opening not seen yet (watcher thread only)
  std::mutex mutex_;
  std::map<std::string, FileSeen> files_;
  uint64_t polls_ = 0;
  Clock::time_point firstPoll_, lastPoll_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A recording's format from its name: rate, channels, bits (32: float).
struct Format {
  int rate = 0, channels = 0, bits = 0;
};
Format FormatOf(const std::string& name) {
  Format f;
  std::sscanf(name.c_str(), "out-%d-%d-%d", &f.rate, &f.channels, &f.bits);
  return f;
}

// Audio seconds of silence (all channels below 1/32768) at the head of a
// recording, and its length in seconds.
std::pair<double, double> HeadSilence(const std::string& file, const Format& f) {
  std::string bytes = testing_support::ReadFile(file);
  size_t frameBytes = static_cast<size_t>(f.channels * f.bits / 8);
  if (frameBytes == 0) return {0, 0};
  size_t frames = bytes.size() / frameBytes, silent = 0;
  for (; silent < frames; ++silent) {
    bool loud = false;
    for (int c = 0; c < f.channels && !loud; ++c) {
      const char* p = bytes.data() + silent * frameBytes + static_cast<size_t>(c * f.bits / 8);
      if (f.bits == 32) {
        float v;
        std::memcpy(&v, p, 4);
        loud = std::abs(v) >= 1.0f / 32768;
      } else {
        int16_t v;
        std::memcpy(&v, p, 2);
        loud = v != 0;
      }
    }
    if (loud) break;
  }
  return {static_cast<double>(silent) / f.rate, static_cast<double>(frames) / f.rate};
}

// ---- end notices: the player's, and the program's -------------------------

std::mutex noticeMutex;
std::vector<Clock::time_point> playerNotices;  // seen on the player's thread
std::vector<Clock::time_point> programNotices;  // reaching the message procedure

// Runs on the player's thread as it takes each message from its queue.
LRESULT CALLBACK PlayerMessages(int code, WPARAM wp, LPARAM lp) {
  const MSG* m = reinterpret_cast<const MSG*>(lp);
  if (code == HC_ACTION && wp == PM_REMOVE && m->message == MM_MCINOTIFY && m->wParam == MCI_NOTIFY_SUCCESSFUL) {
    std::lock_guard<std::mutex> lock(noticeMutex);
    playerNotices.push_back(Clock::now());
  }
  return ::CallNextHookEx(nullptr, code, wp, lp);
}

// Watches the player's thread (it exists once a file was opened by name).
bool HookPlayer() {
  static HHOOK hook = nullptr;
  if (hook) return true;
  HWND player = ::FindWindowExW(HWND_MESSAGE, nullptr, L"BrimelMusicPlayer", nullptr);
  DWORD thread = player ? ::GetWindowThreadProcessId(player, nullptr) : 0;
  if (thread) hook = ::SetWindowsHookExW(WH_GETMESSAGE, PlayerMessages, nullptr, thread);
  return hook != nullptr;
}

void OnMessage(uint32_t msg, uint32_t wParam, int32_t) {
  if (msg != MM_MCINOTIFY || wParam != MCI_NOTIFY_SUCCESSFUL) return;
  std::lock_guard<std::mutex> lock(noticeMutex);
  programNotices.push_back(Clock::now());
}

size_t PlayerNotices() {
  std::lock_guard<std::mutex> lock(noticeMutex);
  return playerNotices.size();
}

// ---- the program's loop ---------------------------------------------------

struct Run {
  uint64_t at = 0;     // frames mixed at the call
  uint64_t until = 0;  // frames mixed when the music was stopped
  Clock::time_point called, returned;
  // When each mixing step after the call was seen done: frames mixed, time.
  std::vector<std::pair<uint64_t, Clock::time_point>> mixed;
};

// Pumps the messages and spends `frameMs` on a frame (an idle loop looks at
// the mixer every 0.2 ms), for `seconds` of wall time or until `done` holds.
template <class Done>
void RunFor(double seconds, int frameMs, Run* run, Done done) {
  Clock::time_point end = Clock::now() + std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
  Clock::time_point next = Clock::now();
  while (Clock::now() < end && !done()) {
    uint64_t mixed = plat::snd::MixedFrames();
    if (run && (run->mixed.empty() || run->mixed.back().first != mixed)) run->mixed.emplace_back(mixed, Clock::now());
    if (Clock::now() >= next) {
      ProcessMessages();
      next = Clock::now() + std::chrono::milliseconds(frameMs > 0 ? frameMs : 2);
    }
    std::this_thread::sleep_for(frameMs > 0 ? std::chrono::microseconds(frameMs * 1000) : std::chrono::microseconds(200));
  }
}
void RunFor(double seconds, int frameMs = 0, Run* run = nullptr) {
  RunFor(seconds, frameMs, run, [] { return false; });
}

Run Play(ISnd* snd, const std::string& file, bool loop, const std::string* memory) {
  // Calls land anywhere in a mixing step, not just after one ends.
  static unsigned phase = 0;
  phase = (phase + 7) % 23;
  std::this_thread::sleep_for(std::chrono::milliseconds(phase));
  Run r;
  r.at = plat::snd::MixedFrames();
  r.called = Clock::now();
  if (memory) {
    snd->PlayMusicMem(memory->data(), static_cast<int32_t>(memory->size()), loop);
  } else {
    snd->PlayMusic(file.c_str(), loop);
  }
  r.returned = Clock::now();
  return r;
}

void Stop(ISnd* snd, Run& r) {
  snd->StopMusic();
  r.until = plat::snd::MixedFrames();
  RunFor(0.15);  // notices still queued, and a gap of silence
}

// ---- figures --------------------------------------------------------------

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string Cell(const std::vector<double>& v, const char* format = "%.1f") {
  if (v.empty()) return "-";
  char a[32], b[32], out[80];
  std::snprintf(a, sizeof a, format, Median(v));
  std::snprintf(b, sizeof b, format, *std::max_element(v.begin(), v.end()));
  std::snprintf(out, sizeof out, "%s (%s)", a, b);
  return out;
}

int MaxStep(const std::vector<int16_t>& rec, size_t from, size_t to) {
  int step = 0;
  for (size_t f = from + 1; f < to && f * 2 < rec.size(); ++f)
    step = std::max(step, std::abs(rec[f * 2] - rec[(f - 1) * 2]));
  return step;
}

// The files that first held data in [from, to), in that order.
std::vector<std::pair<std::string, FileSeen>> NewFiles(const std::map<std::string, FileSeen>& files,
                                                       Clock::time_point from, Clock::time_point to) {
  std::vector<std::pair<std::string, FileSeen>> out;
  for (const auto& f : files)
    if (f.second.first >= from && f.second.first < to) out.push_back(f);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
  return out;
}

struct StreamCase {
  const char* name;
  const char* file;
  bool memory;
  double seconds;
};

struct PlayerCase {
  const char* name;
  const char* file;
  double passSeconds;  // one pass of audio
};

}  // namespace

int main(int argc, char** argv) {
  int plays = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const char* audioDir = std::getenv("BRIMEL_AUDIO_DIR");
  if (!audioDir) {
    std::fprintf(stderr, "no BRIMEL_AUDIO_DIR: run under tests/win32/with-audio-files.sh\n");
    return 1;
  }
  const std::string audio = audioDir;
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("music_timing_" + std::to_string(::GetCurrentProcessId()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);

  const std::vector<StreamCase> streamCases = {{"Ogg 44.1 kHz stereo", "two_tones.ogg", false, 0.6},
                                               {"Ogg 22.05 kHz mono", "mono22050.ogg", false, 0.6},
                                               {"Ogg from memory", "two_tones.ogg", true, 0.6}};
  const std::vector<PlayerCase> playerCases = {{"WAV 44.1 kHz stereo", "loop441.wav", 0.3},
                                               {"WAV 22.05 kHz mono", "short.wav", 0.3},
                                               {"MP3 44.1 kHz stereo", "loop441.mp3", 0.3},
                                               {"FLAC 44.1 kHz stereo", "loop441.flac", 0.3},
                                               {"MIDI", "notes.mid", 1.5}};

  std::vector<std::vector<Run>> streamRuns(streamCases.size());
  Run streamSeams[2];
  struct PlayerRuns {
    std::vector<Run> onset;
    std::vector<bool> opened;                                          // the system opened the file
    std::vector<std::vector<std::pair<std::string, FileSeen>>> files;  // each play's new recordings
    std::vector<Clock::time_point> player[2], program[2];              // end notices of the seam runs
    std::vector<std::pair<std::string, FileSeen>> seamFiles[2];
  };
  std::vector<PlayerRuns> playerRuns(playerCases.size());
  bool hooked = false;
  double pollMs = 0;
  uint64_t mixedAtClose = 0;
  std::string streamFile;
  {
    testing_support::EngineHandles h;
    if (!h.wnd->Create("music timing", false) || !plat::snd::DeviceOpen()) {
      std::fprintf(stderr, "no window or no sound device\n");
      return 1;
    }
    h.eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&OnMessage));
    Watcher watcher(audio);
    RunFor(0.3);
    // The one recording with data so far is the engine's stream.
    for (const auto& f : watcher.Files()) streamFile = f.first;
    if (watcher.Files().size() != 1) {
      std::fprintf(stderr, "expected the stream's recording alone, found %zu files\n", watcher.Files().size());
      return 1;
    }

    // The Ogg stream: onset, then the seams of a looping track.
    for (size_t i = 0; i < streamCases.size(); ++i) {
      std::string file = kFixtures + streamCases[i].file;
      std::string bytes = streamCases[i].memory ? testing_support::ReadFile(file) : std::string();
      for (int k = 0; k < plays; ++k) {
        Run r = Play(h.snd, file, false, streamCases[i].memory ? &bytes : nullptr);
        RunFor(streamCases[i].seconds, 0, &r);
        Stop(h.snd, r);
        streamRuns[i].push_back(r);
      }
    }
    std::filesystem::copy_file(kFixtures + "loop441.ogg", "loop.ogg", std::filesystem::copy_options::overwrite_existing);
    for (int busy = 0; busy < 2; ++busy) {
      Run& r = streamSeams[busy];
      r = Play(h.snd, "loop.ogg", true, nullptr);
      // Four passes and a little more, by the frames mixed.
      RunFor(10, busy ? 150 : 0, &r, [&r] { return plat::snd::MixedFrames() >= r.at + 4.3 * 22050; });
      Stop(h.snd, r);
    }

    // Music by name: onset of each play, then the seams of a looping track.
    for (size_t i = 0; i < playerCases.size(); ++i) {
      PlayerRuns& pr = playerRuns[i];
      std::string file = kFixtures + playerCases[i].file;
      for (int k = 0; k < plays; ++k) {
        Run r = Play(h.snd, file, false, nullptr);
        pr.opened.push_back(plat::music::Current() != 0);
        RunFor(playerCases[i].passSeconds + 0.3, 0, &r);
        Stop(h.snd, r);
        RunFor(0.1);
        pr.onset.push_back(r);
        pr.files.push_back(NewFiles(watcher.Files(), r.called, Clock::now()));
        hooked = hooked || HookPlayer();
      }
      if (std::find(pr.opened.begin(), pr.opened.end(), true) == pr.opened.end()) continue;
      for (int busy = 0; busy < 2; ++busy) {
        size_t player0 = PlayerNotices();
        size_t program0;
        {
          std::lock_guard<std::mutex> lock(noticeMutex);
          program0 = programNotices.size();
        }
        Run r = Play(h.snd, file, true, nullptr);
        // Four passes: four end notices on the player's thread, or 10 s.
        RunFor(10, busy ? 150 : 0, &r, [&] { return PlayerNotices() >= player0 + 4; });
        RunFor(playerCases[i].passSeconds);  // into the next pass
        Stop(h.snd, r);
        RunFor(0.1);
        std::lock_guard<std::mutex> lock(noticeMutex);
        pr.player[busy].assign(playerNotices.begin() + static_cast<long>(player0), playerNotices.end());
        pr.program[busy].assign(programNotices.begin() + static_cast<long>(program0), programNotices.end());
        pr.seamFiles[busy] = NewFiles(watcher.Files(), r.called, Clock::now());
      }
    }
    pollMs = watcher.PeriodMs();
    h.snd->Release();
    h.snd = nullptr;
    mixedAtClose = plat::snd::MixedFrames();
    plat::snd::CloseDevice();
  }
  std::vector<int16_t> rec;
  {
    std::string bytes = testing_support::ReadFile(audio + "/" + streamFile);
    rec.resize(bytes.size() / 2);
    std::memcpy(rec.data(), bytes.data(), rec.size() * 2);
  }

  // Wine pads the output's last period with silence when the stream
  // stops: frames past those mixed are fine when silent. Frames missing, or
  // sound past the end, would shift every frame figure below.
  const size_t mixedFrames = static_cast<size_t>(mixedAtClose);
  bool tailSilent = rec.size() / 2 >= mixedFrames && FirstSound(rec, mixedFrames) >= rec.size() / 2;
  std::printf("The recording was looked at every %.2f ms on average. The stream's recording (%s) holds %zu frames, "
              "the mixer mixed %zu: %s.\n\n",
              pollMs, streamFile.c_str(), rec.size() / 2, mixedFrames,
              tailSilent ? "every frame mixed is in it, and what follows them is silence (the output's last period), "
                           "so frames mixed and frames recorded line up"
                         : "NOT every frame mixed is in it, so the frame figures below are off");

  std::vector<double> steps;  // frames a mixing step added, as the idle loop saw them
  for (const auto& runs : streamRuns)
    for (const Run& r : runs)
      for (size_t k = 1; k < r.mixed.size(); ++k) steps.push_back(static_cast<double>(r.mixed[k].first - r.mixed[k - 1].first));
  std::printf("Ogg stream onset (median and largest of %d plays): silence in the mix from the call to the first "
              "sound (ms at 44.1 kHz, and frames: the frames mixed while the call runs count; the mixer's steps "
              "were %.0f frames, the median), wall time from the call until the mixing step holding it was done (the "
              "mixer runs at the null device's pace), the call's own wall time\n\n",
              plays, Median(steps));
  std::printf("| file | silence in the mix, ms | frames | until mixed, wall ms | the call, wall ms "
              "|\n|---|---|---|---|---|\n");
  for (size_t i = 0; i < streamCases.size(); ++i) {
    std::vector<double> silent, frames, wall, call;
    for (const Run& r : streamRuns[i]) {
      call.push_back(Ms(r.called, r.returned));
      size_t first = FirstSound(rec, static_cast<size_t>(r.at));
      if (first >= r.until) continue;
      silent.push_back(static_cast<double>(first - r.at) / 44.1);
      frames.push_back(static_cast<double>(first - r.at));
      for (const auto& [mixed, when] : r.mixed) {
        if (mixed > first) {
          wall.push_back(Ms(r.called, when));
          break;
        }
      }
    }
    if (silent.size() < streamRuns[i].size()) {
      std::printf("| %s | no sound in %zu of %zu plays | | | |\n", streamCases[i].name,
                  streamRuns[i].size() - silent.size(), streamRuns[i].size());
    } else {
      std::printf("| %s | %s | %s | %s | %s |\n", streamCases[i].name, Cell(silent).c_str(),
                  Cell(frames, "%.0f").c_str(), Cell(wall).c_str(), Cell(call).c_str());
    }
  }

  std::printf("\nOgg stream seams, loop441.ogg (22050 frames a pass): idle main loop / 150 ms frames\n\n");
  std::printf("| | silence per seam, frames | largest step at a seam / inside a pass | seams |\n|---|---|---|---|\n");
  {
    std::string cells[3];
    for (int busy = 0; busy < 2; ++busy) {
      const Run& r = streamSeams[busy];
      const size_t pass = 22050;
      size_t start = FirstSound(rec, static_cast<size_t>(r.at));
      size_t end = static_cast<size_t>(r.until) - 1024;  // the mixing step StopMusic may cut
      size_t seams = end > start ? (end - start) / pass : 0;
      size_t quiet = 0;
      for (size_t f = start; f < end;) {
        size_t run = SilentFrames(rec, f);
        if (run >= 2) quiet += run;
        f += std::max<size_t>(run, 1);
      }
      int inside = MaxStep(rec, start + 64, start + pass - 64), atSeams = 0;
      for (size_t k = 1; k <= seams; ++k)
        atSeams = std::max(atSeams, MaxStep(rec, start + k * pass - 64, start + k * pass + 64));
      char s0[48], s1[48], s2[48];
      std::snprintf(s0, sizeof s0, "%.1f", seams ? static_cast<double>(quiet) / static_cast<double>(seams) : 0.0);
      std::snprintf(s1, sizeof s1, "%d / %d", atSeams, inside);
      std::snprintf(s2, sizeof s2, "%zu", seams);
      cells[0] += (busy ? " / " : "") + std::string(s0);
      cells[1] += (busy ? "; " : "") + std::string(s1);
      cells[2] += (busy ? " / " : "") + std::string(s2);
    }
    std::printf("| Ogg stream | %s | %s | %s |\n", cells[0].c_str(), cells[1].c_str(), cells[2].c_str());
  }

  std::printf("\nMusic by name (the media player): onset, median and largest of %d plays: wall ms from the call until "
              "the play's recording first held data; audio ms of silence at the head of that recording; the call's "
              "own wall time; the format the system opened\n\n",
              plays);
  std::printf("| file | to the first data, wall ms | silence at its head, audio ms | the call, wall ms | recorded as "
              "|\n|---|---|---|---|---|\n");
  for (size_t i = 0; i < playerCases.size(); ++i) {
    const PlayerRuns& pr = playerRuns[i];
    std::vector<double> onset, head, call;
    std::string format;
    size_t opened = 0;
    for (size_t k = 0; k < pr.onset.size(); ++k) {
      call.push_back(Ms(pr.onset[k].called, pr.onset[k].returned));
      opened += pr.opened[k];
      if (pr.files[k].empty()) continue;
      const std::string& name = pr.files[k].front().first;
      onset.push_back(Ms(pr.onset[k].called, pr.files[k].front().second.first));
      head.push_back(1000 * HeadSilence(audio + "/" + name, FormatOf(name)).first);
      format = name.substr(0, name.find(".raw"));
    }
    if (opened == 0) {
      std::printf("| %s | the system does not open it | | %s | |\n", playerCases[i].name, Cell(call).c_str());
    } else if (onset.size() < pr.onset.size()) {
      std::printf("| %s | nothing recorded in %zu of %zu plays | | %s | %s |\n", playerCases[i].name,
                  pr.onset.size() - onset.size(), pr.onset.size(), Cell(call).c_str(), format.c_str());
    } else {
      std::printf("| %s | %s | %s | %s | %s |\n", playerCases[i].name, Cell(onset).c_str(), Cell(head).c_str(),
                  Cell(call).c_str(), format.c_str());
    }
  }

  std::printf("\nMusic by name, seams of a looping track, idle main loop / 150 ms frames: wall ms from each of the "
              "player's end notices (on its own thread) to the next pass's recording first holding data, median and "
              "largest; wall ms from a pass's last data to the next pass's first; wall ms the program's notice took "
              "after the player's; end notices; passes recorded whole / recordings%s\n\n",
              hooked ? "" : " (the player's thread could not be watched: the notices are the program's)");
  std::printf("| file | end notice to the next pass's data | last data to the next pass's first | the program's "
              "notice after the player's | notices | whole passes |\n|---|---|---|---|---|---|\n");
  for (size_t i = 0; i < playerCases.size(); ++i) {
    const PlayerRuns& pr = playerRuns[i];
    if (std::find(pr.opened.begin(), pr.opened.end(), true) == pr.opened.end()) {
      std::printf("| %s | not played | | | | |\n", playerCases[i].name);
      continue;
    }
    if (pr.player[0].size() < 2 && pr.player[1].size() < 2 && pr.program[0].size() < 2 &&
        pr.program[1].size() < 2) {
      std::printf("| %s | no second pass within 10 s (end notices: %zu / %zu) | | | | |\n", playerCases[i].name,
                  (hooked ? pr.player[0] : pr.program[0]).size(), (hooked ? pr.player[1] : pr.program[1]).size());
      continue;
    }
    std::string cells[5];
    for (int busy = 0; busy < 2; ++busy) {
      const auto& files = pr.seamFiles[busy];
      const auto& notices = hooked ? pr.player[busy] : pr.program[busy];
      std::vector<double> restart, gap, delivery;
      for (Clock::time_point n : notices) {
        for (const auto& f : files) {
          if (f.second.first > n) {
            restart.push_back(Ms(n, f.second.first));
            break;
          }
        }
      }
      for (size_t k = 1; k < files.size(); ++k) gap.push_back(Ms(files[k - 1].second.last, files[k].second.first));
      for (size_t k = 0; hooked && k < pr.player[busy].size() && k < pr.program[busy].size(); ++k)
        delivery.push_back(Ms(pr.player[busy][k], pr.program[busy][k]));
      size_t whole = 0;
      for (const auto& f : files) {
        Format fmt = FormatOf(f.first);
        auto [silence, seconds] = HeadSilence(audio + "/" + f.first, fmt);
        whole += silence < 0.001 && seconds >= playerCases[i].passSeconds - 0.001;
      }
      const char* sep = busy ? " / " : "";
      char s[64];
      cells[0] += sep + Cell(restart);
      cells[1] += sep + Cell(gap);
      cells[2] += sep + Cell(delivery);
      std::snprintf(s, sizeof s, "%zu", notices.size());
      cells[3] += sep + std::string(s);
      std::snprintf(s, sizeof s, "%zu / %zu", whole, files.size());
      cells[4] += (busy ? "; " : "") + std::string(s);
    }
    std::printf("| %s | %s | %s | %s | %s | %s |\n", playerCases[i].name, cells[0].c_str(), cells[1].c_str(),
                cells[2].c_str(), cells[3].c_str(), cells[4].c_str());
  }
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
  return 0;
}
