// Whole programs in hostile surroundings and in every state the shutdown can
// meet: each run must end with exit status 0, the log's close line last, the
// expected lines in order and (in the sanitizer builds) no report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/log_lines.h"
#include "support/testing.h"

using testing_support::Count;
using testing_support::ExpectInOrder;
using testing_support::FixturePath;
using testing_support::Has;
using testing_support::ReadFile;
using testing_support::ReadLogMessages;
using testing_support::ScopedWorkDir;

namespace {

const std::string kClose = "\"Brimel 0.72\" log close";

using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ProgramRun {
  int status = -1;       // exit status; -1 when the program did not exit normally
  std::string out, err;  // its standard output and error
  std::vector<std::string> log;
  bool logExists = false;
  int frames = -1, updates = -1;  // as the program counted them
};

// Runs the scenario program in the folder "run" below the current one, its
// output kept beside it. Sound goes to the SDL disk driver unless the
// environment given says otherwise; a variable with no value is removed.
ProgramRun RunScenario(const std::vector<std::string>& args, const Env& env = {}, bool unwritable = false) {
  std::filesystem::create_directory("run");
  if (unwritable) chmod("run", 0555);
  pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    for (const auto& [name, value] : env) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::vector<std::string> command;
    // The superuser writes anywhere; without these powers the folder's mode
    // holds for it too.
    if (unwritable && geteuid() == 0) command = {"setpriv", "--bounding-set=-dac_override,-dac_read_search"};
    command.push_back(SCENARIO_PROGRAM);
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir("run") != 0) _exit(120);
    execvp(argv[0], argv.data());
    _exit(121);
  }
  ProgramRun run;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile("out.txt");
  run.err = ReadFile("err.txt");
  run.logExists = std::filesystem::exists("run/log.txt");
  run.log = ReadLogMessages("run/log.txt");
  std::sscanf(run.out.c_str(), "frames %d updates %d", &run.frames, &run.updates);
  chmod("run", 0755);
  return run;
}

// What every run shares: a normal exit, no sanitizer report, the close line
// last and nothing after the program's body but the shutdown's own lines.
void ExpectCleanEnd(const ProgramRun& run) {
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
  if (!run.logExists) return;
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back(), kClose);
  EXPECT_EQ(Count(run.log, kClose), 1u);
}

// Lines of a run that opened the window and ran the loop to its end.
const std::vector<std::string> kLoopLines = {
    "Engine  : Main Loop start", "Engine  : Main Loop stop", "loop returned", "body end"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class RobustProgram : public ::testing::Test {
 protected:
  ScopedWorkDir dir_;
};

// ---- the surroundings and the states the shutdown meets --------------------------

struct SurroundingCase {
  const char* name;
  Env env;
  std::vector<std::string> args;
  std::vector<std::string> lines;   // in this order
  std::vector<std::string> absent;  // never
};

class RobustSurroundings : public RobustProgram, public ::testing::WithParamInterface<SurroundingCase> {};

TEST_P(RobustSurroundings, ProgramEndsCleanlyWithTheExpectedLines) {
  const SurroundingCase& c = GetParam();
  ProgramRun run = RunScenario(c.args, c.env);
  ExpectCleanEnd(run);
  ExpectInOrder(run.log, c.lines);
  for (const std::string& line : c.absent) EXPECT_FALSE(Has(run.log, line)) << line;
  EXPECT_GE(run.frames, 5);
}

// The shutdown of a window with everything alive: the texture manager frees
// the fonts first, then its textures, while the context still exists; the
// window goes last before the log.
const std::vector<std::string> kFullShutdown = {
    "Texture : Unload #2\t*Font_FixedSys_0*",
    "Texture : Unload #5\t*Font_Arial_1*",
    "Texture : Unload #4\ttarget",
    "Texture : Unload #3\t*",
    "VBuffer : Free #0",
    "Window  : Destroy main window"};

INSTANTIATE_TEST_SUITE_P(
    States, RobustSurroundings,
    ::testing::Values(
        // Everything alive and playing when the handles are released: the
        // Ogg stream's worker, or the music player, and looping samples.
        SurroundingCase{"everything_with_ogg_stream",
                        {},
                        {"full", FixturePath(""), "two_tones.ogg"},
                        Concat({"Sound   : DirectSound Initialized", "Sound   : Ogg Vorbis ready", "window", "loaded"},
                               Concat(kLoopLines, kFullShutdown)),
                        {}},
        SurroundingCase{"everything_with_music",
                        {},
                        {"full", FixturePath(""), "long.wav"},
                        Concat({"Sound   : DirectSound Initialized", "window", "loaded"},
                               Concat(kLoopLines, kFullShutdown)),
                        {}},
        // No display: the window fails where its class would be registered,
        // never on an invisible driver, and the loop still runs.
        SurroundingCase{"no_display",
                        {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
                        {"run"},
                        Concat({"Window  : Create main window", "Window  : Fatal Error \"RegisterClassEx\"",
                                "no window"},
                               kLoopLines),
                        {"OpenGL  : init graphics core", "Window  : Destroy main window"}},
        // No audio device: the window works, sound stays off.
        SurroundingCase{"no_audio_device",
                        {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "hw:63"}},
                        {"full", FixturePath(""), "two_tones.ogg"},
                        Concat({"Sound   : Fatal Error \"DirectSoundCreate\"", "window", "loaded"},
                               Concat(kLoopLines, kFullShutdown)),
                        {"Sound   : DirectSound Initialized"}},
        SurroundingCase{"no_vorbisfile",
                        {},
                        {"novorbis"},
                        Concat({"Sound   : DirectSound Initialized", "Sound   : Can't initialize Ogg Vorbis",
                                "window"},
                               Concat(kLoopLines, {"Window  : Destroy main window"})),
                        {"Sound   : Ogg Vorbis ready"}},
        // Without multitexture the texture manager refuses the context. Each
        // group is hidden from the lookup and the version goes below the one
        // that has the group in its core.
        SurroundingCase{"no_multitexture",
                        {{"GL_ARB_multitexture", "0"}, {"MESA_GL_VERSION_OVERRIDE", "1.2"}},
                        {"run"},
                        Concat({"OpenGL  : - GL_ARB_multitexture\t\t: Fail",
                                "Texture : Fatal Error \"GL_ARB_multitexture\"", "no window"},
                               Concat(kLoopLines, {"Window  : Destroy main window"})),
                        {}},
        // The other groups are optional: everything loads and plays.
        SurroundingCase{"no_framebuffer_objects",
                        {{"GL_EXT_framebuffer_object", "0"}, {"MESA_GL_VERSION_OVERRIDE", "2.1"}},
                        {"full", FixturePath(""), "two_tones.ogg"},
                        Concat({"OpenGL  : - GL_EXT_framebuffer_object\t\t: Fail", "window", "loaded"},
                               Concat(kLoopLines, {"Window  : Destroy main window"})),
                        {}},
        SurroundingCase{"no_shading_language",
                        {{"GL_ARB_shader_objects", "0"}, {"MESA_GL_VERSION_OVERRIDE", "1.5"}},
                        {"full", FixturePath(""), "two_tones.ogg"},
                        Concat({"OpenGL  : - GL_ARB_shading_language\t\t: Fail", "window", "loaded"},
                               Concat(kLoopLines, {"Window  : Destroy main window"})),
                        {}},
        SurroundingCase{"no_buffer_objects",
                        {{"GL_ARB_vertex_buffer_object", "0"}, {"MESA_GL_VERSION_OVERRIDE", "1.4"}},
                        {"full", FixturePath(""), "two_tones.ogg"},
                        Concat({"OpenGL  : - GL_ARB_vertex_buffer_object\t: Fail", "window", "loaded"},
                               Concat(kLoopLines, {"Window  : Destroy main window"})),
                        {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RobustProgram, WithoutAWindowTheShutdownWritesOnlyTheCloseLine) {
  ProgramRun run = RunScenario({"bare"});
  ExpectCleanEnd(run);
  ExpectInOrder(run.log, {"\"Brimel 0.72\" log start", "body end", kClose});
  EXPECT_EQ(run.log[run.log.size() - 2], "body end");
}

TEST_F(RobustProgram, UnwritableWorkingFolderMeansNoLogAndTheEngineRuns) {
  ProgramRun run = RunScenario({"run"}, {}, true);
  ExpectCleanEnd(run);
  EXPECT_FALSE(run.logExists);
  EXPECT_GE(run.frames, 5);
}

TEST_F(RobustProgram, SecondMainLoopEndsAtOnceAfterItsStartAndStopLines) {
  ProgramRun run = RunScenario({"loop2"});
  ExpectCleanEnd(run);
  ExpectInOrder(run.log, {"window", "Engine  : Main Loop start", "Engine  : Main Loop stop", "loop returned",
                          "Engine  : Main Loop start", "Engine  : Main Loop stop", "loop returned", "body end"});
  EXPECT_EQ(Count(run.log, "Engine  : Main Loop start"), 2u);
}

// ---- user procedures that fail on every call ------------------------------------

struct ProcCase {
  const char* proc;
  const char* line;
};

class RobustFailingProc
    : public RobustProgram,
      public ::testing::WithParamInterface<std::tuple<ProcCase, const char*>> {};

TEST_P(RobustFailingProc, EveryCallIsLoggedAndTheProgramGoesOn) {
  const auto& [proc, kind] = GetParam();
  ProgramRun run = RunScenario({"fail", proc.proc, kind});
  ExpectCleanEnd(run);
  ExpectInOrder(run.log, Concat({"window"}, kLoopLines));
  ExpectInOrder(run.log, {"Window  : Create main window", std::string("Engine  : ") + proc.line,
                          "Engine  : Main Loop stop"});
  size_t errors = Count(run.log, std::string("Engine  : ") + proc.line);
  // One line per call: the program counted its calls of these two.
  if (std::string(proc.proc) == "update") {
    EXPECT_EQ(errors, static_cast<size_t>(run.updates));
  } else if (std::string(proc.proc) == "render") {
    EXPECT_EQ(errors, static_cast<size_t>(run.frames));
  }
  EXPECT_GE(run.frames, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Procs, RobustFailingProc,
    ::testing::Combine(::testing::Values(ProcCase{"update", "Error in ProcUpdate"},
                                         ProcCase{"render", "Error in ProcRender"},
                                         ProcCase{"message", "Error in ProcMessage"},
                                         ProcCase{"active", "Error in ProcActive"}),
                       ::testing::Values("throw", "access")),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).proc) + "_" + std::get<1>(info.param);
    });

}  // namespace
